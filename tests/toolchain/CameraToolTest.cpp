#include "toolchain/components/cameratool/CameraToolLogic.h"
#include "toolchain/components/cameratool/PhotoFiles.h"

#include "CameraToolFakes.h"
#include "configsettings/ConfigManager.h"
#include "support/LogCapture.h"
#include "support/ProgramOutput.h"
#include "support/ScopedEnvironmentVariable.h"
#include "support/ScriptedVRDevice.h"
#include "support/TempDir.h"
#include "taskmanager/taskmanager.h"
#include "toolchain/Tool.h"
#include "tqframework/tqfilesystem/FileSystem.h"

#include <boost/filesystem/operations.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/matrix.hpp>
#include <gtest/gtest.h>
#include <pugixml.hpp>

#include <chrono>
#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <regex>
#include <string>
#include <vector>

namespace
{
using TQ::VR::IController;
using ZvTest::ScriptedController;

constexpr float kFrame = 1.0f / 90.0f;

// A 2560 x 1440 RGB photo whose every row differs, so that a flipped or shifted
// picture shows.
Raster MakePhoto()
{
    Raster photo =
        Raster::ConstructEmpty(Raster::RGB8, {CameraToolLogic::kPhotoWidth, CameraToolLogic::kPhotoHeight, 1});
    uint8_t* bytes = photo.GetData();
    for (int y = 0; y < CameraToolLogic::kPhotoHeight; ++y)
        for (int x = 0; x < CameraToolLogic::kPhotoWidth; ++x)
        {
            uint8_t* pixel = bytes + (size_t(y) * CameraToolLogic::kPhotoWidth + size_t(x)) * 3;
            pixel[0] = uint8_t(x);
            pixel[1] = uint8_t(y);
            pixel[2] = uint8_t(x / 256 + y / 256 * 16);
        }
    return photo;
}

// The photo's pixels as ffmpeg decodes a PNG file of it: top row first.
std::string UprightRows(const Raster& photo)
{
    const size_t row = size_t(CameraToolLogic::kPhotoWidth) * 3;
    std::string rows;
    rows.reserve(row * CameraToolLogic::kPhotoHeight);
    for (int y = CameraToolLogic::kPhotoHeight - 1; y >= 0; --y)
        rows.append(reinterpret_cast<const char*>(photo.GetData()) + size_t(y) * row, row);
    return rows;
}

std::string DecodePng(const boost::filesystem::path& file)
{
    return ZvTest::ProgramOutput("ffmpeg -v error -i '" + file.string() + "' -f rawvideo -pix_fmt rgb24 -");
}

glm::vec3 Position(const GeometryVertex& vertex)
{
    return glm::vec3(vertex.x, vertex.y, vertex.z);
}

struct Hand
{
    std::shared_ptr<Tool> tool;
    std::shared_ptr<ScriptedController> controller;
    CameraToolLogic* logic = nullptr;
};

class CameraToolTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_home.emplace("HOME", (m_dir / "home").string());
        m_pictures.emplace("XDG_PICTURES_DIR", (m_dir / "pictures").string());
        m_config.emplace("XDG_DATA_HOME", (m_dir / "data").string());
        ConfigManager::SetBoolVariable("cameraToolSkipConfirmation", false);
        ConfigManager::SetBoolVariable("highResCameraCapture", false);
        ConfigManager::SetBoolVariable("useHighDataQuality", false);
        m_world.lastCapture = Photo();
        m_hands[1] = MakeHand(true);
    }
    void TearDown() override
    {
        Drain();
        m_hands[0] = {};
        m_hands[1] = {};
        m_config.reset();
        m_pictures.reset();
        m_home.reset();
    }

    static const Raster& Photo()
    {
        static const Raster photo = MakePhoto();
        return photo;
    }

    Hand MakeHand(bool hand1)
    {
        Hand hand;
        hand.tool = std::make_shared<Tool>(nullptr, "CameraTool");
        hand.tool->SetHandFlag(hand1);
        hand.controller = std::make_shared<ScriptedController>(hand1 ? "right" : "left");
        hand.controller->SetButton(IController::Trigger, 0);
        hand.tool->SetController(hand.controller);
        hand.logic = hand.tool->AddComponent<CameraToolLogic>();
        hand.logic->SetHost(std::make_unique<ZvTest::FakeCameraHost>(m_world));
        hand.logic->Init(pugi::xml_node());
        return hand;
    }

    static bool Press(Hand& hand, IController::Button button = IController::Trigger)
    {
        return hand.logic->ButtonPressed(hand.controller, nullptr, button);
    }
    static bool Release(Hand& hand, IController::Button button = IController::Trigger)
    {
        return hand.logic->ButtonReleased(hand.controller, nullptr, button);
    }

    // Press, release, then the updates that install the capture, fetch the photo and
    // offer it.
    void TakePhoto(Hand& hand)
    {
        ASSERT_TRUE(Press(hand));
        ASSERT_TRUE(Release(hand));
        hand.logic->Update(kFrame);
        hand.logic->Update(kFrame);
        hand.logic->Update(kFrame);
    }

    static void Drain()
    {
        TaskManager::GetInstance().WaitUntilIdle();
        TaskManager::GetInstance().RunMainThreadJobs();
    }

    boost::filesystem::path PicturesFolder() const { return m_dir / "pictures" / "Zovista"; }
    std::string SavedMessage() const
    {
        return "Saved to " +
               TQ::FileSystem::GetAbsolutePath(boost::filesystem::path(), TQ::Location::UserPictures).string() +
               " 1.500000";
    }
    bool AnySavedMessage() const
    {
        for (const std::string& message : m_world.menuMessages)
            if (message.rfind("Saved to ", 0) == 0)
                return true;
        return false;
    }
    std::vector<std::string> PictureFiles() const
    {
        std::vector<std::string> names;
        if (boost::filesystem::is_directory(PicturesFolder()))
            for (const auto& entry : boost::filesystem::directory_iterator(PicturesFolder()))
                names.push_back(entry.path().filename().string());
        return names;
    }

    ZvTest::TempDir m_dir;
    std::optional<ZvTest::ScopedEnvironmentVariable> m_home;
    std::optional<ZvTest::ScopedEnvironmentVariable> m_pictures;
    std::optional<ZvTest::ScopedEnvironmentVariable> m_config;
    ZvTest::CameraWorld m_world;
    Hand m_hands[2];
};

