#include "configsettings/ConfigManager.h"
#include "gallery/GalleryRelay.h"
#include "hostcallback/HostCallback.h"
#include "misc/Base64.h"
#include "online/Service.h"
#include "online/accounts/UserAuthenticator.h"
#include "room/RoomManager.h"
#include "support/LogCapture.h"
#include "support/ProgramOutput.h"
#include "support/ScopedEnvironmentVariable.h"
#include "support/TempDir.h"
#include "support/http/LoopbackHttpServer.h"
#include "tqframework/tqfilesystem/FileSystem.h"
#include "tqframework/tqfilesystem/ZipReader.h"
#include "utilities/SafeFileName.h"

#include <boost/filesystem/operations.hpp>
#include <gtest/gtest.h>

#include <atomic>
#include <fstream>
#include <mutex>
#include <vector>

namespace
{
constexpr const char* kService = "https://gallery.example";

std::string Text64(const std::string& text)
{
    return Base64Encode(reinterpret_cast<const unsigned char*>(text.data()), static_cast<unsigned>(text.size()));
}

// What the host's progress bar heard.
class ProgressRecorder : public IHostCallback
{
public:
    void PerformVoidCallback() override { ++closed; }
    void PerformVoidCallbackStringArg(const char* text) override { titles.push_back(text); }
    void PerformVoidCallbackFloatArg(float value) override { values.push_back(value); }

    int closed = 0;
    std::vector<std::string> titles;
    std::vector<float> values;
};

// The relay backend, which hands out pre-signed addresses of the object store, and the
// store, which takes the PUTs; LocalAppData in a temporary folder.
class GalleryRelayTest : public testing::Test
{
protected:
    void SetUp() override
    {
        WebUtils::Service::GetInstance().Init(2);
        ConfigManager::SetStringVariable(GalleryRelay::kServiceAddressSetting, kService);
        ConfigManager::SetStringVariable(GalleryRelay::kRelayAddressSetting, m_relayBackend.Url(""));
        boost::filesystem::create_directories(LocalAppData());
        ConfigManager::SetStringVariable(UserAuthenticator::kBackendAddressSetting, m_relayBackend.Url(""));
        m_relayBackend.HandleOthers([this](const ZvTest::HttpExchange& exchange) {
            std::lock_guard lock(m_mutex);
            ZvTest::HttpReply reply;
            reply.contentType = "application/json";
            if (exchange.target.rfind("/getUrlUpload/", 0) != 0)
            {
                reply.body = "{\"user_token\":\"tok-9\",\"user_token_expiration\":\"2999-01-01T00:00:00\","
                             "\"user_email\":\"j@ex.com\"}";
                return reply;
            }
            // "/getUrlUpload/<category>/<name>/<size>/": the object is named after the file.
            const size_t sizeStart = exchange.target.rfind('/', exchange.target.size() - 2);
            const size_t nameStart = exchange.target.rfind('/', sizeStart - 1);
            const std::string name = exchange.target.substr(nameStart, sizeStart - nameStart);
            reply.body = m_urlAnswer.empty()
                             ? "{\"url\":\"" + m_store.Url("/bucket" + name) + "?X-Amz-Signature=f00d\"}"
                             : m_urlAnswer;
            return reply;
        });
        m_store.HandleOthers([this](const ZvTest::HttpExchange&) {
            ZvTest::HttpReply reply;
            reply.status = m_putStatus;
            return reply;
        });
        m_room.SetProgressBarCallback(&m_progress);
        m_room.SetUpdateProgressBarCallback(&m_progress);
        m_room.SetCloseProgressBarCallback(&m_progress);
        m_relay.SetRoomManager(&m_room, &m_user);
    }

    void TearDown() override { WebUtils::Service::GetInstance().Shutdown(); }

    boost::filesystem::path LocalAppData() const { return m_dir / "data" / "Zovista"; }

    std::string WriteFile(const std::string& name, const std::string& data) const
    {
        const boost::filesystem::path path = m_dir / name;
        boost::filesystem::create_directories(path.parent_path());
        std::ofstream(path.string(), std::ios::binary) << data;
        return path.string();
    }

