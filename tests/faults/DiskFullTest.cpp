// A disk that fills while the engine writes: the writer runs in a child process whose
// files may not grow past a limit (a write past it fails as on a full disk). Each
// operation must end with an error naming the file and "no space", remove what it
// half-wrote and leave the earlier files as they were.

#include "faults/FaultFolderFixture.h"
#include "faults/WriterProcess.h"

#include "datalibraries/VolumeLibrary.h"
#include "support/LogCapture.h"
#include "support/http/LoopbackHttpServer.h"

#include <cstring>
#include <mutex>
#include <set>

namespace ZvTest
{
namespace
{
using DiskFullTest = FaultFolderTest;

std::string ReadAll(const boost::filesystem::path& file)
{
    std::ifstream in(file.string(), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}
} // namespace

TEST_F(DiskFullTest, ConversionReportsNoSpaceAndRemovesItsBlockFile)
{
    const WriterRun run = RunFaultWriter({"full", "convert", Work().string()}, 20000);
    EXPECT_EQ(run.exitCode, 3) << run.output;
    EXPECT_NE(run.output.find("conv.zvg: no space left on the disk"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("The unfinished block file"), std::string::npos) << run.output;
    EXPECT_FALSE(boost::filesystem::exists(BlockFile("conv")));
    EXPECT_TRUE(FilesEndingWith(".tmp").empty());
}

TEST_F(DiskFullTest, LiveAppendKeepsTheWholeTimePointsAndCutsTheRest)
{
    WriteFaultProject("live", 1);
    KeepPristine();
    const std::string pristine = ReadAll(BlockFile("live"));
    const uint64_t before = pristine.size();
    const WriterRun whole = RunFaultWriter({"kill", "live", Work().string()}, 0);
    ASSERT_EQ(whole.exitCode, 0) << whole.output;
    const uint64_t perTimepoint = (FileSize(BlockFile("live")) - before) / 3;

    // Full inside the first new time point, then inside the second.
    struct Case
    {
        uint64_t limit;
        int frames;
    };
    for (const Case& c : {Case{before + perTimepoint / 2, 1}, Case{before + perTimepoint * 3 / 2, 2}})
    {
        SCOPED_TRACE("limit " + std::to_string(c.limit));
        Restore();
        const WriterRun run = RunFaultWriter({"full", "live", Work().string()}, c.limit);
        EXPECT_NE(run.output.find("live.zvg: no space left on the disk"), std::string::npos) << run.output;
        EXPECT_NE(run.output.find("The blocks of the unfinished time point were removed"), std::string::npos)
            << run.output;
        if (c.frames == 1)
        {
            EXPECT_EQ(ReadAll(BlockFile("live")), pristine);
        }
        LogCapture log;
        ProjectIO::Project project = ProjectIO::OpenProject(Work() / "live");
        ASSERT_EQ(project.GetStatus(), ProjectIO::PS_VALID) << log.Text();
        EXPECT_EQ(project.GetFrameCount(), c.frames);
        EXPECT_EQ(WholeFrames(project), c.frames);
    }
}

TEST_F(DiskFullTest, LibrarySaveReportsNoSpaceAndKeepsTheLastSavedIndex)
{
    {
        VolumeLibrary library;
        library.ReloadLibrary();
        VolumeLibrary::LibraryEntry entry;
        entry.name = "kept";
        entry.path = "/data/kept.zvg";
        library.PutEntry(entry);
    }
    const boost::filesystem::path index = Work() / "state" / "Zovista" / VolumeLibrary::kIndexName;
    // Room for about one more entry.
    const WriterRun run = RunFaultWriter({"full", "library", "12"}, 2 * FileSize(index));
    EXPECT_NE(run.output.find("writing " + index.string() + "."), std::string::npos) << run.output;
    EXPECT_NE(run.output.find(" failed, no space left on the disk"), std::string::npos) << run.output;
    // The half-written file of the failed save went; the index and its backup stay,
    // with the lock file that programs take turns at the index by.
    const std::string lockName = boost::filesystem::path(VolumeLibrary::kIndexName).stem().string() + ".lock";
    for (const auto& entry : boost::filesystem::directory_iterator(index.parent_path()))
    {
        const std::string name = entry.path().filename().string();
        EXPECT_TRUE(name == VolumeLibrary::kIndexName || name == std::string(VolumeLibrary::kIndexName) + ".bak" ||
                    name == lockName)
            << name;
    }
    VolumeLibrary library;
    library.ReloadLibrary();
    std::set<std::string> names;
    for (const VolumeLibrary::LibraryEntry& entry : library.GetLibraryEntries())
        names.insert(entry.name);
    EXPECT_TRUE(names.count("kept"));
    EXPECT_TRUE(names.count("added0"));
    EXPECT_FALSE(names.count("added11"));
}

TEST_F(DiskFullTest, AnnotationCopyReportsNoSpaceAndKeepsTheOldSet)
{
    WriteFaultProject("live", 1);
    for (int round = 0; round < 2; ++round)
    {
        // Opened twice: the second opening moves the keys from the database's log into
        // a compressed table, so the archive unpacks below the limit and the copy does not fit.
        ProjectIO::Project project = ProjectIO::OpenProject(Work() / "live");
        ProjectIO::DBAccessor db = project.GetDBAccessor();
        for (int i = 0; round == 0 && i < 40; ++i)
            ASSERT_TRUE(db.Put("a::notes::k" + std::to_string(i), std::string(300, 'a')));
        if (round == 0)
        {
            ASSERT_TRUE(db.Put("b::notes::old", "kept"));
        }
        project.Close();
    }
    KeepPristine();
    const std::string archive = ReadAll(Work() / "live" / "live.zvm");

    // The copy itself, then the unpacking of the archive at the opening, hit the limit.
    for (const uint64_t limit : {uint64_t{8000}, uint64_t{600}})
    {
        SCOPED_TRACE("limit " + std::to_string(limit));
        Restore();
        const WriterRun run = RunFaultWriter({"full", "annotations", Work().string()}, limit);
        EXPECT_NE(run.exitCode, 0) << run.output;
        EXPECT_NE(run.output.find(", no space left on the disk"), std::string::npos) << run.output;
        for (const auto& entry : boost::filesystem::recursive_directory_iterator(Work()))
            EXPECT_EQ(entry.path().filename().string().find(".unpacking"), std::string::npos) << entry.path();
        if (limit < 1000)
        {
            EXPECT_EQ(ReadAll(Work() / "live" / "live.zvm"), archive);
        }
        ProjectIO::Project project = ProjectIO::OpenProject(Work() / "live");
        ASSERT_EQ(project.GetStatus(), ProjectIO::PS_VALID);
        ProjectIO::DBAccessor db = project.GetDBAccessor();
        std::string value;
        EXPECT_TRUE(db.Get("b::notes::old", &value));
        EXPECT_EQ(value, "kept");
        EXPECT_FALSE(db.Get("b::notes::k0", nullptr));
        EXPECT_TRUE(db.Get("a::notes::k39", nullptr));
    }
}
TEST_F(DiskFullTest, NarrationSaveReportsNoSpaceAndKeepsTheSavedFile)
{
    const boost::filesystem::path talk = WriteNarration("talk");
    const std::string saved = ReadAll(talk);
    const WriterRun run = RunFaultWriter({"full", "narration", "talk"}, 20000);
    EXPECT_EQ(run.exitCode, 3) << run.output;
    EXPECT_NE(run.output.find("talk.zvn could not be saved: no space left on the disk"), std::string::npos)
        << run.output;
    EXPECT_EQ(ReadAll(talk), saved);
    EXPECT_TRUE(FilesEndingWith(".tmp").empty());
}

// The sample-data relay packs a project into an archive before it asks for an upload
// address: an archive that did not reach the disk whole, central directory included,
// is neither announced nor sent, and the form says that the upload failed.
TEST_F(DiskFullTest, AProjectArchiveCutByAFullDiskIsNeitherUploadedNorReportedAsSent)
{
    ScopedEnvironmentVariable home("HOME", Work().string());
    ScopedEnvironmentVariable config("XDG_CONFIG_HOME", (Work() / "config").string());
    const boost::filesystem::path project = Work() / "proj";
    boost::filesystem::create_directories(project);
    std::string block(300000, '\0');
    for (size_t i = 0; i < block.size(); ++i)
        block[i] = static_cast<char>(i * 31 + i / 997);
    std::ofstream((project / "Brain.zvg").string(), std::ios::binary) << block;
    std::ofstream((project / "Brain.zvm").string(), std::ios::binary) << "metadata";

    // The relay backend hands out an address of the store, which takes the PUT.
    LoopbackHttpServer store;
    LoopbackHttpServer relay;
    relay.HandleOthers([&store](const HttpExchange&) {
        HttpReply reply;
        reply.contentType = "application/json";
        reply.body = "{\"url\":\"" + store.Url("/bucket/Brain_ForUpload.zip") + "?X-Amz-Signature=f00d\"}";
        return reply;
    });
    store.HandleOthers([](const HttpExchange&) { return HttpReply(); });
    const std::vector<std::string> publish{"full", "gallery", (project / "Brain.zvg").string(), relay.Url("")};
    const boost::filesystem::path temporaries = Work() / "data" / "Zovista";

    // Without a limit the whole archive goes: its size and where its central directory starts.
    const WriterRun whole = RunFaultWriter(publish, 0);
    ASSERT_EQ(whole.exitCode, 0) << whole.output;
    ASSERT_EQ(store.Received().size(), 1u);
    const std::string archive = store.Received()[0].body;
    const size_t end64 = archive.rfind(std::string("PK\x06\x06", 4));
    ASSERT_NE(end64, std::string::npos);
    uint64_t centralDirectory = 0;
    std::memcpy(&centralDirectory, archive.data() + end64 + 48, 8);
    ASSERT_GT(centralDirectory, block.size());
    ASSERT_LT(centralDirectory, archive.size());

    struct Case
    {
        const char* where;
        uint64_t limit;
    };
    const Case cases[] = {
        {"inside the block file's member", 100000},
        {"where the central directory starts", centralDirectory},
        {"inside the end records", archive.size() - 30},
        {"one byte short", archive.size() - 1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.where);
        const size_t asked = relay.Received().size();
        const WriterRun run = RunFaultWriter(publish, c.limit);
        EXPECT_EQ(run.exitCode, 3) << run.output;
        EXPECT_NE(run.output.find("not zipping correctly: no space left on the disk"), std::string::npos)
            << run.output;
        EXPECT_EQ(relay.Received().size(), asked);
        EXPECT_EQ(store.Received().size(), 1u);
        for (const auto& entry : boost::filesystem::directory_iterator(temporaries))
            ADD_FAILURE() << "left behind: " << entry.path();
    }
    EXPECT_EQ(ReadAll(project / "Brain.zvg"), block);
}
} // namespace ZvTest
