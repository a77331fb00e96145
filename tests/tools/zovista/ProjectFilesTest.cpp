#include "ZovistaProcess.h"

#include "foundation/voxels/SpacedDICOMSeries.h"
#include "foundation/voxels/projectaccess/ProjectBlockAccess.h"
#include "platform/fileaccess/HeldFileLock.h"
#include "projectfileio/ProjectCreation.h"
#include "projectfileio/ProjectOpening.h"
#include "support/FileText.h"
#include "support/ScopedEnvironmentVariable.h"
#include "support/TempDir.h"

#include <boost/filesystem/operations.hpp>

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace
{
namespace fs = boost::filesystem;

using ZvTest::RunPython;

// A 16-bit stack of 64 x 32 x 20 as tifffile writes it by default: the first page
// directory at the start, the image data, then the directories of the other pages.
const char* kStackScript = R"(import sys, numpy, tifffile
z, y, x = numpy.indices((20, 32, 64))
tifffile.imwrite(sys.argv[1], (z * 1000 + y * 30 + x + 1).astype(numpy.uint16))
)";

// The same stack, its voxels 0.5 um wide (first argument) or 2 um (second).
const char* kSizedStacksScript = R"(import sys, numpy, tifffile
z, y, x = numpy.indices((6, 16, 24))
data = (z * 1000 + y * 30 + x + 1).astype(numpy.uint16)
tifffile.imwrite(sys.argv[1] + '/fine.tif', data, resolution=(2e4, 2e4), resolutionunit='CENTIMETER')
tifffile.imwrite(sys.argv[1] + '/coarse.tif', data, resolution=(5e3, 5e3), resolutionunit='CENTIMETER')
)";

// A JPEG 2000 CT slice whose encapsulated pixel data pydicom writes with the VR OW:
// undefined length, an empty offset table, one fragment, a sequence delimitation.
const char* kOwDicomScript = R"(import sys, subprocess, numpy
from pydicom.dataset import Dataset, FileMetaDataset
from pydicom.encaps import encapsulate
from pydicom.uid import generate_uid
out = sys.argv[1]
y, x = numpy.indices((12, 16))
pixels = (x * 100 + y * 200 + 7).astype(numpy.uint16)
pixels.astype('>u2').tofile(out + '.raw')
subprocess.check_call(['opj_compress', '-i', out + '.raw', '-o', out + '.j2k', '-F', '16,12,1,16,u', '-n', '1'],
                      stdout=subprocess.DEVNULL)
meta = FileMetaDataset()
meta.MediaStorageSOPClassUID = '1.2.840.10008.5.1.4.1.1.2'
meta.MediaStorageSOPInstanceUID = generate_uid()
meta.TransferSyntaxUID = '1.2.840.10008.1.2.4.90'
ds = Dataset()
ds.file_meta = meta
ds.is_little_endian = True
ds.is_implicit_VR = False
ds.SOPClassUID = meta.MediaStorageSOPClassUID
ds.SOPInstanceUID = meta.MediaStorageSOPInstanceUID
ds.Modality = 'CT'
ds.Rows, ds.Columns = pixels.shape
ds.SamplesPerPixel = 1
ds.PhotometricInterpretation = 'MONOCHROME2'
ds.BitsAllocated = 16
ds.BitsStored = 16
ds.HighBit = 15
ds.PixelRepresentation = 0
ds.add_new(0x7FE00010, 'OW', encapsulate([open(out + '.j2k', 'rb').read()]))
ds['PixelData'].is_undefined_length = True
ds.save_as(out, write_like_original=False)
)";

// The command line that runs zovista as RunZovista does, its output into the file.
std::string ZovistaLine(const fs::path& home, const std::string& arguments, const fs::path& output)
{
    return "ASAN_OPTIONS=detect_leaks=0:abort_on_error=1 HOME='" + home.string() +
           "' XDG_CONFIG_HOME= XDG_DATA_HOME= XDG_STATE_HOME= '" ZV_ZOVISTA_EXE "' " + arguments + " > '" +
           output.string() + "' 2>&1";
}