TEST_F(CameraToolTest, TheViewfinderIsTheNearRectangleAndItsEdgesOfTheLens)
{
    // The lens, before inversion.
    const glm::mat4 projection = glm::inverse(m_hands[1].logic->GetInverseProjection());
    const std::vector<std::pair<glm::ivec2, float>> elements = {
        {{0, 0}, 1.0825317f}, {{1, 1}, 1.7320508f}, {{2, 2}, -1.0014009f}, {{2, 3}, -1.0f}, {{3, 2}, -0.14009806f},
        {{3, 3}, 0.0f},       {{0, 1}, 0.0f},       {{3, 0}, 0.0f}};
    for (const auto& [at, value] : elements)
        EXPECT_NEAR(projection[at.x][at.y], value, 1e-5f) << at.x << "," << at.y;

    Hand& hand = m_hands[1];
    EXPECT_FALSE(Press(hand, IController::Grip));
    EXPECT_TRUE(Press(hand));
    EXPECT_TRUE(hand.logic->IsViewfinderOn());
    m_world.head = glm::vec3(1.0f, 2.0f, 1.5f);
    m_world.world = glm::rotate(glm::mat4(1.0f), 0.5f, glm::vec3(0, 0, 1));
    hand.controller->SetButton(IController::Trigger, 2);
    hand.logic->Update(kFrame);

    // q0 q1 q3 q2 q0, then q0-q4, q1-q5, q3-q7, q2-q6.
    const glm::mat4 m = glm::translate(glm::mat4(1.0f), m_world.head) * m_world.world;
    const std::vector<int> order = {0, 1, 3, 2, 0, 0, 4, 1, 5, 3, 7, 2, 6};
    const std::vector<GeometryVertex>& vertices = m_world.renderer.GetVertices();
    ASSERT_EQ(vertices.size(), order.size());
    for (size_t v = 0; v < order.size(); ++v)
    {
        const glm::vec3 corner = hand.logic->GetViewfinderCorner(order[v]);
        const glm::vec3 expected(m * glm::vec4(corner, 1.0f));
        EXPECT_NEAR(glm::distance(Position(vertices[v]), expected), 0.0f, 1e-4f) << v;
    }
    // The near corners lie on the near plane, 0.07 before the head, with the lens's 1.6 aspect.
    const glm::vec3 nearCorner = hand.logic->GetViewfinderCorner(0);
    EXPECT_NEAR(nearCorner.z, -0.07f, 1e-5f);
    EXPECT_NEAR(nearCorner.y, -0.07f * std::tan(glm::radians(30.0f)), 1e-5f);
    EXPECT_NEAR(nearCorner.x, 1.6f * nearCorner.y, 1e-5f);
    EXPECT_NEAR(hand.logic->GetViewfinderCorner(7).z, -100.0f, 1e-2f);
}

