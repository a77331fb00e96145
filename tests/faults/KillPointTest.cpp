// A process killed while it writes leaves, on the next start, the state before the
// operation or the one after it. The writer runs in a child process whose files are
// limited in size; the first write past the limit kills it (SIGKILL), so every limit
// from a seeded list is one kill point, mid-record, mid-index or mid-rename alike.

#include "faults/FaultFolderFixture.h"
#include "faults/WriterProcess.h"

#include "datalibraries/VolumeLibrary.h"
#include "projectfileio/metadata/DBAccessor.h"
#include "support/LogCapture.h"
#include "support/http/LoopbackHttpServer.h"
#include "tqframework/XorScramble.h"

#include <json/json.h>

#include <map>
#include <memory>
#include <set>

namespace ZvTest
{
namespace
{
using ProjectIO::PS_CONVERSION_WAS_INTERRUPTED;
using ProjectIO::PS_VALID;

using KillPointTest = FaultFolderTest;

bool EndsWithIndex(const boost::filesystem::path& file)
{
    std::ifstream in(file.string(), std::ios::binary);
    in.seekg(-4, std::ios::end);
    char tail[4] = {};
    in.read(tail, 4);
    return in && std::string(tail, 4) == "INDX";
}

std::string ReadBytes(const boost::filesystem::path& file)
{
    std::ifstream in(file.string(), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

std::map<std::string, std::string> KeysUnder(ProjectIO::DBAccessor& db, const std::string& prefix)
{
    std::map<std::string, std::string> keys;
    db.ForEachWithPrefix(prefix, [&](const std::string& key, const char* value, size_t size)
                         { keys[key.substr(prefix.size())] = std::string(value, size); });
    return keys;
}
} // namespace

TEST_F(KillPointTest, LiveAppendLeavesTheSavedOrTheNewTimePoints)
{
    WriteFaultProject("live", 1);
    KeepPristine();
    const uint64_t before = FileSize(BlockFile("live"));
    const WriterRun whole = RunFaultWriter({"kill", "live", Work().string()}, 0);
    ASSERT_EQ(whole.exitCode, 0) << whole.output;
    const uint64_t after = FileSize(BlockFile("live"));
    {
        ProjectIO::Project project = ProjectIO::OpenProject(Work() / "live");
        ASSERT_EQ(project.GetStatus(), PS_VALID);
        ASSERT_EQ(WholeFrames(project), 4);
    }

    // Inside the first appended record, and inside the index that the close writes.
    for (const uint64_t point : KillPoints(183, before + 1, after - 1, 10, {before + 10, after - 20}))
    {
        SCOPED_TRACE("killed at " + std::to_string(point) + " of " + std::to_string(after) + " bytes");
        Restore();
        const WriterRun run = RunFaultWriter({"kill", "live", Work().string()}, point);
        ASSERT_TRUE(run.killed) << run.output;
        const bool closed = EndsWithIndex(BlockFile("live"));
        LogCapture log;
        ProjectIO::Project project = ProjectIO::OpenProject(Work() / "live");
        ASSERT_EQ(project.GetStatus(), PS_VALID) << log.Text();
        const int frames = project.GetFrameCount();
        EXPECT_GE(frames, 1);
        EXPECT_LE(frames, 4);
        EXPECT_EQ(WholeFrames(project), frames);
        if (!closed)
        {
            EXPECT_TRUE(log.Contains("its index was rebuilt with " + std::to_string(frames) + " time points"))
                << log.Text();
        }
        // Every time point was whole before the close began its index.
        if (point == after - 20)
        {
            EXPECT_EQ(frames, 4);
        }
        if (point == before + 10)
        {
            EXPECT_EQ(frames, 1);
        }
    }
}

TEST_F(KillPointTest, ConversionLeavesAFinishedProjectOrOneThatOpensAsInterrupted)
{
    KeepPristine();
    const WriterRun whole = RunFaultWriter({"kill", "convert", Work().string()}, 0);
    ASSERT_EQ(whole.exitCode, 0) << whole.output;
    const uint64_t size = FileSize(BlockFile("conv"));

    int finished = 0;
    for (const uint64_t point : KillPoints(1830, 64, size - 1, 8, {size - 20}))
    {
        SCOPED_TRACE("killed at " + std::to_string(point) + " of " + std::to_string(size) + " bytes");
        Restore();
        const WriterRun run = RunFaultWriter({"kill", "convert", Work().string()}, point);
        ASSERT_TRUE(run.killed) << run.output;
        LogCapture log;
        ProjectIO::Project project = ProjectIO::OpenProject(Work() / "conv");
        if (project.GetStatus() == PS_VALID)
        {
            EXPECT_EQ(WholeFrames(project), 2);
            ++finished;
            continue;
        }
        EXPECT_EQ(project.GetStatus(), PS_CONVERSION_WAS_INTERRUPTED) << log.Text();
        EXPECT_TRUE(log.Contains("Zvg file is broken.")) << log.Text();
    }
    // The conversion's blocks and index make the whole file: no limit below its size lets it finish.
    EXPECT_EQ(finished, 0);
}

// A conversion that replaces a project, killed before any step of the replacement (a
// rename or exchange of the folders, a removal of what it leaves), leaves a project at
// the place, the old one or the new one; and the next conversion, failing on a full
// disk, still leaves that project.
TEST_F(KillPointTest, AReplacementKilledAtAnyStepLeavesAProjectAtThePlace)
{
    WriteFaultProject("conv", 1);
    KeepPristine();
    const WriterRun whole = RunFaultWriter({"kill", "replace", Work().string(), "0"}, 0);
    ASSERT_EQ(whole.exitCode, 0) << whole.output;
    const size_t at = whole.output.find("steps: ");
    ASSERT_NE(at, std::string::npos) << whole.output;
    const int steps = std::stoi(whole.output.substr(at + 7));
    ASSERT_GE(steps, 2) << whole.output;
    const uint64_t newSize = FileSize(BlockFile("conv"));

    const auto framesAtThePlace = [this]() -> int
    {
        LogCapture log;
        ProjectIO::Project project = ProjectIO::OpenProject(Work() / "conv");
        EXPECT_EQ(project.GetStatus(), PS_VALID) << log.Text();
        if (project.GetStatus() != PS_VALID)
            return 0;
        EXPECT_EQ(WholeFrames(project), project.GetFrameCount());
        return project.GetFrameCount();
    };
    for (int step = 1; step <= steps; ++step)
    {
        SCOPED_TRACE("killed before step " + std::to_string(step) + " of " + std::to_string(steps));
        Restore();
        const WriterRun run = RunFaultWriter({"kill", "replace", Work().string(), std::to_string(step)}, 0);
        ASSERT_TRUE(run.killed) << run.output;
        const int frames = framesAtThePlace();
        EXPECT_TRUE(frames == 1 || frames == 2) << frames;

        const WriterRun full = RunFaultWriter({"full", "replace", Work().string(), "0"}, newSize / 2);
        EXPECT_EQ(full.exitCode, 3) << full.output;
        EXPECT_EQ(framesAtThePlace(), frames);
    }
}

// A replacement stopped between its two moves (on a file system that cannot swap two
// folders in one step) leaves the earlier project only in its staging folder: the
// next run puts it back before anything else, so that it stays when that run fails.
TEST_F(KillPointTest, AProjectMovedAsideByAStoppedReplacementIsPutBack)
{
    WriteFaultProject("conv", 1);
    const boost::filesystem::path stopped = Work() / ".zovista-convert-Ab3xYz";
    boost::filesystem::create_directories(stopped / "conv");
    boost::filesystem::rename(Work() / "conv", stopped / "replaced");
    const WriterRun full = RunFaultWriter({"full", "replace", Work().string(), "0"}, 4096);
    EXPECT_EQ(full.exitCode, 3) << full.output;
    EXPECT_NE(full.output.find("the earlier project was put back"), std::string::npos) << full.output;
    EXPECT_FALSE(boost::filesystem::exists(stopped));
    ProjectIO::Project project = ProjectIO::OpenProject(Work() / "conv");
    ASSERT_EQ(project.GetStatus(), PS_VALID);
    EXPECT_EQ(WholeFrames(project), 1);
}

TEST_F(KillPointTest, LibraryIndexSaveLeavesTheOldOrTheNewLibrary)
{
    {
        VolumeLibrary library;
        library.ReloadLibrary();
        for (const char* name : {"kept0", "kept1", "kept2"})
        {
            VolumeLibrary::LibraryEntry entry;
            entry.name = name;
            entry.path = std::string("/data/") + name + ".zvg";
            library.PutEntry(entry);
        }
    }
    const boost::filesystem::path index = Work() / "state" / "Zovista" / VolumeLibrary::kIndexName;
    const uint64_t before = FileSize(index);
    ASSERT_GT(before, 0u);
    KeepPristine();
    const WriterRun whole = RunFaultWriter({"kill", "library", "12"}, 0);
    ASSERT_EQ(whole.exitCode, 0) << whole.output;
    const uint64_t after = FileSize(index);

    for (const uint64_t point : KillPoints(20, before, after - 1, 10))
    {
        SCOPED_TRACE("killed at " + std::to_string(point) + " of " + std::to_string(after) + " bytes");
        Restore();
        const WriterRun run = RunFaultWriter({"kill", "library", "12"}, point);
        ASSERT_TRUE(run.killed) << run.output;
        VolumeLibrary library;
        library.ReloadLibrary();
        std::set<std::string> names;
        for (const VolumeLibrary::LibraryEntry& entry : library.GetLibraryEntries())
            names.insert(entry.name);
        // The kept entries and the first k added ones, each save whole.
        size_t added = 0;
        while (names.count("added" + std::to_string(added)))
            ++added;
        EXPECT_LT(added, 12u);
        EXPECT_EQ(names.size(), 3 + added);
        for (const char* name : {"kept0", "kept1", "kept2"})
            EXPECT_TRUE(names.count(name)) << name;
    }
}

TEST_F(KillPointTest, IndexLeftBetweenTheRenamesOfAnEarlierSaveIsRestored)
{
    // What a save stopped between its two renames left: the previous index only as ".bak".
    const boost::filesystem::path folder = Work() / "state" / "Zovista";
    std::ofstream(folder / (std::string(VolumeLibrary::kIndexName) + ".bak"))
        << R"({"Version": "1.2", "Projects": {"a": {"name": "a", "path": "/a.zvg"}}})";
    std::ofstream(folder / (std::string(VolumeLibrary::kIndexName) + ".tmp")) << R"({"Version": "1.2", "Proj)";
    LogCapture log;
    VolumeLibrary library;
    library.ReloadLibrary();
    EXPECT_EQ(library.GetEntry("a").path, "/a.zvg");
    EXPECT_TRUE(log.Contains("the previous index ZovistaProjectsLibrary.json.bak was restored")) << log.Text();
    EXPECT_TRUE(boost::filesystem::exists(folder / VolumeLibrary::kIndexName));
}

TEST_F(KillPointTest, NarrationSaveLeavesTheOldOrTheNewFile)
{
    const boost::filesystem::path talk = WriteNarration("talk");
    KeepPristine();
    const std::string before = ReadBytes(talk);
    const WriterRun whole = RunFaultWriter({"kill", "narration", "talk"}, 0);
    ASSERT_EQ(whole.exitCode, 0) << whole.output;
    const std::string after = ReadBytes(talk);
    ASSERT_GT(after.size(), before.size() + 60000);

    for (const uint64_t point : KillPoints(101, 1, after.size() - 1, 6))
    {
        SCOPED_TRACE("killed at " + std::to_string(point) + " of " + std::to_string(after.size()) + " bytes");
        Restore();
        const WriterRun run = RunFaultWriter({"kill", "narration", "talk"}, point);
        ASSERT_TRUE(run.killed) << run.output;
        EXPECT_EQ(ReadBytes(talk), before);
    }
}

TEST_F(KillPointTest, AnnotationCopyLeavesTheOldOrTheCopiedSet)
{
    WriteFaultProject("live", 1);
    std::map<std::string, std::string> setA;
    std::map<std::string, std::string> setB;
    {
        ProjectIO::Project project = ProjectIO::OpenProject(Work() / "live");
        ProjectIO::DBAccessor db = project.GetDBAccessor();
        for (int i = 0; i < 40; ++i)
            setA["k" + std::to_string(i)] = std::string(200, static_cast<char>('a' + i % 26));
        for (int i = 0; i < 25; ++i)
            setB["k" + std::to_string(i * 3)] = std::string(150, static_cast<char>('A' + i % 26));
        for (const auto& [key, value] : setA)
            ASSERT_TRUE(db.Put("a::notes::" + key, value));
        for (const auto& [key, value] : setB)
            ASSERT_TRUE(db.Put("b::notes::" + key, value));
        project.Close();
    }
    KeepPristine();
    const WriterRun whole = RunFaultWriter({"kill", "annotations", Work().string()}, 0);
    ASSERT_EQ(whole.exitCode, 0) << whole.output;

    for (const uint64_t point : KillPoints(12, 2000, 40000, 10))
    {
        SCOPED_TRACE("killed at " + std::to_string(point) + " bytes");
        Restore();
        const WriterRun run = RunFaultWriter({"kill", "annotations", Work().string()}, point);
        LogCapture log;
        ProjectIO::Project project = ProjectIO::OpenProject(Work() / "live");
        ASSERT_EQ(project.GetStatus(), PS_VALID) << run.output << log.Text();
        ProjectIO::DBAccessor db = project.GetDBAccessor();
        ASSERT_TRUE(db.IsOpen()) << log.Text();
        EXPECT_EQ(KeysUnder(db, "a::notes::"), setA);
        const std::map<std::string, std::string> b = KeysUnder(db, "b::notes::");
        EXPECT_TRUE(b == setA || b == setB) << b.size() << " keys";
    }
}

// The usage log keeps the sessions that were not delivered yet: a reporter killed while
// it adds its own, at any point of the write, leaves them all.
TEST_F(KillPointTest, AUsageReporterKilledWhileWritingLeavesTheUndeliveredSessions)
{
    const char* const key = "Qa7Zk2Lm";
    const boost::filesystem::path log = Work() / "state" / "Zovista" / "metrics.json";
    const auto sessions = [&log, key]() -> std::vector<std::string> {
        std::string text = ReadBytes(log);
        XorScramble(text.data(), text.size(), key);
        Json::Value document;
        Json::CharReaderBuilder builder;
        const std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
        std::string errors;
        if (!reader->parse(text.data(), text.data() + text.size(), &document, &errors) ||
            !document["sessions"].isArray())
            return {"(unreadable)"};
        std::vector<std::string> licences;
        for (const Json::Value& session : document["sessions"])
            licences.push_back(session["license"].asString());
        return licences;
    };
    std::string undelivered = R"({"sessions":[{"license":"first","runtime":12.5},{"license":"second","runtime":3}]})";
    XorScramble(undelivered.data(), undelivered.size(), key);
    std::ofstream(log.string(), std::ios::binary) << undelivered;
    KeepPristine();
    // Nothing listens there: the delivery fails and the log must keep every session.
    const std::vector<std::string> report{
        "kill", "usage", "http://127.0.0.1:" + std::to_string(LoopbackHttpServer::ClosedPort())};
    const WriterRun whole = RunFaultWriter(report, 0);
    ASSERT_EQ(whole.exitCode, 0) << whole.output;
    ASSERT_EQ(sessions(), (std::vector<std::string>{"first", "second", "fault"}));
    const uint64_t after = FileSize(log);

    for (const uint64_t point : KillPoints(31, 1, after - 1, 10, {undelivered.size() - 1, undelivered.size()}))
    {
        SCOPED_TRACE("killed at " + std::to_string(point) + " of " + std::to_string(after) + " bytes");
        Restore();
        const WriterRun run = RunFaultWriter(report, point);
        ASSERT_TRUE(run.killed) << run.output;
        EXPECT_EQ(ReadBytes(log), undelivered);
    }
}
} // namespace ZvTest