int ExitStatus(int status)
{
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

class ProjectFilesTest : public ::testing::Test
{
protected:
    int Zovista(const std::string& arguments) { return ZvTest::RunZovista(m_dir.Path(), arguments); }

    // The voxels of the project's full-resolution level, as 16-bit samples.
    std::vector<uint16_t> ReadVoxels(const fs::path& folder, const glm::ivec3& size)
    {
        ProjectIO::Project project = ProjectIO::OpenProject(folder);
        std::vector<uint16_t> voxels;
        if (project.GetStatus() != ProjectIO::PS_VALID)
            return voxels;
        const Raster full = GetCustomBlock(project, 0, project.GetPyramidHeight(), glm::vec3(0), glm::vec3(size), true);
        if (full.Valid())
            for (int z = 0; z < size.z; ++z)
                for (int y = 0; y < size.y; ++y)
                {
                    const auto* row = reinterpret_cast<const uint16_t*>(full.GetScanLinePtr(y, z, true));
                    voxels.insert(voxels.end(), row, row + size.x);
                }
        project.Close();
        return voxels;
    }

    // The stack's voxels as the script writes them.
    static std::vector<uint16_t> StackVoxels(const glm::ivec3& size)
    {
        std::vector<uint16_t> voxels;
        for (int z = 0; z < size.z; ++z)
            for (int y = 0; y < size.y; ++y)
                for (int x = 0; x < size.x; ++x)
                    voxels.push_back(static_cast<uint16_t>(z * 1000 + y * 30 + x + 1));
        return voxels;
    }

    // In this process the engine's folders are those of the zovista runs.
    struct SameHome
    {
        explicit SameHome(const fs::path& home)
            : data("XDG_DATA_HOME", (home / ".local" / "share").string()), config("XDG_CONFIG_HOME", "")
        {
        }
        ZvTest::ScopedEnvironmentVariable data;
        ZvTest::ScopedEnvironmentVariable config;
    };

    int Convert(const fs::path& input, const std::string& name)
    {
        return Zovista("convert '" + input.string() + "' --out '" + Out().string() + "' --name '" + name + "'");
    }

    fs::path Out() const { return m_dir / "projects"; }

    std::string Log() const { return ZvTest::ReadFile(m_dir / "log.txt"); }

    fs::path Stack()
    {
        const fs::path stack = m_dir / "stack.tif";
        if (!fs::exists(stack))
        {
            EXPECT_TRUE(RunPython(m_dir.Path(), kStackScript, stack));
        }
        return stack;
    }

    ZvTest::TempDir m_dir;
};

// A stack whose copy stopped part-way is an error that names the damage, and no
// project is made of the pages that were left.
TEST_F(ProjectFilesTest, ACutTiffStackFailsAndLeavesNothing)
{
    const fs::path whole = Stack();
    const std::string bytes = ZvTest::ReadFile(whole);
    for (const int percent : {50, 90, 99})
    {
        SCOPED_TRACE(percent);
        const fs::path cut = m_dir / ("cut" + std::to_string(percent) + ".tif");
        ZvTest::WriteFile(cut, bytes.substr(0, bytes.size() * static_cast<size_t>(percent) / 100));
        EXPECT_EQ(Convert(cut, "Cut"), 1) << Log();
        EXPECT_NE(Log().find("cut short or damaged"), std::string::npos) << Log();
        EXPECT_EQ(Log().find("Converting"), std::string::npos) << Log();
        EXPECT_FALSE(fs::exists(Out() / "Cut"));
    }
    ASSERT_EQ(Convert(whole, "Whole"), 0) << Log();
    EXPECT_NE(Log().find("Size         64 x 32 x 20 voxels"), std::string::npos) << Log();
}

// A project is replaced only by a whole one, and only the engine's own files are
// touched: a folder of the user's with no project in it is refused, a conversion
// that fails leaves the project that was there, and the user's files beside a
// project stay when it is replaced.
TEST_F(ProjectFilesTest, AProjectIsReplacedOnlyWhenItsSuccessorIsWhole)
{
    // An empty block file beside the user's notes and data: not a project.
    const fs::path scan = Out() / "scan";
    fs::create_directories(scan);
    ZvTest::WriteFile(scan / "scan.zvg", "");
    ZvTest::WriteFile(scan / "README.txt", "my notes");
    ZvTest::WriteFile(scan / "raw.dat", "raw data");
    EXPECT_EQ(Convert(Stack(), "scan"), 1) << Log();
    EXPECT_NE(Log().find(scan.string() + " holds files that are not part of a project (README.txt, raw.dat) and no "
                                         "project named scan; nothing was written"),
              std::string::npos)
        << Log();
    EXPECT_EQ(ZvTest::ReadFile(scan / "README.txt"), "my notes");
    EXPECT_EQ(ZvTest::ReadFile(scan / "raw.dat"), "raw data");
    EXPECT_TRUE(fs::exists(scan / "scan.zvg"));

    // A good project, then an input that fails part-way (a page whose compressed
    // data is damaged) converted over it: the good one stays as it was.
    ASSERT_EQ(Convert(Stack(), "Good"), 0) << Log();
    const fs::path good = Out() / "Good" / "Good.zvg";
    const std::string before = ZvTest::ReadFile(good);
    const char* damagedScript = R"(import sys, numpy, tifffile
z, y, x = numpy.indices((8, 32, 64))
tifffile.imwrite(sys.argv[1], ((z * 7919 + y * 131 + x * 17) % 65521).astype(numpy.uint16), compression='zlib')
t = tifffile.TiffFile(sys.argv[1])
offset, count = t.pages[5].dataoffsets[0], t.pages[5].databytecounts[0]
t.close()
data = bytearray(open(sys.argv[1], 'rb').read())
data[offset:offset + count] = bytes(count)
open(sys.argv[1], 'wb').write(data)
)";
    ASSERT_TRUE(RunPython(m_dir.Path(), damagedScript, m_dir / "damaged.tif"));
    EXPECT_EQ(Convert(m_dir / "damaged.tif", "Good"), 1) << Log();
    EXPECT_NE(Log().find("the conversion failed: "), std::string::npos) << Log();
    EXPECT_NE(Log().find("the project that was there is left as it was"), std::string::npos) << Log();
    EXPECT_EQ(ZvTest::ReadFile(good), before);
    {
        const SameHome home(m_dir / "home");
        EXPECT_EQ(ReadVoxels(Out() / "Good", glm::ivec3(64, 32, 20)), StackVoxels(glm::ivec3(64, 32, 20)));
    }
    // No staging folder or lock file stays behind.
    std::vector<std::string> entries;
    for (fs::directory_iterator it(Out()), end; it != end; ++it)
        entries.push_back(it->path().filename().string());
    std::sort(entries.begin(), entries.end());
    EXPECT_EQ(entries, (std::vector<std::string>{"Good", "scan"}));

    // The user's note beside a project stays when the project is converted anew; the
    // files that opening the earlier project made (its mask file and the mask index
    // backup) go with it.
    ASSERT_EQ(Zovista("render '" + (Out() / "Good").string() + "' --out '" + (m_dir / "good.png").string() +
                      "' --size 64x48 --mode mip"),
              0)
        << Log();
    ASSERT_TRUE(fs::exists(Out() / "Good" / "Good.mib"));
    ASSERT_TRUE(fs::exists(Out() / "Good" / "Good.zvk"));
    ZvTest::WriteFile(Out() / "Good" / "notes.txt", "keep me");
    const char* smallScript = R"(import sys, numpy, tifffile
tifffile.imwrite(sys.argv[1], numpy.full((2, 5, 7), 9, dtype=numpy.uint16))
)";
    ASSERT_TRUE(RunPython(m_dir.Path(), smallScript, m_dir / "small.tif"));
    ASSERT_EQ(Convert(m_dir / "small.tif", "Good"), 0) << Log();
    EXPECT_EQ(ZvTest::ReadFile(Out() / "Good" / "notes.txt"), "keep me");
    EXPECT_FALSE(fs::exists(Out() / "Good" / "Good.mib"));
    EXPECT_FALSE(fs::exists(Out() / "Good" / "Good.zvk"));
    const SameHome home(m_dir / "home");
    EXPECT_EQ(ReadVoxels(Out() / "Good", glm::ivec3(7, 5, 2)), std::vector<uint16_t>(7 * 5 * 2, 9));
}