TEST_F(CameraToolTest, TheReleaseCapturesAPhotoThatTheNextFramesFetchAndOffer)
{
    Hand& hand = m_hands[1];
    ASSERT_TRUE(Press(hand));
    ASSERT_TRUE(Release(hand));
    ASSERT_EQ(hand.controller->vibrations.size(), 1u);
    EXPECT_EQ(hand.controller->vibrations[0].strength, 2.0f);
    EXPECT_EQ(hand.controller->vibrations[0].axis, 0);
    EXPECT_EQ(m_world.regionBoxes, std::vector<bool>({false}));
    EXPECT_FALSE(hand.logic->IsPhotoSettled());

    hand.logic->Update(kFrame);
    ASSERT_EQ(m_world.receivers.size(), 1u);
    EXPECT_EQ(m_world.receivers[0]->GetSize(), glm::ivec2(2560, 1440));
    EXPECT_FALSE(m_world.receivers[0]->IsAlphaNeeded());
    EXPECT_TRUE(m_world.receivers[0]->IsOffscreen());
    EXPECT_EQ(m_world.cardsCreated, 0);

    hand.logic->Update(kFrame);
    EXPECT_TRUE(hand.logic->IsPhotoHeld());
    EXPECT_EQ(hand.logic->GetPhoto().GetData(), Photo().GetData());
    EXPECT_EQ(m_world.regionBoxes, std::vector<bool>({false, true}));
    EXPECT_FALSE(m_world.prompt.GetIsShowing());

    // The capture's callback: the next update fetches the rendered frame again.
    m_world.receivers[0]->PushFrame(Photo());
    EXPECT_FALSE(hand.logic->IsPhotoHeld());
    hand.logic->Update(kFrame);
    EXPECT_TRUE(hand.logic->IsPhotoHeld());

    hand.logic->Update(kFrame);
    EXPECT_TRUE(CameraToolLogic::IsPhotoPending());
    ASSERT_TRUE(m_world.prompt.GetIsShowing());
    EXPECT_EQ(m_world.prompt.GetText(), "Save the photo?");
    EXPECT_EQ(m_world.prompt.GetTitle(), "");
    EXPECT_EQ(m_world.prompt.GetLabel(0), "Show on TV");
    EXPECT_EQ(m_world.prompt.GetLabel(1), "Cancel");
    EXPECT_EQ(m_world.prompt.GetLabel(2), "Save");
    EXPECT_EQ(m_world.prompt.GetIcon(), hand.logic->GetPhotoTexture());
    // The flash: one textured plane before the head, an item for each of its three corners.
    EXPECT_EQ(m_world.renderer.GetPlanes().size(), 3u);
}

