#include "CtObjects.h"
#include "DcmnetLog.h"
#include "PacsSettings.h"
#include "StoreSender.h"
#include "TestPacs.h"

#include "foundation/voxels/OpenDICOMs.h"
#include "pacs/DICOMQuery.h"
#include "tqframework/tqfilesystem/FileSystem.h"

#include "support/FirstRun.h"
#include "support/LogCapture.h"
#include "support/TempDir.h"

#include <dcmtk/config/osconfig.h>
#include <dcmtk/dcmdata/dcuid.h>
#include <dcmtk/dcmnet/dimse.h>

#include <boost/filesystem.hpp>
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <thread>

extern char** environ;

namespace fs = boost::filesystem;

namespace
{
constexpr const char* kArchiveTool = "/usr/bin/dcmqrscp";
constexpr const char* kArchiveTitle = "QRSCP";

bool Accepts(uint16_t port)
{
    const int probe = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    const bool connected = connect(probe, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0;
    close(probe);
    return connected;
}

// The toolkit's own query/retrieve archive on a loopback port, with the engine's AE
// title mapped to this machine's retrieve port. It serves every association in a
// child process of its own (its single-process mode fails after a first store).
class Archive
{
public:
    explicit Archive(const ZvTest::TempDir& folder) : m_port(ZvTest::TestPacs::FreeLoopbackPort())
    {
        const fs::path store = folder / "archive";
        fs::create_directories(store);
        const fs::path config = folder / "archive.cfg";
        std::ofstream(config.string()) << "NetworkTCPPort = " << m_port << "\nMaxPDUSize = 16384\nMaxAssociations = 4\n"
                                       << "HostTable BEGIN\nengine = (" << ZvTest::PacsSettings::kAETitle << ", 127.0.0.1, "
                                       << DICOMQuery::kRetrievePort << ")\nHostTable END\n"
                                       << "VendorTable BEGIN\nVendorTable END\n"
                                       << "AETable BEGIN\n"
                                       << kArchiveTitle << " " << store.string() << " RW (10, 64mb) ANY\n"
                                       << "AETable END\n";
        const std::string configText = config.string();
        char* argv[] = {const_cast<char*>(kArchiveTool), const_cast<char*>("-c"),
                        const_cast<char*>(configText.c_str()), nullptr};
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
        if (posix_spawn(&m_pid, kArchiveTool, &actions, nullptr, argv, environ) != 0)
            m_pid = 0;
        posix_spawn_file_actions_destroy(&actions);
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (m_pid != 0 && !Accepts(m_port) && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    ~Archive()
    {
        if (m_pid == 0)
            return;
        kill(m_pid, SIGTERM);
        waitpid(m_pid, nullptr, 0);
    }

    Archive(const Archive&) = delete;
    Archive& operator=(const Archive&) = delete;

    bool Running() const { return m_pid != 0 && Accepts(m_port); }
    uint16_t Port() const { return m_port; }

private:
    uint16_t m_port;
    pid_t m_pid = 0;
};

TEST(RetrieveInterop, TheToolkitsArchiveDeliversAStoredSeriesThatTheDicomReaderOpens)
{
    if (!fs::exists(kArchiveTool))
        GTEST_SKIP() << kArchiveTool << " is not installed";
    // A fresh profile: the application's data folder does not exist yet.
    ZvTest::PacsSettings settings(20);
    ZvTest::TempDir work;
    Archive archive(work);
    ASSERT_TRUE(archive.Running());

    std::vector<ZvTest::SentObject> series;
    for (int slice = 0; slice < 3; ++slice)
    {
        const std::string uid = "1.2.3." + std::to_string(slice + 1);
        series.push_back({ZvTest::CtDataset(uid, 16 * 16, slice), UID_LittleEndianExplicitTransferSyntax,
                          UID_CTImageStorage, uid});
    }
    const ZvTest::StoreOutcome stored = ZvTest::SendObjects(archive.Port(), "STORER", kArchiveTitle, series);
    ASSERT_EQ(stored.statuses, std::vector<uint16_t>(3, STATUS_Success));

    ZvTest::DcmnetLog log("dcmtk.apps.movescu");
    DICOMQuery().Load({"archive", kArchiveTitle, "127.0.0.1", std::to_string(archive.Port())}, "P1", "1.2.840.1");

    const fs::path folder = TQ::FileSystem::GetAbsolutePath(DICOMQuery::kRetrieveFolder, TQ::Location::LocalAppData);
    std::vector<std::string> files;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder))
        files.push_back(entry.path().string());
    std::sort(files.begin(), files.end());
    ASSERT_EQ(files.size(), 3u) << log.Text();
    EXPECT_EQ(fs::path(files[0]).filename().string(), "CT.1.2.3.1");

    DataProvider volume = OpenDICOMs(files);
    EXPECT_EQ(volume.GetSize(), glm::ivec3(16, 16, 3));
}

std::vector<ZvTest::SentObject> OneSeries(int slices)
{
    std::vector<ZvTest::SentObject> series;
    for (int slice = 0; slice < slices; ++slice)
    {
        const std::string uid = "1.2.3." + std::to_string(slice + 1);
        series.push_back({ZvTest::CtDataset(uid, 16 * 16, slice), UID_LittleEndianExplicitTransferSyntax,
                          UID_CTImageStorage, uid});
    }
    return series;
}

// A script that asks for a patient's studies, as a new user's first one does.
TEST(RetrieveInterop, AScriptOnAFreshProfileGetsTheStudysFiles)
{
    if (!fs::exists(kArchiveTool))
        GTEST_SKIP() << kArchiveTool << " is not installed";
    ZvTest::TempDir work;
    Archive archive(work);
    ASSERT_TRUE(archive.Running());
    std::vector<ZvTest::SentObject> series = OneSeries(2);
    ASSERT_EQ(ZvTest::SendObjects(archive.Port(), "STORER", kArchiveTitle, series).statuses,
              std::vector<uint16_t>(2, STATUS_Success));

    ZvTest::FirstRun run(work / "first-run");
    const auto result = run.RunPython(R"(
import os, sys
import pyzovista as zv
zv.ConfigManager.SetStringVariable("aeTitle", sys.argv[1])
server = zv.DicomServerInfo()
server.name, server.aeTitle, server.host, server.port = "archive", sys.argv[2], "127.0.0.1", sys.argv[3]
zv.DICOMQuery().Load(server, "P1", "")
folder = os.path.join(os.environ["HOME"], ".local", "share", "Zovista", "TempDCM")
print("retrieved", *sorted(os.listdir(folder)))
)",
                                      {ZvTest::PacsSettings::kAETitle, kArchiveTitle, std::to_string(archive.Port())},
                                      std::chrono::seconds(120));
    ASSERT_TRUE(result.Succeeded()) << result.Describe();
    EXPECT_NE(result.out.find("retrieved CT.1.2.3.1 CT.1.2.3.2\n"), std::string::npos) << result.Describe();
}

// Nothing could store what the server sends: the retrieval is not asked for, and the log says why.
TEST(RetrieveInterop, ARetrieveFolderThatCannotBeMadeStopsTheRetrievalBeforeItStarts)
{
    if (!fs::exists(kArchiveTool))
        GTEST_SKIP() << kArchiveTool << " is not installed";
    ZvTest::PacsSettings settings(20);
    // Where the application's folder belongs stands a file.
    fs::remove_all(settings.Folder().Path() / "Zovista");
    std::ofstream((settings.Folder().Path() / "Zovista").string()) << "not a folder";
    ZvTest::TempDir work;
    Archive archive(work);
    ASSERT_TRUE(archive.Running());
    std::vector<ZvTest::SentObject> series = OneSeries(1);
    ASSERT_EQ(ZvTest::SendObjects(archive.Port(), "STORER", kArchiveTitle, series).statuses,
              std::vector<uint16_t>(1, STATUS_Success));

    ZvTest::DcmnetLog dcmnet("dcmtk.apps.movescu");
    ZvTest::LogCapture log;
    DICOMQuery().Load({"archive", kArchiveTitle, "127.0.0.1", std::to_string(archive.Port())}, "P1", "1.2.840.1");
    EXPECT_TRUE(log.Contains("W: Could not clear the retrieve folder TempDCM: ")) << log.Text();
    EXPECT_TRUE(log.Contains((settings.Folder().Path() / "Zovista").string())) << log.Text();
    EXPECT_EQ(dcmnet.Text(), "") << "a retrieval was asked for";
}
} // namespace