// Two conversions into one project cannot both succeed: the second fails at once,
// naming the first, and the project of the first reads back exactly.
TEST_F(ProjectFilesTest, TwoConversionsIntoOneProjectCannotBothSucceed)
{
    const fs::path stack = Stack();
    // While a run holds the project's lock, another one is refused without writing.
    {
        fs::create_directories(Out());
        TQ::Platform::HeldFileLock lock;
        std::string holder, error;
        ASSERT_TRUE(lock.Acquire(Out() / ".Twice.lock", "process 4242, converting", holder, error)) << error;
        EXPECT_EQ(Convert(stack, "Twice"), 1) << Log();
        EXPECT_NE(Log().find("another conversion into " + (Out() / "Twice").string() +
                             " is running (process 4242, converting); nothing was written"),
                  std::string::npos)
            << Log();
        EXPECT_FALSE(fs::exists(Out() / "Twice"));
    }

    // Two runs started together. A small conversion can end before the other run
    // starts, and then both succeed one after the other, as they should; the pair is
    // started again until the two overlap.
    const fs::path home = m_dir / "home";
    const std::string arguments = "convert '" + stack.string() + "' --out '" + Out().string() + "' --name Twice";
    bool overlapped = false;
    for (int attempt = 0; attempt < 10 && !overlapped; ++attempt)
    {
        int status[2] = {-1, -1};
        std::thread runs[2];
        for (int i = 0; i < 2; ++i)
            runs[i] = std::thread([&, i]
                                  { status[i] = ExitStatus(std::system(
                                        ZovistaLine(home, arguments, m_dir / ("run" + std::to_string(i) + ".txt"))
                                            .c_str())); });
        for (std::thread& run : runs)
            run.join();
        const std::string logs[2] = {ZvTest::ReadFile(m_dir / "run0.txt"), ZvTest::ReadFile(m_dir / "run1.txt")};
        ASSERT_LE(status[0] + status[1], 1) << logs[0] << logs[1];
        ASSERT_GE(std::min(status[0], status[1]), 0) << logs[0] << logs[1];
        overlapped = status[0] + status[1] == 1;
        if (!overlapped)
            continue;
        const int failed = status[0] == 1 ? 0 : 1;
        EXPECT_NE(logs[failed].find("another conversion into " + (Out() / "Twice").string() + " is running (process "),
                  std::string::npos)
            << logs[failed];
    }
    EXPECT_TRUE(overlapped) << "the two runs never overlapped";
    const SameHome same(home);
    EXPECT_EQ(ReadVoxels(Out() / "Twice", glm::ivec3(64, 32, 20)), StackVoxels(glm::ivec3(64, 32, 20)));
}

// Links that someone placed in a project folder, at the names of the engine's
// temporary files and of the backup archive, are not written through: the files
// they point at keep their content and mode, and the archives stay plain files.
TEST_F(ProjectFilesTest, NothingIsWrittenThroughALinkSomeoneElsePlaced)
{
    ASSERT_EQ(Convert(Stack(), "Linked"), 0) << Log();
    const fs::path folder = Out() / "Linked";
    const fs::path victims = m_dir / "elsewhere";
    fs::create_directories(victims);
    const char* const names[] = {"Linked.zvm.tmp", "Linked.bak.tmp", "Linked.bak"};
    for (const char* name : names)
    {
        const fs::path victim = victims / (std::string(name) + ".mine");
        ZvTest::WriteFile(victim, "mine");
        ASSERT_EQ(chmod(victim.c_str(), 0600), 0);
        fs::create_symlink(victim, folder / name);
    }
    ASSERT_EQ(Zovista("render '" + folder.string() + "' --out '" + (m_dir / "linked.png").string() +
                      "' --size 64x48 --mode mip"),
              0)
        << Log();
    for (const char* name : names)
    {
        SCOPED_TRACE(name);
        const fs::path victim = victims / (std::string(name) + ".mine");
        EXPECT_EQ(ZvTest::ReadFile(victim), "mine");
        struct stat info = {};
        ASSERT_EQ(stat(victim.c_str(), &info), 0);
        EXPECT_EQ(info.st_mode & 0777, 0600u);
    }
    EXPECT_FALSE(fs::is_symlink(folder / "Linked.zvm"));
    EXPECT_TRUE(fs::is_regular_file(folder / "Linked.zvm"));
    // The backup is the archive as it was opened: a whole archive of its own.
    EXPECT_FALSE(fs::is_symlink(folder / "Linked.bak"));
    EXPECT_EQ(ZvTest::ReadFile(folder / "Linked.bak").substr(0, 4), "PK\x03\x04");
}