TEST_F(CameraToolTest, SavingWithoutAProjectWritesAPngNamedAfterTheTimeIntoThePicturesFolder)
{
    Hand& hand = m_hands[1];
    TakePhoto(hand);
    m_world.presenter.Click(2);
    Drain();

    const std::vector<std::string> files = PictureFiles();
    ASSERT_EQ(files.size(), 1u);
    EXPECT_TRUE(std::regex_match(files[0], std::regex(R"(\d{4}-\d\d-\d\d_\d\d-\d\d-\d\d\.png)"))) << files[0];
    EXPECT_EQ(m_world.menuMessages, std::vector<std::string>({SavedMessage()}));
    EXPECT_FALSE(CameraToolLogic::IsPhotoPending());
    EXPECT_TRUE(hand.logic->IsPhotoSettled());
    EXPECT_TRUE(m_world.savedCards.empty());
    // Another program reads the photo back upright, pixel for pixel.
    EXPECT_TRUE(DecodePng(PicturesFolder() / files[0]) == UprightRows(Photo()));

    // The photo is not offered again.
    for (int frame = 0; frame < 3; ++frame)
        hand.logic->Update(kFrame);
    EXPECT_FALSE(m_world.prompt.GetIsShowing());
}

TEST_F(CameraToolTest, APhotoSavedInASecondThatHasOneGetsTheNextFreeSuffix)
{
    const Raster small = Raster::ConstructEmpty(Raster::RGB8, {8, 4, 1});
    const std::string stamp = "2026-01-02_03-04-05";
    boost::filesystem::create_directories(PicturesFolder());
    std::ofstream(PicturesFolder() / "2026-01-02_03-04-05-2.png") << "earlier";
    EXPECT_EQ(WriteNewPhotoPng(small, stamp), stamp + ".png");
    EXPECT_EQ(WriteNewPhotoPng(small, stamp), stamp + "-3.png");
    EXPECT_EQ(WriteNewPhotoPng(small, stamp), stamp + "-4.png");
    std::ifstream earlier((PicturesFolder() / "2026-01-02_03-04-05-2.png").string());
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(earlier), {}), "earlier");
    EXPECT_EQ(DecodePng(PicturesFolder() / (stamp + "-3.png")).size(), 8u * 4u * 3u);
}

TEST_F(CameraToolTest, WithAProjectOpenTheCardStoreGetsTheCardAndThePhoto)
{
    m_world.hasProject = true;
    m_world.loggedIn = true;
    m_world.autoBind = true;
    boost::filesystem::create_directories(PicturesFolder() / "project");
    std::ofstream(PicturesFolder() / "project" / "2026-01-02_03-04-05.png") << "png";

    Hand& hand = m_hands[1];
    TakePhoto(hand);
    EXPECT_EQ(m_world.cardsCreated, 1);
    m_world.presenter.Click(2);
    ASSERT_EQ(m_world.savedCards.size(), 1u);
    EXPECT_EQ(m_world.savedCards[0].first, "project");
    EXPECT_EQ(std::memcmp(m_world.savedCards[0].second.GetData(), Photo().GetData(), Photo().GetDataSize()), 0);
    // Until the store has answered the photo is neither announced nor given up, and
    // the question stays away.
    EXPECT_TRUE(hand.logic->IsSaving());
    EXPECT_TRUE(m_world.menuMessages.empty());
    EXPECT_TRUE(CameraToolLogic::IsPhotoPending());
    hand.logic->Update(kFrame);
    EXPECT_FALSE(m_world.prompt.GetIsShowing());

    Drain();
    EXPECT_EQ(m_world.menuMessages, std::vector<std::string>({SavedMessage()}));
    EXPECT_FALSE(CameraToolLogic::IsPhotoPending());
    EXPECT_TRUE(PictureFiles() == std::vector<std::string>({"project"}));
    Drain();
    ASSERT_EQ(m_world.uploads.size(), 1u);
    EXPECT_EQ(m_world.uploads[0].first, (PicturesFolder() / "project" / "2026-01-02_03-04-05.png").string());
    EXPECT_EQ(m_world.uploads[0].second, "user/project_2026-01-02_03-04-05.png");
}