    std::vector<std::string> TempFiles() const
    {
        std::vector<std::string> names;
        for (const auto& entry : boost::filesystem::directory_iterator(LocalAppData()))
            names.push_back(entry.path().filename().string());
        return names;
    }

    std::vector<ZvTest::HttpExchange> Puts() const { return m_store.Received(); }

    ZvTest::TempDir m_dir;
    ZvTest::ScopedEnvironmentVariable m_data{"XDG_DATA_HOME", (m_dir / "data").string()};
    ZvTest::ScopedEnvironmentVariable m_state{"XDG_STATE_HOME", (m_dir / "state").string()};
    ZvTest::LoopbackHttpServer m_relayBackend;
    ZvTest::LoopbackHttpServer m_store;
    std::mutex m_mutex;
    std::string m_urlAnswer;
    std::atomic<int> m_putStatus{200};
    ProgressRecorder m_progress;
    RoomManager m_room;
    UserAuthenticator m_user;
    GalleryRelay m_relay;
};
} // namespace

TEST(GalleryForm, CarriesEachPartInBase64AndCutsLongNotes)
{
    ConfigManager::SetStringVariable(GalleryRelay::kServiceAddressSetting, kService);
    EXPECT_EQ(GalleryRelay::BuildFormAddress("A", "project", "noThumbnail", "", "Brain"),
              std::string(kService) + "/upload/project/" + Text64("A") + "/noThumbnail/noNotes/" + Text64("Brain"));
    const std::string notes700(700, 'n');
    const std::string notes701 = notes700 + "X";
    for (const std::string& notes : {notes700, notes701})
        EXPECT_EQ(GalleryRelay::BuildFormAddress("A", "presentation", "T", notes, "x"),
                  std::string(kService) + "/upload/presentation/" + Text64("A") + "/" + Text64("T") + "/" +
                      Text64(notes700) + "/" + Text64("x"));
}

TEST_F(GalleryRelayTest, AProjectIsPackedStoredUploadedAndItsArchiveDeleted)
{
    // Large enough for many progress reports, of which every 101st moves the bar.
    const std::string block = WriteFile("proj/Brain.zvg", std::string(16 << 20, 'g'));
    WriteFile("proj/Brain.zvm", "metadata");
    WriteFile("proj/Brain.bak", "backup");

    const std::string form = m_relay.HandleUpload("projects", "Brain", "", false, true, block, "");

    const std::vector<ZvTest::HttpExchange> requests = m_relayBackend.Received();
    ASSERT_EQ(requests.size(), 1u);
    const std::vector<ZvTest::HttpExchange> puts = Puts();
    ASSERT_EQ(puts.size(), 1u);
    const ZvTest::HttpExchange& put = puts[0];
    EXPECT_EQ(requests[0].method, "GET");
    EXPECT_EQ(requests[0].target, "/getUrlUpload/projects/Brain_ForUpload.zip/" + std::to_string(put.body.size()) + "/");
    EXPECT_EQ(put.method, "PUT");
    EXPECT_EQ(put.target, "/bucket/Brain_ForUpload.zip?X-Amz-Signature=f00d");
    EXPECT_EQ(put.Header("x-amz-acl"), "public-read");

    const std::string stored = m_store.Url("/bucket/Brain_ForUpload.zip");
    EXPECT_EQ(form, std::string(kService) + "/upload/project/" + Text64(stored) + "/noThumbnail/noNotes/" +
                        Text64("Brain"));
    EXPECT_TRUE(TempFiles().empty());

    // The archive that arrived: exactly the block file and the metadata archive, stored.
    const std::string archivePath = WriteFile("received.zip", put.body);
    const auto reader = std::make_shared<TQ::ZipReader>(
        TQ::FileSystem::OpenFile(archivePath, TQ::IFile::FILE_READ, TQ::Location::WorkingDir));
    ASSERT_TRUE(reader->IsValid());
    const TQ::ZipReader::Directory* root = reader->GetDirectory("");
    ASSERT_NE(root, nullptr);
    std::vector<std::string> names;
    for (const auto& [name, index] : root->m_files)
        names.push_back(name);
    EXPECT_EQ(names, (std::vector<std::string>{"Brain.zvg", "Brain.zvm"}));
    EXPECT_EQ(reader->OpenFile("Brain.zvm").GetSize(), 8u);
    // Another reader agrees: stored entries with these sizes.
    const std::string listing = ZvTest::ProgramOutput(
        "/usr/bin/python3 -c \"import sys,zipfile; z=zipfile.ZipFile(sys.argv[1]); "
        "print(z.testzip(), [(i.filename, i.compress_type, i.file_size) for i in z.infolist()])\" " +
        archivePath);
    EXPECT_NE(listing.find("None [('Brain.zvg', 0, 16777216), ('Brain.zvm', 0, 8)]"), std::string::npos) << listing;

    // The progress bar opened, moved and closed.
    EXPECT_EQ(m_progress.titles, std::vector<std::string>{"Uploading to the Gallery ..."});
    EXPECT_EQ(m_progress.closed, 1);
    EXPECT_FALSE(m_progress.values.empty());
    for (const float percent : m_progress.values)
        EXPECT_TRUE(percent > 0.0f && percent < 100.0f) << percent;
}