// Every file the engine keeps in a project folder, each in turn replaced by a link to
// a copy of it outside: a render and a conversion into the folder leave the file the
// link points at byte for byte and mode for mode as it was, and a link at the mask
// files' names is refused with a message. A dangling link into a private folder
// makes no file there.
TEST_F(ProjectFilesTest, NoFileOfAProjectFolderIsWrittenThroughALink)
{
    ASSERT_EQ(Convert(Stack(), "Swept"), 0) << Log();
    const fs::path folder = Out() / "Swept";
    const std::string render =
        "render '" + folder.string() + "' --out '" + (m_dir / "swept.png").string() + "' --size 64x48 --mode mip";
    // The first render adds the files that opening makes (the mask file and its backup).
    ASSERT_EQ(Zovista(render), 0) << Log();
    std::vector<std::string> names;
    for (fs::directory_iterator it(folder), end; it != end; ++it)
        if (fs::is_regular_file(it->symlink_status()))
            names.push_back(it->path().filename().string());
    std::sort(names.begin(), names.end());
    for (const char* expected : {"Swept.zvg", "Swept.zvm", "Swept.zvk", "Swept.mib", "Swept.bak"})
        ASSERT_NE(std::find(names.begin(), names.end(), expected), names.end()) << expected;
    const fs::path pristine = m_dir / "pristine";
    fs::copy(folder, pristine, fs::copy_options::recursive);
    const fs::path victims = m_dir / "elsewhere";
    fs::create_directories(victims);

    const auto restore = [&]
    {
        fs::remove_all(folder);
        fs::copy(pristine, folder, fs::copy_options::recursive);
    };
    const auto placeLink = [&](const std::string& name) -> fs::path
    {
        const fs::path victim = victims / (name + ".mine");
        fs::remove(victim);
        fs::copy_file(pristine / name, victim);
        EXPECT_EQ(chmod(victim.c_str(), 0600), 0);
        fs::remove(folder / name);
        fs::create_symlink(victim, folder / name);
        // Placed by another user where the test may make one.
        if (geteuid() == 0)
        {
            EXPECT_EQ(lchown((folder / name).c_str(), 65534, 65534), 0);
        }
        return victim;
    };
    const auto unchanged = [&](const std::string& name, const fs::path& victim)
    {
        EXPECT_EQ(ZvTest::ReadFile(victim), ZvTest::ReadFile(pristine / name)) << name;
        struct stat info = {};
        ASSERT_EQ(stat(victim.c_str(), &info), 0);
        EXPECT_EQ(info.st_mode & 0777, 0600u) << name;
    };
    for (const std::string& name : names)
    {
        SCOPED_TRACE("render with a link at " + name);
        restore();
        const fs::path victim = placeLink(name);
        Zovista(render);
        unchanged(name, victim);
        if (name == "Swept.zvk" || name == "Swept.mib" || name == "Swept.zvm" || name == "Swept.bak")
        {
            EXPECT_NE(Log().find((folder / name).string() + " is a link"), std::string::npos) << Log();
        }
    }

    // A conversion into the folder with every one of its files a link.
    restore();
    std::vector<fs::path> linked;
    for (const std::string& name : names)
        linked.push_back(placeLink(name));
    Convert(Stack(), "Swept");
    for (size_t i = 0; i < names.size(); ++i)
        unchanged(names[i], linked[i]);

    // A dangling link into a folder only the renderer may enter.
    restore();
    const fs::path closed = m_dir / "private";
    fs::create_directories(closed);
    ASSERT_EQ(chmod(closed.c_str(), 0700), 0);
    fs::remove(folder / "Swept.zvk");
    fs::create_symlink(closed / "mask.zvk", folder / "Swept.zvk");
    Zovista(render);
    EXPECT_NE(Log().find((folder / "Swept.zvk").string() + " is a link"), std::string::npos) << Log();
    EXPECT_FALSE(fs::exists(closed / "mask.zvk"));
}