TEST_F(CameraToolTest, CancelStoresNothingAndFreesTheCamera)
{
    m_world.loggedIn = true;
    m_world.autoBind = true;
    Hand& hand = m_hands[1];
    TakePhoto(hand);
    m_world.presenter.Click(1);
    Drain();
    EXPECT_FALSE(CameraToolLogic::IsPhotoPending());
    EXPECT_TRUE(PictureFiles().empty());
    EXPECT_TRUE(m_world.menuMessages.empty());
    EXPECT_TRUE(m_world.uploads.empty());
    for (int frame = 0; frame < 3; ++frame)
        hand.logic->Update(kFrame);
    EXPECT_FALSE(m_world.prompt.GetIsShowing());
    EXPECT_TRUE(Press(hand));
    EXPECT_TRUE(hand.logic->IsViewfinderOn());
}

TEST_F(CameraToolTest, ShowOnTVHandsTheTVThePhotoSharesItAsPngAndAsksAgain)
{
    Hand& hand = m_hands[1];
    TakePhoto(hand);
    m_world.presenter.Click(0);
    ASSERT_EQ(m_world.tvPictures.size(), 1u);
    EXPECT_EQ(m_world.tvPictures[0].GetData(), Photo().GetData());
    ASSERT_EQ(m_world.sharedImages.size(), 1u);
    EXPECT_EQ(m_world.sharedImages[0].first, "TVImage.png");
    const boost::filesystem::path shared = m_dir / "shared.png";
    std::ofstream(shared.string(), std::ios::binary)
        .write(m_world.sharedImages[0].second.data(), std::streamsize(m_world.sharedImages[0].second.size()));
    EXPECT_TRUE(DecodePng(shared) == UprightRows(Photo()));
    EXPECT_TRUE(CameraToolLogic::IsPhotoPending());

    hand.logic->Update(kFrame);
    EXPECT_TRUE(m_world.prompt.GetIsShowing());
    m_world.presenter.Click(2);
    Drain();
    EXPECT_EQ(PictureFiles().size(), 1u);
    EXPECT_FALSE(CameraToolLogic::IsPhotoPending());
}