TEST_F(GalleryRelayTest, WithoutTheMetadataArchiveItsBackupIsPacked)
{
    const std::string block = WriteFile("proj/Brain.zvg", "g");
    WriteFile("proj/Brain.bak", "backup");
    m_relay.HandleUpload("projects", "Brain", "", false, true, block, "notes");
    ASSERT_EQ(Puts().size(), 1u);
    const std::string archivePath = WriteFile("received.zip", Puts()[0].body);
    TQ::ZipReader reader(TQ::FileSystem::OpenFile(archivePath, TQ::IFile::FILE_READ, TQ::Location::WorkingDir));
    EXPECT_TRUE(reader.FileExists("Brain.zvg"));
    EXPECT_TRUE(reader.FileExists("Brain.bak"));
    EXPECT_FALSE(reader.FileExists("Brain.zvm"));
}

TEST_F(GalleryRelayTest, AFileAndAThumbnailGoUnchangedAndOnlyTheRelaysOwnFilesAreDeleted)
{
    const std::string slides = WriteFile("talk ForUpload.zip", "slides");
    const std::string picture = WriteFile("pictures/shotForUpload.png", "png!");
    ZvTest::LogCapture log;
    const std::string form =
        m_relay.HandleUpload("presentations", "Talk", picture, true, false, slides, "short notes");

    const std::vector<ZvTest::HttpExchange> requests = m_relayBackend.Received();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].target, "/getUrlUpload/thumbnails/shotForUpload.png/4/");
    EXPECT_EQ(requests[1].target, "/getUrlUpload/presentations/talk%20ForUpload.zip/6/");
    ASSERT_EQ(Puts().size(), 2u);
    EXPECT_EQ(Puts()[0].body, "png!");
    EXPECT_EQ(Puts()[1].body, "slides");
    // The host's files stay, whatever their names hold.
    EXPECT_TRUE(boost::filesystem::exists(slides));
    EXPECT_TRUE(boost::filesystem::exists(picture));
    EXPECT_TRUE(log.Contains("We won't delete something we didn't create"));
    EXPECT_EQ(form, std::string(kService) + "/upload/presentation/" +
                        Text64(m_store.Url("/bucket/talk%20ForUpload.zip")) + "/" +
                        Text64(m_store.Url("/bucket/shotForUpload.png")) + "/" + Text64("short notes") + "/" +
                        Text64("Talk"));
}

TEST_F(GalleryRelayTest, ADecodedThumbnailIsUploadedAndDeleted)
{
    const std::string slides = WriteFile("talk.zvp", "slides");
    m_relay.HandleUpload("presentations", "../x", Text64("PNGDATA"), false, false, slides, "");
    ASSERT_EQ(Puts().size(), 2u);
    EXPECT_EQ(Puts()[0].body, "PNGDATA");
    // The name became one file-name component: the picture was written beside the
    // relay's other files and deleted from there.
    EXPECT_EQ(m_relayBackend.Received()[0].target,
              "/getUrlUpload/thumbnails/" + SafeFileName("../x") + "_thumbnailForUpload.png/7/");
    EXPECT_TRUE(TempFiles().empty());
    EXPECT_FALSE(boost::filesystem::exists(m_dir / "data" / "x_thumbnailForUpload.png"));
}