// The working database belongs to one project, not to a name: a process that died
// with A/Twin open leaves A's database, which opening B/Twin neither shows nor
// writes into B's archive; and two renders of one project at once leave its archive
// whole.
TEST_F(ProjectFilesTest, TheWorkingDatabaseBelongsToOneProject)
{
    ASSERT_TRUE(RunPython(m_dir.Path(), kSizedStacksScript, m_dir.Path()));
    fs::create_directories(m_dir / "A");
    fs::create_directories(m_dir / "B");
    ASSERT_EQ(Zovista("convert '" + (m_dir / "fine.tif").string() + "' --out '" + (m_dir / "A").string() +
                      "' --name Twin"),
              0)
        << Log();
    ASSERT_EQ(Zovista("convert '" + (m_dir / "coarse.tif").string() + "' --out '" + (m_dir / "B").string() +
                      "' --name Twin"),
              0)
        << Log();
    const fs::path home = m_dir / "home";

    // A render of A/Twin killed once its project is open.
    fs::path databaseOfA;
    {
        const SameHome same(home);
        databaseOfA = ProjectIO::GetWorkingDatabaseFolder(m_dir / "A" / "Twin", "Twin");
    }
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0)
    {
        execl("/bin/sh", "sh", "-c",
              ("exec env " + ZovistaLine(home, "render '" + (m_dir / "A" / "Twin").string() + "' --out '" +
                                              (m_dir / "a.png").string() + "' --size 64x48",
                                     m_dir / "killed.txt"))
                  .c_str(),
              static_cast<char*>(nullptr));
        _exit(127);
    }
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    while (!fs::exists(databaseOfA / "CURRENT") && std::chrono::steady_clock::now() < giveUp)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    kill(child, SIGKILL);
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(fs::exists(databaseOfA / "CURRENT")) << ZvTest::ReadFile(m_dir / "killed.txt");

    // B/Twin renders with its own metadata and keeps them.
    const std::string renderB =
        "render '" + (m_dir / "B" / "Twin").string() + "' --out '" + (m_dir / "b.png").string() + "' --size 64x48";
    ASSERT_EQ(Zovista(renderB), 0) << Log();
    {
        const SameHome same(home);
        ProjectIO::Project b = ProjectIO::OpenProject(m_dir / "B" / "Twin");
        ASSERT_EQ(b.GetStatus(), ProjectIO::PS_VALID);
        EXPECT_NEAR(b.GetVoxelSize().x, 2.0f, 1e-4f);
        b.Close();
        // A's database came through it all and is A's.
        ProjectIO::Project a = ProjectIO::OpenProject(m_dir / "A" / "Twin");
        EXPECT_NEAR(a.GetVoxelSize().x, 0.5f, 1e-4f);
        a.Close();
    }

    // Two renders of B at once, with one home: each with its metadata, and each
    // saving the volume library whole.
    const fs::path library = home / ".local" / "state" / "Zovista" / "ZovistaProjectsLibrary.json";
    for (int round = 0; round < 3; ++round)
    {
        SCOPED_TRACE("round " + std::to_string(round));
        int statuses[2] = {-1, -1};
        std::thread runs[2];
        for (int i = 0; i < 2; ++i)
            runs[i] = std::thread(
                [&, i]
                {
                    statuses[i] = ExitStatus(std::system(
                        ZovistaLine(home,
                                    "render '" + (m_dir / "B" / "Twin").string() + "' --out '" +
                                        (m_dir / ("b" + std::to_string(i) + ".png")).string() + "' --size 64x48",
                                    m_dir / ("render" + std::to_string(i) + ".txt"))
                            .c_str()));
                });
        for (std::thread& run : runs)
            run.join();
        for (int i = 0; i < 2; ++i)
        {
            const std::string output = ZvTest::ReadFile(m_dir / ("render" + std::to_string(i) + ".txt"));
            EXPECT_EQ(statuses[i], 0) << output;
            EXPECT_EQ(output.find("without its metadata"), std::string::npos) << output;
            EXPECT_EQ(output.find("could not be saved"), std::string::npos) << output;
            EXPECT_EQ(output.find("could not be unpacked"), std::string::npos) << output;
        }
        const std::string index = ZvTest::ReadFile(library);
        EXPECT_NE(index.find("\"Projects\""), std::string::npos) << index;
        EXPECT_EQ(index.find_last_not_of(" \n"), index.rfind('}')) << index;
        // No save's own file is left beside it.
        for (fs::directory_iterator it(library.parent_path()), end; it != end; ++it)
        {
            const std::string name = it->path().filename().string();
            EXPECT_FALSE(name.rfind("ZovistaProjectsLibrary.json.", 0) == 0 && it->path().extension() != ".bak")
                << name;
        }
    }
    const SameHome same(home);
    EXPECT_FALSE(fs::exists(ProjectIO::GetWorkingDatabaseFolder(m_dir / "B" / "Twin", "Twin")));
    ProjectIO::Project b = ProjectIO::OpenProject(m_dir / "B" / "Twin");
    ASSERT_EQ(b.GetStatus(), ProjectIO::PS_VALID);
    EXPECT_NEAR(b.GetVoxelSize().x, 2.0f, 1e-4f);
    b.Close();
}