TEST_F(CameraToolTest, AFailedSaveIsReportedNeverAnnouncedAndThePhotoCanStillBeCancelled)
{
    struct Case
    {
        const char* name;
        std::function<void()> arrange;
    };
    const std::vector<Case> cases = {
        {"pictures folder cannot be written",
         [this] {
             // A file where the folder belongs: nothing can be created in it.
             boost::filesystem::create_directories(m_dir / "pictures");
             std::ofstream(PicturesFolder().string()) << "in the way";
         }},
        {"card store refuses", [this] {
             m_world.hasProject = true;
             m_world.cardAnswer.clear();
         }},
        {"card store answers that the card was not stored", [this] {
             m_world.hasProject = true;
             m_world.cardStored = false;
         }},
        {"empty last capture", [this] { m_world.lastCapture = Raster(); }},
        {"last capture of another size",
         [this] { m_world.lastCapture = Raster::ConstructEmpty(Raster::RGB8, {640, 360, 1}); }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        m_world.menuMessages.clear();
        m_world.hasProject = false;
        m_world.cardAnswer = "project\\2026-01-02_03-04-05.png";
        m_world.cardStored = true;
        m_world.lastCapture = Photo();
        m_world.loggedIn = true;
        m_world.autoBind = true;
        boost::filesystem::remove_all(m_dir / "pictures");
        c.arrange();

        Hand& hand = m_hands[1];
        TakePhoto(hand);
        ZvTest::LogCapture log;
        m_world.presenter.Click(2);
        Drain();
        EXPECT_EQ(m_world.menuMessages, std::vector<std::string>({"The photo could not be saved 2.000000"}));
        EXPECT_FALSE(AnySavedMessage());
        EXPECT_TRUE(m_world.uploads.empty());
        EXPECT_TRUE(m_world.savedCards.empty());
        EXPECT_TRUE(log.Contains("W: ")) << log.Text();
        EXPECT_TRUE(CameraToolLogic::IsPhotoPending());

        // The question comes back, and Cancel ends it.
        hand.logic->Update(kFrame);
        ASSERT_TRUE(m_world.prompt.GetIsShowing());
        m_world.presenter.Click(1);
        EXPECT_FALSE(CameraToolLogic::IsPhotoPending());
    }
}

TEST_F(CameraToolTest, AnUnusableCaptureIsNeitherUploadedAsTextureNorShownNorShared)
{
    m_world.lastCapture = Raster::ConstructEmpty(Raster::RGBA8, {2560, 1440, 1});
    ZvTest::LogCapture log;
    TakePhoto(m_hands[1]);
    EXPECT_EQ(m_hands[1].logic->GetPhotoTexture(), nullptr);
    EXPECT_EQ(m_world.prompt.GetIcon(), nullptr);
    EXPECT_FALSE(m_hands[1].logic->GetPhoto().Valid());
    // Nothing goes to the TV or to the other users.
    m_world.presenter.Click(0);
    EXPECT_TRUE(m_world.tvPictures.empty());
    EXPECT_TRUE(m_world.sharedImages.empty());
    size_t lines = 0;
    for (size_t at = log.Text().find("The captured photo"); at != std::string::npos;
         at = log.Text().find("The captured photo", at + 1))
        ++lines;
    EXPECT_EQ(lines, 1u);
}

TEST_F(CameraToolTest, OnePhotoWaitsAtATimeAcrossBothHands)
{
    m_hands[0] = MakeHand(false);
    Hand& first = m_hands[1];
    Hand& second = m_hands[0];
    TakePhoto(first);
    ASSERT_TRUE(m_world.prompt.GetIsShowing());

    // While the prompt shows, a press is left to the menu action that clicks it.
    const size_t receivers = m_world.receivers.size();
    EXPECT_FALSE(Press(second));
    EXPECT_FALSE(Release(second));
    EXPECT_FALSE(Press(first));
    EXPECT_TRUE(m_world.hudMessages.empty());
    EXPECT_FALSE(second.logic->IsViewfinderOn());
    EXPECT_FALSE(first.logic->IsViewfinderOn());

    // The grip puts the prompt away; then the other hand is told the camera is busy.
    EXPECT_FALSE(Release(second, IController::Menu));
    EXPECT_TRUE(Release(second, IController::Grip));
    EXPECT_FALSE(m_world.prompt.GetIsShowing());
    EXPECT_FALSE(Release(second, IController::Grip));
    EXPECT_TRUE(Press(second));
    EXPECT_EQ(m_world.hudMessages,
              std::vector<std::string>({std::string(CameraToolLogic::kAlreadyTaken) + " 2000 0.000500"}));
    EXPECT_FALSE(second.logic->IsViewfinderOn());
    EXPECT_FALSE(Release(second));
    second.logic->Update(kFrame);
    EXPECT_EQ(m_world.receivers.size(), receivers);

    // The first hand's next update asks again; Save frees both hands.
    first.logic->Update(kFrame);
    EXPECT_TRUE(m_world.prompt.GetIsShowing());
    m_world.presenter.Click(2);
    Drain();
    EXPECT_TRUE(Press(second));
    EXPECT_TRUE(second.logic->IsViewfinderOn());
}

TEST_F(CameraToolTest, SavingWithoutAskingFlashesForFiveFrameTimesThenSaves)
{
    ConfigManager::SetBoolVariable("cameraToolSkipConfirmation", true);
    Hand& hand = m_hands[1];
    ASSERT_TRUE(Press(hand));
    ASSERT_TRUE(Release(hand));
    hand.logic->Update(kFrame);
    hand.logic->Update(kFrame);

    int flashes = 0;
    for (int frame = 0; frame < 10 && !hand.logic->IsSaving() && PictureFiles().empty(); ++frame)
    {
        const size_t planes = m_world.renderer.GetPlanes().size();
        hand.logic->Update(0.25f);
        if (m_world.renderer.GetPlanes().size() > planes)
            ++flashes;
    }
    // dt, 2 dt, 3 dt and 4 dt lie below five frame times.
    EXPECT_EQ(flashes, 4);
    EXPECT_EQ(m_world.presenter.shown, 0);
    EXPECT_FALSE(m_world.prompt.GetIsShowing());
    Drain();
    EXPECT_EQ(PictureFiles().size(), 1u);
    EXPECT_EQ(m_world.menuMessages, std::vector<std::string>({SavedMessage()}));
    EXPECT_FALSE(CameraToolLogic::IsPhotoPending());

    // The flash: a 16:9 diagonal pair about a point 0.525 before the head.
    const std::vector<GeometryVertex>& vertices = m_world.renderer.GetVertices();
    ASSERT_GE(vertices.size(), 3u);
    const glm::vec3 centre = m_world.head - glm::vec3(0, 0, 1) * 0.525f;
    const glm::vec3 a = 0.25f * glm::vec3(-0.8715758f, -0.4902608f, 0.0f);
    const glm::vec3 b = 0.25f * glm::vec3(0.8715758f, -0.4902608f, 0.0f);
    EXPECT_NEAR(glm::distance(Position(vertices[0]), centre + a), 0.0f, 1e-5f);
    EXPECT_NEAR(glm::distance(Position(vertices[1]), centre + b), 0.0f, 1e-5f);
    EXPECT_NEAR(glm::distance(Position(vertices[2]), centre - b), 0.0f, 1e-5f);
}

TEST_F(CameraToolTest, AFailedSaveWithoutAskingAsksInstead)
{
    ConfigManager::SetBoolVariable("cameraToolSkipConfirmation", true);
    m_world.hasProject = true;
    m_world.cardAnswer.clear();
    Hand& hand = m_hands[1];
    ASSERT_TRUE(Press(hand));
    ASSERT_TRUE(Release(hand));
    for (int frame = 0; frame < 12; ++frame)
        hand.logic->Update(0.25f);
    EXPECT_EQ(m_world.menuMessages, std::vector<std::string>({"The photo could not be saved 2.000000"}));
    EXPECT_TRUE(m_world.prompt.GetIsShowing());
    m_world.presenter.Click(1);
    EXPECT_FALSE(CameraToolLogic::IsPhotoPending());
}

TEST_F(CameraToolTest, ALostReleaseInTheHeadsetTakesThePhotoLikeARelease)
{
    m_world.headset = true;
    Hand& hand = m_hands[1];
    hand.controller->SetButton(IController::Trigger, 2);
    ASSERT_TRUE(Press(hand));
    hand.logic->Update(kFrame);
    EXPECT_TRUE(hand.logic->IsViewfinderOn());
    EXPECT_TRUE(m_world.regionBoxes.empty());

    hand.controller->SetButton(IController::Trigger, 1);
    hand.logic->Update(kFrame);
    EXPECT_FALSE(hand.logic->IsViewfinderOn());
    EXPECT_EQ(hand.controller->vibrations.size(), 1u);
    EXPECT_EQ(m_world.regionBoxes, std::vector<bool>({false}));
    EXPECT_EQ(m_world.receivers.size(), 1u);
    hand.logic->Update(kFrame);
    hand.logic->Update(kFrame);
    EXPECT_TRUE(m_world.prompt.GetIsShowing());
    EXPECT_EQ(m_world.regionBoxes, std::vector<bool>({false, true}));
}

TEST(PhotoUploadKey, TheKeyIsTheSavedPathUnderTheUserAndTheAdministrator)
{
    struct Case
    {
        const char* saved;
        const char* user;
        const char* admin;
        const char* key; // empty: refused
    };
    const std::vector<Case> cases = {
        {"2026-01-02_03-04-05.png", "user", "", "user/2026-01-02_03-04-05.png"},
        {"2026-01-02_03-04-05-2.png", "user", "admin", "admin/user/2026-01-02_03-04-05-2.png"},
        {"project\\2026-01-02_03-04-05.png", "user", "", "user/project_2026-01-02_03-04-05.png"},
        {"project/2026-01-02_03-04-05.png", "user", "admin", "admin/user/project_2026-01-02_03-04-05.png"},
        {"a\\b\\..\\c.png", "user", "", ""},
        {"a\\b\\..", "user", "", ""},
        {"x.png", "..", "", ""},
        {"x.png", "user", ".", ""},
        {"x.png", "", "", ""},
        {"x.png", "user/", "", ""},
        {"", "user", "", ""},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.saved) + " " + c.user + " " + c.admin);
        ZvTest::LogCapture log;
        EXPECT_EQ(PhotoUploadKey(c.saved, c.user, c.admin), c.key);
        EXPECT_EQ(log.Contains("is not uploaded"), std::string(c.key).empty());
    }
}

