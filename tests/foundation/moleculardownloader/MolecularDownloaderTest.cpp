#include "configsettings/ConfigManager.h"
#include "foundation/moleculardownloader/MolecularDownloader.h"
#include "foundation/molecules/PDBStructureSerialisation.h"
#include "online/Service.h"
#include "support/FileSizeLimit.h"
#include "support/FileText.h"
#include "support/ScopedEnvironmentVariable.h"
#include "support/ScriptedMessageBoxes.h"
#include "support/TempDir.h"
#include "support/http/LoopbackHttpServer.h"
#include "tqframework/tqfilesystem/FileSystem.h"

#include <boost/filesystem/operations.hpp>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <functional>
#include <future>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

using ZvTest::HttpExchange;
using ZvTest::HttpReply;

namespace
{
constexpr auto kPatience = std::chrono::seconds(20);

std::string PdbText(int atoms = 2)
{
    std::string text = "HEADER    TEST\n";
    for (int i = 1; i <= atoms; ++i)
    {
        char line[96];
        std::snprintf(line, sizeof(line),
                      "ATOM  %5d  %-3.3s ALA A%4d    %8.3f%8.3f%8.3f  1.00 20.00           %c  \n", i % 100000,
                      i % 2 ? "N" : "CA", 1 + i / 2 % 10000, 1.0 + i % 7, 2.0, 3.0, i % 2 ? 'N' : 'C');
        text += line;
    }
    return text + "END\n";
}

const char* const kCifText = "data_1ABC\n"
                             "loop_\n"
                             "_atom_site.group_PDB\n_atom_site.id\n_atom_site.type_symbol\n"
                             "_atom_site.label_atom_id\n_atom_site.label_asym_id\n_atom_site.Cartn_x\n"
                             "_atom_site.Cartn_y\n_atom_site.Cartn_z\n_atom_site.auth_seq_id\n"
                             "_atom_site.auth_comp_id\n"
                             "ATOM 1 N N B 1.0 2.0 3.0 1 GLY\n"
                             "ATOM 2 C CA B 1.5 2.0 3.0 1 GLY\n"
                             "ATOM 3 O O B 2.5 2.0 3.0 1 GLY\n";

PDBStructure ReadCache(const std::string& name)
{
    PDBStructure structure;
    const TQ::FileHandle file = TQ::FileSystem::OpenFile(name, TQ::IFile::FILE_READ, TQ::Location::ProgramData);
    TQSerialisation::DeserialisePDBStructure(file, structure);
    return structure;
}

bool WaitUntil(const std::function<bool()>& condition)
{
    const auto end = std::chrono::steady_clock::now() + kPatience;
    while (!condition())
    {
        if (std::chrono::steady_clock::now() > end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

// Holds the answers of a path until the test lets them go.
class Gate
{
public:
    HttpReply Hold(HttpReply reply)
    {
        std::unique_lock lock(m_mutex);
        m_opened.wait_for(lock, kPatience, [this] { return m_open; });
        return reply;
    }

    void Open()
    {
        std::lock_guard lock(m_mutex);
        m_open = true;
        m_opened.notify_all();
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_opened;
    bool m_open = false;
};

class MolecularDownloaderTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        WebUtils::Service::GetInstance().Init(2);
        ConfigManager::SetStringVariable(MolecularDownloader::kArchiveAddressSetting, m_server.Url("/download/"));
    }

    void TearDown() override { WebUtils::Service::GetInstance().Shutdown(); }

    // The paths the server was asked for.
    std::vector<std::string> Requests() const
    {
        std::vector<std::string> targets;
        for (const HttpExchange& exchange : m_server.Received())
            targets.push_back(exchange.target);
        return targets;
    }

    static boost::filesystem::path Documents(const std::string& name)
    {
        return TQ::FileSystem::GetAbsolutePath(name, TQ::Location::Documents);
    }

    static boost::filesystem::path ProgramData(const std::string& name)
    {
        return TQ::FileSystem::GetAbsolutePath(name, TQ::Location::ProgramData);
    }

    // Every file in the temporary folder, relative to it.
    std::vector<std::string> Files() const
    {
        std::vector<std::string> files;
        for (boost::filesystem::recursive_directory_iterator it(m_dir.Path()), end; it != end; ++it)
            if (boost::filesystem::is_regular_file(it->path()))
                files.push_back(it->path().lexically_relative(m_dir.Path()).string());
        std::sort(files.begin(), files.end());
        return files;
    }

    ZvTest::TempDir m_dir;
    ZvTest::ScopedEnvironmentVariable m_home{"HOME", m_dir.Path().string()};
    ZvTest::ScopedEnvironmentVariable m_state{"XDG_STATE_HOME", (m_dir / "state").string()};
    ZvTest::ScopedEnvironmentVariable m_documents{"XDG_DOCUMENTS_DIR", (m_dir / "documents").string()};
    ZvTest::ScriptedMessageBoxes m_boxes;
    ZvTest::LoopbackHttpServer m_server;
};

struct Answer
{
    int status;
    std::string body;
    // When set, the body is announced whole and the connection closes after this many bytes.
    size_t cutAfter = 0;
};

TEST_F(MolecularDownloaderTest, DownloadsFallBackToMmcifOnlyOn404AndCacheTheStructure)
{
    struct Case
    {
        const char* what;
        std::map<std::string, Answer> answers;
        bool result;
        std::vector<std::string> requests;
        std::string message;
        size_t atoms; // in the cache file
    };
    const Case cases[] = {
        {"pdb", {{"/download/1abc.pdb", {200, PdbText()}}}, true, {"/download/1abc.pdb"}, "", 2},
        {"cif after 404",
         {{"/download/1abc.pdb", {404, "not here"}}, {"/download/1abc.cif", {200, kCifText}}},
         true,
         {"/download/1abc.pdb", "/download/1abc.cif"},
         "",
         3},
        {"500 is not retried",
         {{"/download/1abc.pdb", {500, "broken"}}},
         false,
         {"/download/1abc.pdb"},
         "Failed to download 1abc Response: 500",
         0},
        {"404 twice",
         {{"/download/1abc.pdb", {404, ""}}, {"/download/1abc.cif", {404, ""}}},
         false,
         {"/download/1abc.pdb", "/download/1abc.cif"},
         "Failed to download 1abc Response: 404",
         0},
        // An mmCIF answer cut inside its last value parses, and is refused.
        {"cif cut short",
         {{"/download/1abc.pdb", {404, ""}},
          {"/download/1abc.cif", {200, std::string(kCifText).substr(0, std::string(kCifText).size() - 2)}}},
         false,
         {"/download/1abc.pdb", "/download/1abc.cif"},
         "Failed to download 1abc: the answer was cut short (it ends inside a line)",
         0},
        // A body that does not parse: the parser's message, and the cache file left
        // from an earlier download stays.
        {"malformed",
         {{"/download/1abc.cif", {200, "data_x\n_atom_site.id 1\n"}}, {"/download/1abc.pdb", {404, ""}}},
         false,
         {"/download/1abc.pdb", "/download/1abc.cif"},
         "",
         0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // One server for all cases: its kept-alive connections would hold a closing one.
        const size_t requestsBefore = Requests().size();
        m_server.HandleOthers([&c](const HttpExchange& exchange) {
            const auto found = c.answers.find(exchange.target);
            HttpReply reply;
            reply.status = found == c.answers.end() ? 404 : found->second.status;
            reply.body = found == c.answers.end() ? "" : found->second.body;
            return reply;
        });
        boost::filesystem::remove_all(m_dir / "state");
        boost::filesystem::remove_all(m_dir / "documents");
        boost::filesystem::create_directories(ProgramData("1ABC.bin").parent_path());
        ZvTest::WriteFile(ProgramData("1ABC.bin"), "stale");
        const size_t boxesBefore = m_boxes.Shown().size();

        MolecularDownloader downloader;
        EXPECT_EQ(downloader.DownloadPDB("1abc"), c.result);
        EXPECT_EQ(downloader.GetState(), c.result ? MolecularDownloader::StateDone : MolecularDownloader::StateFailed);
        const std::vector<std::string> requests = Requests();
        ASSERT_GE(requests.size(), requestsBefore);
        EXPECT_EQ(std::vector<std::string>(requests.begin() + static_cast<std::ptrdiff_t>(requestsBefore),
                                           requests.end()),
                  c.requests);
        const auto boxes = m_boxes.Shown();
        if (!c.message.empty())
        {
            ASSERT_EQ(boxes.size(), boxesBefore + 1);
            EXPECT_EQ(boxes.back().text.rfind(c.message, 0), 0u) << boxes.back().text;
        }
        if (c.result)
        {
            const std::string downloaded = c.requests.back().substr(10);
            EXPECT_EQ(ZvTest::ReadFile(Documents(downloaded)), c.answers.at(c.requests.back()).body);
            const PDBStructure cached = ReadCache("1ABC.bin");
            ASSERT_EQ(cached.chains.size(), 1u);
            EXPECT_EQ(cached.chains[0].atoms.size(), c.atoms);
        }
        else
        {
            EXPECT_EQ(ZvTest::ReadFile(ProgramData("1ABC.bin")), "stale");
            EXPECT_FALSE(boost::filesystem::exists(Documents("1abc.pdb")));
            EXPECT_FALSE(boost::filesystem::exists(Documents("1abc.cif")));
        }
    }
}

// Fetching a structure again, when the archive answers with anything but a
// structure or the answer cannot be kept, leaves the earlier download and its cache
// byte for byte.
TEST_F(MolecularDownloaderTest, AFailedFetchLeavesTheEarlierDownloadAsItWas)
{
    Answer answer{200, PdbText(40)};
    m_server.HandleOthers([&answer](const HttpExchange&) {
        HttpReply reply;
        reply.status = answer.status;
        reply.body = answer.body;
        reply.cutAfter = answer.cutAfter;
        return reply;
    });
    {
        MolecularDownloader first;
        ASSERT_TRUE(first.DownloadPDB("1abc"));
    }
    const std::string download = ZvTest::ReadFile(Documents("1abc.pdb"));
    const std::string cache = ZvTest::ReadFile(ProgramData("1ABC.bin"));
    ASSERT_EQ(download, answer.body);
    const std::vector<std::string> files = Files();

    struct Case
    {
        const char* what;
        Answer answer;
        std::string address; // empty: the loopback archive
        long sizeLimit;      // bytes a written file may hold; 0: no limit
        const char* message;
    };
    const Case cases[] = {
        {"a page instead of a structure", {200, "<html>maintenance</html>"}, "", 0,
         "The structure file 1abc.pdb holds no atom records"},
        {"a header without atoms", {200, "HEADER    TEST\nEND\n"}, "", 0, "holds no atom records"},
        {"404 for both kinds", {404, "gone"}, "", 0, "Failed to download 1abc Response: 404"},
        {"500", {500, "broken"}, "", 0, "Failed to download 1abc Response: 500"},
        {"an empty answer", {200, ""}, "", 0, "Failed to download 1abc: the answer was empty"},
        {"a refused scheme", {200, PdbText(3)}, "file:///tmp/download/", 0, "Failed to download 1abc Response: 0"},
        {"an unreachable archive", {200, PdbText(3)}, "http://127.0.0.1:1/download/", 0,
         "Failed to download 1abc Response: 0"},
        {"a full disk", {200, PdbText(400)}, "", 4096, "Failed to download 1abc: the answer was empty or could"},
        // Cut short: announced whole and ended early, or served as far as it got.
        {"a transfer cut short", {200, PdbText(400), PdbText(400).size() / 2}, "", 0,
         "Failed to download 1abc Response: 0"},
        {"a file cut at a line end", {200, PdbText(400).substr(0, PdbText(400).rfind("ATOM"))}, "", 0,
         "Failed to download 1abc: the answer was cut short (it ends before its END record)"},
        {"a file cut inside a line", {200, PdbText(400).substr(0, PdbText(400).size() / 2)}, "", 0,
         "Failed to download 1abc: the answer was cut short (it ends inside a line)"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        answer = c.answer;
        ConfigManager::SetStringVariable(MolecularDownloader::kArchiveAddressSetting,
                                         c.address.empty() ? m_server.Url("/download/") : c.address);
        const size_t boxesBefore = m_boxes.Shown().size();
        MolecularDownloader downloader;
        bool result = true;
        {
            std::optional<ZvTest::FileSizeLimit> limit;
            if (c.sizeLimit > 0)
                limit.emplace(c.sizeLimit);
            result = downloader.DownloadPDB("1abc");
        }
        EXPECT_FALSE(result);
        EXPECT_EQ(downloader.GetState(), MolecularDownloader::StateFailed);
        EXPECT_EQ(ZvTest::ReadFile(Documents("1abc.pdb")), download);
        EXPECT_EQ(ZvTest::ReadFile(ProgramData("1ABC.bin")), cache);
        EXPECT_EQ(Files(), files);
        const auto boxes = m_boxes.Shown();
        ASSERT_EQ(boxes.size(), boxesBefore + 1);
        EXPECT_NE(boxes.back().text.find(c.message), std::string::npos) << boxes.back().text;
    }

    // A local file without atoms fails as well, and the cache of that name stays.
    ZvTest::WriteFile(m_dir / "1abc.pdb", "HEADER    TEST\nEND\n");
    MolecularDownloader local;
    EXPECT_FALSE(local.LoadPDB((m_dir / "1abc.pdb").string()));
    EXPECT_EQ(local.GetState(), MolecularDownloader::StateFailed);
    EXPECT_EQ(ZvTest::ReadFile(ProgramData("1ABC.bin")), cache);
}

TEST_F(MolecularDownloaderTest, LocalFilesAreChosenByTheirExactExtension)
{
    boost::filesystem::create_directories(m_dir / "in");
    ZvTest::WriteFile(m_dir / "in" / "1abc.ent", PdbText(3));
    ZvTest::WriteFile(m_dir / "in" / "2XYZ.PDB", PdbText(3));
    ZvTest::WriteFile(m_dir / "in" / "3def.cif", kCifText);

    MolecularDownloader downloader;
    EXPECT_EQ(downloader.GetParsingPercentage(), 0);
    EXPECT_FALSE(downloader.LoadPDB((m_dir / "in" / "2XYZ.PDB").string()));
    EXPECT_EQ(downloader.GetState(), MolecularDownloader::StateFailed);
    EXPECT_EQ(downloader.GetParsingPercentage(), 0);

    EXPECT_TRUE(downloader.LoadPDB((m_dir / "in" / "1abc.ent").string()));
    EXPECT_EQ(downloader.GetState(), MolecularDownloader::StateDone);
    EXPECT_EQ(downloader.GetParsingPercentage(), 100);
    EXPECT_EQ(ReadCache("1ABC.bin").chains.at(0).atoms.size(), 3u);

    EXPECT_TRUE(downloader.LoadPDB((m_dir / "in" / "3def.cif").string()));
    EXPECT_EQ(std::string(ReadCache("3DEF.bin").chains.at(0).atoms.at(1).name.data(), 4), "CA  ");
    // Cancelling a finished operation only reports it; the cache stays.
    downloader.Cancel();
    EXPECT_EQ(downloader.GetState(), MolecularDownloader::StateCancelled);
    EXPECT_TRUE(boost::filesystem::exists(ProgramData("3DEF.bin")));
    EXPECT_EQ(Files(), (std::vector<std::string>{"in/1abc.ent", "in/2XYZ.PDB", "in/3def.cif",
                                                 "state/Zovista/1ABC.bin", "state/Zovista/3DEF.bin"}));

    MolecularDownloader idle;
    idle.Cancel();
    EXPECT_EQ(idle.GetState(), MolecularDownloader::StateCancelled);
    EXPECT_TRUE(m_boxes.Shown().empty());
}

TEST_F(MolecularDownloaderTest, IdentifiersThatAreNotPlainNamesAreRefusedUnasked)
{
    const std::vector<std::string> identifiers{"../x", "1a%nbc", "", "a/b", "1abc.pdb", "x y", std::string(65, 'a')};
    for (const std::string& id : identifiers)
    {
        SCOPED_TRACE(id);
        MolecularDownloader downloader;
        EXPECT_FALSE(downloader.DownloadPDB(id));
        EXPECT_EQ(downloader.GetState(), MolecularDownloader::StateFailed);
    }
    EXPECT_TRUE(Requests().empty());
    EXPECT_TRUE(Files().empty());
    EXPECT_TRUE(MolecularDownloader::IsValidIdentifier(std::string(64, 'a')));
    EXPECT_TRUE(MolecularDownloader::IsValidIdentifier("pdb_00001abc-x"));
}

// A cancel while the request waits in the queue, while the answer is slow and while
// the file is parsed: each ends the operation in the failed state without a cache.
TEST_F(MolecularDownloaderTest, CancelEndsTheWaitAtEveryStage)
{
    // The server's handlers hold the gates: a server thread may still be leaving a
    // gate after the test has moved on.
    const auto gate = std::make_shared<Gate>();
    m_server.Handle("/busy", [gate](const HttpExchange&) { return gate->Hold(HttpReply()); });
    m_server.Handle("/download/1abc.pdb", [gate](const HttpExchange&) {
        HttpReply reply;
        reply.body = PdbText();
        return gate->Hold(reply);
    });
    const auto cancelWhen = [](MolecularDownloader& downloader, const std::function<bool()>& ready,
                               const std::function<bool()>& run) {
        auto result = std::async(std::launch::async, run);
        EXPECT_TRUE(WaitUntil(ready));
        downloader.Cancel();
        EXPECT_EQ(result.wait_for(kPatience), std::future_status::ready);
        EXPECT_FALSE(result.get());
        EXPECT_EQ(downloader.GetState(), MolecularDownloader::StateFailed);
    };

    {
        SCOPED_TRACE("queued");
        // Both workers wait on the gate.
        for (int i = 0; i < 2; ++i)
        {
            WebUtils::UrlRequest busy;
            busy.SetMethod(WebUtils::UrlRequest::MethodGet);
            busy.SetUrl(m_server.Url("/busy"));
            WebUtils::Service::GetInstance().AddRequest(busy);
        }
        ASSERT_TRUE(WaitUntil([this] { return Requests().size() == 2; }));
        MolecularDownloader downloader;
        cancelWhen(
            downloader, [&] { return downloader.GetState() == MolecularDownloader::StateDownloading; },
            [&] { return downloader.DownloadPDB("1abc"); });
        gate->Open();
        ASSERT_TRUE(WebUtils::Service::GetInstance().Finished() || WaitUntil([] {
            return WebUtils::Service::GetInstance().Finished();
        }));
        EXPECT_EQ(Requests(), (std::vector<std::string>{"/busy", "/busy"}));
    }
    {
        SCOPED_TRACE("slow answer");
        const auto slow = std::make_shared<Gate>();
        m_server.Handle("/download/2abc.pdb", [slow](const HttpExchange&) { return slow->Hold(HttpReply()); });
        MolecularDownloader downloader;
        cancelWhen(
            downloader, [this] { return Requests().size() == 3; }, [&] { return downloader.DownloadPDB("2abc"); });
        slow->Open();
        // Not tried again as mmCIF.
        EXPECT_EQ(Requests().back(), "/download/2abc.pdb");
        EXPECT_EQ(Requests().size(), 3u);
    }
    {
        SCOPED_TRACE("parsing");
        ZvTest::WriteFile(m_dir / "big.pdb", PdbText(200000));
        MolecularDownloader downloader;
        cancelWhen(
            downloader, [&] { return downloader.GetState() == MolecularDownloader::StateParsing; },
            [&] { return downloader.LoadPDB((m_dir / "big.pdb").string()); });
        EXPECT_FALSE(boost::filesystem::exists(ProgramData("BIG.bin")));
    }
    EXPECT_FALSE(boost::filesystem::exists(ProgramData("1ABC.bin")));
    EXPECT_FALSE(boost::filesystem::exists(ProgramData("2ABC.bin")));
}
} // namespace