// A render (a home of its own) that opened a project just before a conversion
// (another home) replaced it never writes its metadata over the new project's: each
// time the new project has its own voxel size.
TEST_F(ProjectFilesTest, ARenderOpenWhileAConversionReplacesTheProjectLeavesTheNewMetadata)
{
    ASSERT_TRUE(RunPython(m_dir.Path(), kSizedStacksScript, m_dir.Path()));
    ASSERT_EQ(Zovista("convert '" + (m_dir / "fine.tif").string() + "' --out '" + Out().string() + "' --name P"), 0)
        << Log();
    const fs::path project = Out() / "P";
    const fs::path viewer = m_dir / "viewer";
    fs::path viewersDatabase;
    {
        const SameHome same(viewer);
        viewersDatabase = ProjectIO::GetWorkingDatabaseFolder(project, "P");
    }
    for (int run = 0; run < 20; ++run)
    {
        SCOPED_TRACE("run " + std::to_string(run));
        const bool coarse = run % 2 == 0;
        int rendered = -1;
        std::thread render(
            [&]
            {
                rendered = ExitStatus(std::system(
                    ZovistaLine(viewer,
                                "render '" + project.string() + "' --out '" + (m_dir / "open.png").string() +
                                    "' --size 64x48",
                                m_dir / "render.txt")
                        .c_str()));
            });
        // The conversion starts once the render has the project open.
        const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (!fs::exists(viewersDatabase / "CURRENT") && std::chrono::steady_clock::now() < giveUp)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        const int converted = ExitStatus(std::system(
            ZovistaLine(m_dir / "converter",
                        "convert '" + (m_dir / (coarse ? "coarse.tif" : "fine.tif")).string() + "' --out '" +
                            Out().string() + "' --name P",
                        m_dir / "convert.txt")
                .c_str()));
        render.join();
        EXPECT_EQ(rendered, 0) << ZvTest::ReadFile(m_dir / "render.txt");
        ASSERT_EQ(converted, 0) << ZvTest::ReadFile(m_dir / "convert.txt");
        const SameHome fresh(m_dir / ("reader" + std::to_string(run)));
        ProjectIO::Project replaced = ProjectIO::OpenProject(project);
        ASSERT_EQ(replaced.GetStatus(), ProjectIO::PS_VALID);
        EXPECT_NEAR(replaced.GetVoxelSize().x, coarse ? 2.0f : 0.5f, 1e-4f)
            << ZvTest::ReadFile(m_dir / "render.txt") << ZvTest::ReadFile(m_dir / "convert.txt");
        replaced.Close();
    }
}

// Names the file system cannot hold are refused with a message before anything is
// written, whether given with --name or taken from the input's name.
TEST_F(ProjectFilesTest, NamesTheFileSystemCannotHoldAreRefused)
{
    const fs::path stack = Stack();
    const fs::path longStem = m_dir / (std::string(250, 's') + ".tif");
    fs::copy_file(stack, longStem);
    const struct
    {
        const char* what;
        std::string arguments;
        size_t length;
    } cases[] = {
        {"--name", "convert '" + stack.string() + "' --out '" + Out().string() + "' --name " + std::string(300, 'n'),
         300},
        {"input", "convert '" + longStem.string() + "' --out '" + Out().string() + "'", 250},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(Zovista(c.arguments), 1) << Log();
        EXPECT_NE(Log().find("the project name is " + std::to_string(c.length) +
                             " bytes long; the file system of " + Out().string() + " takes names of up to 255 bytes"),
                  std::string::npos)
            << Log();
        EXPECT_NE(Log().find("give a name of at most 244 bytes with --name"), std::string::npos) << Log();
        EXPECT_EQ(Log().find("Converting"), std::string::npos) << Log();
        EXPECT_FALSE(fs::exists(Out()));
        EXPECT_FALSE(fs::exists(m_dir / "home" / ".local" / "share" / "Zovista"));
    }
}

// A conversion stopped after its index but before its metadata archive is an
// unfinished conversion, not a project with made-up metadata; opening it writes
// nothing.
TEST_F(ProjectFilesTest, AConversionStoppedBeforeItsMetadataOpensAsUnfinished)
{
    ASSERT_EQ(Convert(Stack(), "Stopped"), 0) << Log();
    const fs::path folder = Out() / "Stopped";
    // What the process leaves when it stops between the two: the block file with its
    // index and the conversion's log, without the line of the archive.
    fs::remove(folder / "Stopped.zvm");
    fs::remove(folder / "Stopped.bak");
    std::string log = ZvTest::ReadFile(folder / "log.txt");
    ASSERT_NE(log.find("Metadata archive written."), std::string::npos) << log;
    log = log.substr(0, log.rfind('\n', log.find("Metadata archive written.")) + 1);
    ZvTest::WriteFile(folder / "log.txt", log);

    EXPECT_EQ(Zovista("render '" + folder.string() + "' --out '" + (m_dir / "stopped.png").string() +
                      "' --size 64x48"),
              1)
        << Log();
    EXPECT_NE(Log().find("could not be opened: its conversion did not finish"), std::string::npos) << Log();
    EXPECT_FALSE(fs::exists(m_dir / "stopped.png"));
    EXPECT_FALSE(fs::exists(folder / "Stopped.zvm"));
}