TEST_F(CameraToolTest, OnlyALoggedInUserWithAStorageAccountOnAnAutomaticallyBoundHeadsetUploads)
{
    m_world.hasProject = true;
    boost::filesystem::create_directories(PicturesFolder() / "project");
    std::ofstream(PicturesFolder() / "project" / "2026-01-02_03-04-05.png") << "png";
    m_world.adminId = "admin";
    struct Case
    {
        bool loggedIn;
        bool autoBind;
        const char* user; // empty: no storage account
    };
    for (const Case& c : {Case{false, false, "user"}, Case{true, false, "user"}, Case{false, true, "user"},
                          Case{true, true, ""}, Case{true, true, "user"}})
    {
        SCOPED_TRACE(std::to_string(c.loggedIn) + std::to_string(c.autoBind) + c.user);
        m_world.uploads.clear();
        m_world.loggedIn = c.loggedIn;
        m_world.autoBind = c.autoBind;
        m_world.userId = c.user;
        ZvTest::LogCapture log;
        TakePhoto(m_hands[1]);
        m_world.presenter.Click(2);
        // The card is stored, then the upload waits for its picture.
        Drain();
        Drain();
        // A skipped upload says nothing.
        EXPECT_FALSE(log.Contains("W: ")) << log.Text();
        if (c.loggedIn && c.autoBind && !std::string(c.user).empty())
        {
            ASSERT_EQ(m_world.uploads.size(), 1u);
            EXPECT_EQ(m_world.uploads[0].second, "admin/user/project_2026-01-02_03-04-05.png");
        }
        else
            EXPECT_TRUE(m_world.uploads.empty());
    }
}

TEST_F(CameraToolTest, TheUploadGivesUpOnAPhotoThatNeverAppears)
{
    m_world.hasProject = true;
    m_world.loggedIn = true;
    m_world.autoBind = true;
    m_hands[1].logic->SetUploadWait(std::chrono::milliseconds(300), std::chrono::milliseconds(20));
    TakePhoto(m_hands[1]);
    ZvTest::LogCapture log;
    const auto start = std::chrono::steady_clock::now();
    m_world.presenter.Click(2);
    Drain();
    Drain();
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(300));
    EXPECT_TRUE(m_world.uploads.empty());
    EXPECT_TRUE(log.Contains("did not appear within 300 ms")) << log.Text();
}

} // namespace