TEST_F(GalleryRelayTest, EveryFailedUploadPutsTheFailureTextInTheForm)
{
    const std::string failed = Text64(GalleryRelay::kUploadFailedText);
    const std::string block = WriteFile("proj/Brain.zvg", "g");
    struct Case
    {
        const char* what;
        std::function<void()> arrange;
        bool pack;
        std::string path;
    };
    const std::vector<Case> cases = {
        {"missing project", [] {}, true, (m_dir / "proj" / "Missing.zvg").string()},
        {"unreadable file", [] {}, false, (m_dir / "nothing.zvp").string()},
        {"a folder", [] {}, false, m_dir.Path().string()},
        {"no address", [this] { std::lock_guard lock(m_mutex); m_urlAnswer = "{\"url\":\"\"}"; }, true, block},
        {"not json", [this] { std::lock_guard lock(m_mutex); m_urlAnswer = "<html/>"; }, true, block},
        {"PUT refused", [this] { m_putStatus = 500; }, true, block},
    };
    for (const Case& c : cases)
    {
        {
            std::lock_guard lock(m_mutex);
            m_urlAnswer.clear();
        }
        m_putStatus = 200;
        c.arrange();
        ZvTest::LogCapture log;
        const std::string form = m_relay.HandleUpload("projects", "Brain", "", false, c.pack, c.path, "");
        EXPECT_EQ(form, std::string(kService) + "/upload/project/" + failed + "/noThumbnail/noNotes/" +
                            Text64("Brain"))
            << c.what;
        EXPECT_TRUE(TempFiles().empty()) << c.what;
        EXPECT_NE(log.Text(), "") << c.what;
    }
    EXPECT_TRUE(boost::filesystem::exists(block));
}

TEST_F(GalleryRelayTest, TheCatalogueAddressIsPersonalOnlyWhenLoggedIn)
{
    EXPECT_EQ(m_relay.GalleryAddress(), kService);
    GalleryRelay unset;
    EXPECT_EQ(unset.GalleryAddress(), kService);
    ASSERT_EQ(m_user.LogIn({"j@ex.com", "pw", false}), 0);
    EXPECT_EQ(m_relay.GalleryAddress(), std::string(kService) + "/explore/tok-9/j@ex.com/");
}

TEST_F(GalleryRelayTest, SizesOfTwoGibibytesAndMoreTravelWhole)
{
    // A sparse file: its size is what counts, its bytes are never sent.
    const boost::filesystem::path big = m_dir / "big.zvp";
    std::ofstream(big.string(), std::ios::binary).close();
    boost::filesystem::resize_file(big, 2684354560ull);
    {
        std::lock_guard lock(m_mutex);
        m_urlAnswer = "{}";
    }
    ZvTest::LogCapture log;
    m_relay.HandleUpload("presentations", "Big", "", false, false, big.string(), "");
    ASSERT_EQ(m_relayBackend.Received().size(), 1u);
    EXPECT_EQ(m_relayBackend.Received()[0].target, "/getUrlUpload/presentations/big.zvp/2684354560/");
    EXPECT_TRUE(Puts().empty());
}

TEST_F(GalleryRelayTest, APreSignedAddressWithoutAQueryIsTheStoredAddressWhole)
{
    const std::string plain = m_store.Url("/bucket/plain.zvp");
    {
        std::lock_guard lock(m_mutex);
        m_urlAnswer = "{\"url\":\"" + plain + "\"}";
    }
    const std::string file = WriteFile("plain.zvp", "data");
    const std::string form = m_relay.HandleUpload("presentations", "Plain", "", false, false, file, "");
    ASSERT_EQ(Puts().size(), 1u);
    EXPECT_EQ(Puts()[0].target, "/bucket/plain.zvp");
    EXPECT_EQ(form, std::string(kService) + "/upload/presentation/" + Text64(plain) + "/noThumbnail/noNotes/" +
                        Text64("Plain"));
}