// What the commands say when something is wrong says what it is.
TEST_F(ProjectFilesTest, TheMessagesSayWhatIsWrong)
{
    ASSERT_EQ(Convert(Stack(), "Fixed"), 0) << Log();
    // A store whose array claims 100000 cubed and holds nothing.
    fs::create_directories(m_dir / "junk.zarr" / "0");
    ZvTest::WriteFile(m_dir / "junk.zarr" / ".zattrs", R"({"multiscales": [{"version": "0.4", "datasets": [{"path": "0"}]}]})");
    ZvTest::WriteFile(m_dir / "junk.zarr" / "0" / ".zarray",
                      R"({"zarr_format": 2, "shape": [100000, 100000, 100000], "chunks": [64, 64, 64], "dtype": "<u2",)"
                      R"( "compressor": null, "fill_value": 0, "order": "C", "filters": null})");
    // A folder of files that only look like images, or not even that.
    fs::create_directories(m_dir / "junk");
    ZvTest::WriteFile(m_dir / "junk" / "a.tif", std::string("II*\0garbage garbage", 19));
    ZvTest::WriteFile(m_dir / "junk" / "b.tif", std::string("MM\0*more garbage", 17));
    ZvTest::WriteFile(m_dir / "junk" / "c.png", "\x89PNG\r\n\x1a\nnot really");
    ZvTest::WriteFile(m_dir / "junk" / "d.txt", "a note");
    // A file named like a DICOM slice, a link to nothing and a named pipe.
    ZvTest::WriteFile(m_dir / "junk" / "e.dcm", "not a DICOM file");
    fs::create_symlink(m_dir / "gone.tif", m_dir / "junk" / "f.tif");
    ASSERT_EQ(mkfifo((m_dir / "junk" / "g.tif").c_str(), 0644), 0);
    ASSERT_EQ(mkfifo((m_dir / "pipe.tif").c_str(), 0644), 0);
    // Another user's view of this folder: read-only files are not read-only to root.
    const bool root = geteuid() == 0;
    const std::string asUser = root ? "setpriv --reuid=65534 --regid=65534 --clear-groups " : "";
    fs::permissions(m_dir.Path(), fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exe |
                                      fs::perms::others_read | fs::perms::others_exe);
    fs::create_directories(m_dir / "user");
    fs::create_directories(m_dir / "readonly");
    if (root)
    {
        ASSERT_EQ(chown((m_dir / "user").c_str(), 65534, 65534), 0);
    }
    ASSERT_EQ(chmod((m_dir / "readonly").c_str(), 0555), 0);
    fs::permissions(Out(), fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exe |
                               fs::perms::others_read | fs::perms::others_exe);
    fs::permissions(Out() / "Fixed", fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exe |
                                         fs::perms::others_read | fs::perms::others_exe);
    for (const char* file : {"Fixed.zvg", "Fixed.zvm"})
        ASSERT_EQ(chmod((Out() / "Fixed" / file).c_str(), 0444), 0);

    const auto asOther = [&](const std::string& arguments)
    {
        return ExitStatus(std::system((asUser + "sh -c \"" + ZovistaLine(m_dir / "user", arguments, m_dir / "user" / "log.txt") +
                                       "\"").c_str()));
    };
    const struct
    {
        const char* what;
        std::function<int()> run;
        std::string said;
        std::string logFile;
    } cases[] = {
        {"read-only project",
         [&] { return asOther("render '" + (Out() / "Fixed").string() + "' --out /dev/null --size 64x48"); },
         "zovista render: the project " + (Out() / "Fixed").string() + " is read-only: its block file " +
             (Out() / "Fixed" / "Fixed.zvg").string() + " cannot be written (Permission denied)",
         "user/log.txt"},
        {"read-only output",
         [&]
         {
             return asOther("convert '" + Stack().string() + "' --out '" + (m_dir / "readonly" / "out").string() +
                            "' --name R");
         },
         "zovista convert: cannot write into " + (m_dir / "readonly").string() + ": Permission denied", "user/log.txt"},
        {"junk store",
         [&] { return Zovista("convert '" + (m_dir / "junk.zarr").string() + "' --out '" + (m_dir / "new").string() + "'"); },
         "zovista convert: " + (m_dir / "junk.zarr").string() + " is not a readable store: its array 0 holds no chunks",
         "log.txt"},
        {"missing project",
         [&] { return Zovista("render '" + (m_dir / "nothing").string() + "' --out '" + (m_dir / "n.png").string() + "'"); },
         "zovista render: \"" + (m_dir / "nothing").string() + "\" does not exist", "log.txt"},
        {"junk folder",
         [&] { return Zovista("convert '" + (m_dir / "junk").string() + "' --out '" + (m_dir / "new").string() + "'"); },
         "zovista convert: skipping a.tif: its header cannot be read as TIFF\n"
         "zovista convert: skipping b.tif: its header cannot be read as TIFF\n"
         "zovista convert: skipping c.png: its header cannot be read as PNG\n"
         "zovista convert: skipping d.txt: not a file of a kind zovista convert reads\n"
         "zovista convert: skipping e.dcm: not a file of a kind zovista convert reads\n"
         "zovista convert: skipping f.tif: a link to " + (m_dir / "gone.tif").string() + ", which does not exist\n"
         "zovista convert: skipping g.tif: not a regular file (a named pipe)\n"
         "zovista convert: no DICOM, TIFF, PNG or JPEG files in " + (m_dir / "junk").string() + "\n",
         "log.txt"},
        {"named pipe",
         [&] { return Zovista("convert '" + (m_dir / "pipe.tif").string() + "' --out '" + (m_dir / "new").string() + "'"); },
         "zovista convert: cannot read " + (m_dir / "pipe.tif").string() + ": not a regular file (a named pipe)",
         "log.txt"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.run(), 1);
        const std::string said = ZvTest::ReadFile(m_dir / c.logFile);
        EXPECT_NE(said.find(c.said), std::string::npos) << said;
        EXPECT_EQ(said.find("see the log"), std::string::npos) << said;
        EXPECT_EQ(said.find("File:"), std::string::npos) << said;
        EXPECT_EQ(said.find("line:"), std::string::npos) << said;
        EXPECT_EQ(said.find("\nE: "), std::string::npos) << said;
        EXPECT_FALSE(fs::exists(m_dir / "new"));
        EXPECT_FALSE(fs::exists(m_dir / "readonly" / "out"));
    }
}

// A disk that fills during a conversion is said as that, with what was left, and
// nothing else: no question for an assertion, no advice to call anyone.
TEST_F(ProjectFilesTest, AFullDiskIsSaidAsAFullDisk)
{
    const char* bigScript = R"(import sys, numpy, tifffile
z, y, x = numpy.indices((40, 128, 128))
tifffile.imwrite(sys.argv[1], ((z * 7919 + y * 131 + x * 17) % 65521).astype(numpy.uint16))
)";
    ASSERT_TRUE(RunPython(m_dir.Path(), bigScript, m_dir / "big.tif"));
    // Files of the run may grow to 100 KB (the shell counts 512-byte blocks); a write
    // past that fails as on a full disk.
    const int status = ExitStatus(std::system(
        ("trap '' XFSZ; ulimit -f 200; " +
         ZovistaLine(m_dir / "home", "convert '" + (m_dir / "big.tif").string() + "' --out '" + Out().string() + "'",
                     m_dir / "full.txt"))
            .c_str()));
    const std::string said = ZvTest::ReadFile(m_dir / "full.txt");
    EXPECT_EQ(status, 1) << said;
    EXPECT_NE(said.find("no space left on the disk"), std::string::npos) << said;
    EXPECT_NE(said.find("zovista convert: the conversion failed: the disk is full; no project was left behind"),
              std::string::npos)
        << said;
    for (const char* internal : {"support", "ZVASSERT", ".cpp(", "some blocks were not written"})
        EXPECT_EQ(said.find(internal), std::string::npos) << internal << "\n" << said;
    EXPECT_FALSE(fs::exists(Out() / "big"));
}

// An input that changes while it is read (a copy still running, another program
// writing it) fails the conversion and leaves no project.
TEST_F(ProjectFilesTest, AnInputThatChangesWhileItIsReadFailsTheConversion)
{
    const char* largeScript = R"(import sys, numpy, tifffile
z, y, x = numpy.indices((96, 256, 256))
tifffile.imwrite(sys.argv[1], ((z * 7919 + y * 131 + x * 17) % 65521).astype(numpy.uint16))
)";
    const fs::path input = m_dir / "growing.tif";
    ASSERT_TRUE(RunPython(m_dir.Path(), largeScript, input));
    std::atomic<bool> done{false};
    int status = -1;
    std::thread convert(
        [&]
        {
            status = Convert(input, "Changing");
            done = true;
        });
    // Once the conversion has begun to read, the file's time of change moves on and on.
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    while (!done && Log().find("Converting") == std::string::npos && std::chrono::steady_clock::now() < giveUp)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    for (int step = 1; !done; ++step)
    {
        fs::last_write_time(input, std::time(nullptr) + step);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    convert.join();
    EXPECT_EQ(status, 1) << Log();
    EXPECT_NE(Log().find("zovista convert: the conversion failed: " + input.string() +
                         " changed while it was read; no project was left behind"),
              std::string::npos)
        << Log();
    EXPECT_FALSE(fs::exists(Out() / "Changing"));
}

// A JPEG 2000 file whose encapsulated pixel data is written with the VR OW, as
// pydicom writes it when told to, is read like one written with OB.
TEST_F(ProjectFilesTest, AJpeg2000DicomWithPixelDataOfVrOWIsRead)
{
    ASSERT_TRUE(RunPython(m_dir.Path(), kOwDicomScript, m_dir / "ow.dcm"));
    ASSERT_EQ(Convert(m_dir / "ow.dcm", "OW"), 0) << Log();
    EXPECT_NE(Log().find("Size         16 x 12 x 1 voxels"), std::string::npos) << Log();
    std::vector<uint16_t> expected;
    for (int y = 0; y < 12; ++y)
        for (int x = 0; x < 16; ++x)
            expected.push_back(static_cast<uint16_t>(x * 100 + y * 200 + 7));
    const SameHome home(m_dir / "home");
    EXPECT_EQ(ReadVoxels(Out() / "OW", glm::ivec3(16, 12, 1)), expected);
}

// A DICOM series converts with the first value of its Pixel Spacing as the height of
// a voxel (the spacing of its rows) and the second as its width, whichever program
// wrote it.
TEST_F(ProjectFilesTest, ADicomSeriesConvertsWithItsRowAndColumnSpacing)
{
    ASSERT_TRUE(RunPython(m_dir.Path(), ZvTest::kSpacedDICOMSeriesScript, m_dir / "dicom"));
    const ZvTest::SpacedDICOMSeries& series = ZvTest::kSpacedDICOMSeries[0];
    for (const char* writer : {"pydicom", "dcmtk"})
    {
        SCOPED_TRACE(writer);
        const std::string name = std::string(writer) + "-" + series.name;
        ASSERT_EQ(Convert(m_dir / "dicom" / name, name), 0) << Log();
        EXPECT_NE(Log().find("Size         6 x 4 x 3 voxels"), std::string::npos) << Log();
        const SameHome same(m_dir / "home");
        ProjectIO::Project project = ProjectIO::OpenProject(Out() / name);
        ASSERT_EQ(project.GetStatus(), ProjectIO::PS_VALID);
        EXPECT_EQ(project.GetVoxelSize(), glm::vec3(series.x, series.y, 3.0f));
        project.Close();
    }
}
} // namespace
