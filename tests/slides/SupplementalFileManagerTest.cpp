#include "datalibraries/SupplementalFixture.h"
#include "slides/SlideFiles.h"
#include "support/LogCapture.h"
#include "support/RecordingSlidesHost.h"

#include "datalibraries/CardManager.h"
#include "datalibraries/CardRestoreHost.h"
#include "datalibraries/SupplementalLibrary.h"
#include "datalibraries/VolumeLibrary.h"
#include "menustates/MenuStateMachine.h"
#include "support/FakeMenuHost.h"
#include "slides/SlidePicture.h"
#include "slides/SupplementalFileManager.h"
#include "taskmanager/taskmanager.h"
#include "tqframework/tqfilesystem/MemoryFile.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <thread>

namespace
{
constexpr int kConnected = 2;
constexpr int kRecording = 3;

// The active slide folder holds three pictures told apart by their width.
class SupplementalFileManagerTest : public ZvTest::SupplementalFolderTest
{
protected:
    void SetUp() override
    {
        SupplementalFolderTest::SetUp();
        m_host.library = &m_library;
    }
    void TearDown() override
    {
        RunPool();
        m_manager.reset();
        SupplementalFolderTest::TearDown();
    }

    void PlaceThreeSlides()
    {
        ZvTest::WriteSlidePng(OnDisk("supplemental/a.png"), 30, 20);
        ZvTest::WriteSlidePng(OnDisk("supplemental/b.png"), 60, 20);
        ZvTest::WriteSlidePng(OnDisk("supplemental/c.png"), 90, 20);
    }
    SupplementalFileManager& Build()
    {
        m_library.ReloadLibrary();
        m_manager = std::make_unique<SupplementalFileManager>(m_host);
        m_host.manager = m_manager.get();
        return *m_manager;
    }
    // The pool's work and then the frame's drain of completions.
    static void RunPool()
    {
        TaskManager::GetInstance().WaitUntilIdle();
        TaskManager::GetInstance().RunMainThreadJobs();
    }
    int LastShownWidth() const { return m_host.shown.empty() ? 0 : m_host.shown.back().GetSize().x; }

    ZvTest::RecordingSlidesHost m_host;
    SupplementalLibrary m_library;
    std::unique_ptr<SupplementalFileManager> m_manager;
};

TEST_F(SupplementalFileManagerTest, SlideIndexSelectsWrapsAndClears)
{
    PlaceThreeSlides();
    SupplementalFileManager& manager = Build();
    EXPECT_EQ(manager.GetSlideIndex(), 3) << "no slide is current at first";
    const std::vector<boost::filesystem::path> active = m_library.GetActiveFilesList();
    ASSERT_EQ(active.size(), 3u);
    const std::map<std::string, int> frameWidth{{"a.png", 30}, {"b.png", 60}, {"c.png", 90}};

    struct Case
    {
        int index;
        int current;
        bool shows;
    };
    for (const Case& c : {Case{1, 1, true}, Case{3, 3, false}, Case{4, 0, true}, Case{-1, 3, false}})
    {
        SCOPED_TRACE(c.index);
        const size_t before = m_host.shown.size();
        m_host.stateCalls.clear();
        manager.SetSlideIndex(c.index);
        EXPECT_EQ(manager.GetSlideIndex(), c.current);
        if (c.shows)
        {
            const std::string name = active[size_t(c.current)].filename().string();
            ASSERT_EQ(m_host.shown.size(), before + 1);
            EXPECT_EQ(LastShownWidth(), frameWidth.at(name));
            EXPECT_EQ(manager.GetDisplayImageName(), name);
            EXPECT_EQ(m_host.required.back(), name);
        }
        else
        {
            EXPECT_EQ(m_host.shown.size(), before);
            EXPECT_EQ(m_host.stateCalls, std::vector<int>{0});
            EXPECT_EQ(manager.GetDisplayImageName(), "");
        }
    }
}

TEST_F(SupplementalFileManagerTest, AnEmptyFolderGivesIndexZeroAndClears)
{
    SupplementalFileManager& manager = Build();
    for (int index : {-5, 0, 1, 7})
    {
        m_host.stateCalls.clear();
        manager.SetSlideIndex(index);
        EXPECT_EQ(manager.GetSlideIndex(), 0) << index;
        EXPECT_EQ(m_host.stateCalls, std::vector<int>{0}) << index;
    }
    EXPECT_TRUE(m_host.shown.empty());
}

TEST_F(SupplementalFileManagerTest, PicturesAreMirroredAndLetterboxedToThreeByTwo)
{
    ZvTest::WriteSlidePng(OnDisk("supplemental/wide.png"), 1920, 1080);
    ZvTest::WriteSlidePng(OnDisk("supplemental/square.png"), 1000, 1000);
    SupplementalFileManager& manager = Build();

    struct Case
    {
        std::string path;
        glm::ivec3 frame;
        glm::ivec2 offset;
        glm::ivec2 picture;
    };
    for (const Case& c : {Case{"supplemental/wide.png", {1920, 1280, 1}, {0, 100}, {1920, 1080}},
                          Case{"supplemental/square.png", {1500, 1000, 1}, {250, 0}, {1000, 1000}}})
    {
        SCOPED_TRACE(c.path);
        manager.SetDisplayImage(c.path);
        ASSERT_FALSE(m_host.shown.empty());
        const Raster& framed = m_host.shown.back();
        EXPECT_TRUE(m_host.kept);
        ASSERT_EQ(framed.GetSize(), c.frame);
        ASSERT_EQ(framed.GetDataType(), Raster::RGB8);
        const auto sample = [&](int x, int y) { return framed.GetScanLinePtr(y, 0, true)[3 * x + 1]; };
        // Margins zero on both sides, the picture inside.
        if (c.offset.y > 0)
        {
            EXPECT_EQ(sample(5, c.offset.y - 1), 0);
            EXPECT_EQ(sample(5, c.offset.y + c.picture.y), 0);
        }
        if (c.offset.x > 0)
        {
            EXPECT_EQ(sample(c.offset.x - 1, 5), 0);
            EXPECT_EQ(sample(c.offset.x + c.picture.x, 5), 0);
        }
        EXPECT_EQ(sample(c.offset.x + 5, c.offset.y), 200);
        EXPECT_EQ(sample(c.offset.x + 5, c.offset.y + c.picture.y - 1), 200);
        // The file's top-left pixel is the framed picture's last row: bottom row first.
        const uint8_t* top = framed.GetScanLinePtr(c.offset.y + c.picture.y - 1, 0, true) + 3 * c.offset.x;
        EXPECT_EQ(top[0], 255);
        EXPECT_EQ(top[1], 0);
    }
}

TEST_F(SupplementalFileManagerTest, BadSlidesShowNothingAndSayWhy)
{
    ZvTest::WriteSlidePng(OnDisk("supplemental/good.png"), 30, 20);
    WriteText(OnDisk("supplemental/broken.png"), "not a picture");
    ZvTest::WriteSlidePng(m_dir / "outside.png", 30, 20);
    SupplementalFileManager& manager = Build();
    manager.SetDisplayImage("supplemental/good.png");
    ASSERT_EQ(m_host.shown.size(), 1u);

    struct Case
    {
        std::string path;
        std::string logged;
    };
    for (const Case& c : {Case{"supplemental/missing.png", ""},
                          Case{"supplemental/broken.png", "does not decode"},
                          Case{"supplemental/../../../outside.png", "outside"},
                          Case{(m_dir / "outside.png").string(), "outside"}})
    {
        SCOPED_TRACE(c.path);
        ZvTest::LogCapture log;
        m_host.stateCalls.clear();
        manager.SetDisplayImage(c.path);
        EXPECT_EQ(m_host.shown.size(), 1u) << "the TV keeps the slide it shows";
        EXPECT_TRUE(m_host.stateCalls.empty());
        if (!c.logged.empty())
        {
            EXPECT_TRUE(log.Contains(c.logged)) << log.Text();
        }
    }

    // Connected, a path outside the library is never read and sent.
    m_host.multiplayerState = kConnected;
    manager.SetDisplayImage("supplemental/../../../outside.png");
    RunPool();
    EXPECT_TRUE(m_host.sent.empty());
}

TEST_F(SupplementalFileManagerTest, ADamagedCardClearsTheTVWithOneLogLine)
{
    ZvTest::WriteSlidePng(m_dir / "full.png", 300, 200);
    const std::string png = ZvTest::SlideFileBytes(m_dir / "full.png");
    ZvTest::WriteSlideCard(OnDisk("supplemental/Heart.zvc"), png, png);
    ZvTest::WriteSlidePng(OnDisk("supplemental/a.png"), 30, 20);
    SupplementalFileManager& manager = Build();

    manager.SetDisplayImage("supplemental/Heart.zvc");
    ASSERT_EQ(m_host.shown.size(), 1u);
    EXPECT_EQ(m_host.shown.back().GetSize(), glm::ivec3(300, 200, 1));
    EXPECT_EQ(manager.GetDisplayImageName(), "Heart.zvc");
    EXPECT_EQ(ZvTest::SlideFileBytes(ProgramData() / SupplementalFileManager::kCardPictureFile), png);

    const std::string whole = ZvTest::SlideFileBytes(OnDisk("supplemental/Heart.zvc"));
    WriteText(OnDisk("supplemental/Heart.zvc"), whole.substr(0, whole.size() / 2));
    ZvTest::LogCapture log;
    m_host.stateCalls.clear();
    manager.SetDisplayImage("supplemental/Heart.zvc");
    EXPECT_EQ(m_host.stateCalls, std::vector<int>{0});
    EXPECT_EQ(manager.GetDisplayImageName(), "");
    EXPECT_EQ(m_host.shown.size(), 1u);
    const std::string text = log.Text();
    size_t lines = 0;
    for (size_t at = text.find("Heart.zvc"); at != std::string::npos; at = text.find("Heart.zvc", at + 1))
        ++lines;
    EXPECT_EQ(lines, 1u) << text;

    // The next frame runs, and the next slide shows.
    manager.Update();
    manager.SetDisplayImage("supplemental/a.png");
    EXPECT_EQ(m_host.shown.size(), 2u);
}

TEST_F(SupplementalFileManagerTest, ConnectedSlidesAreSentAndShownWhenTheSharedNameChanges)
{
    PlaceThreeSlides();
    SupplementalFileManager& manager = Build();
    m_host.multiplayerState = kConnected;

    manager.SetDisplayImage("supplemental/b.png");
    EXPECT_TRUE(m_host.shown.empty()) << "nothing shows before the session names it";
    RunPool();
    ASSERT_EQ(m_host.sent.size(), 1u);
    EXPECT_EQ(m_host.sent[0].name, "b.png");
    EXPECT_EQ(m_host.sent[0].bytes, ZvTest::SlideFileBytes(OnDisk("supplemental/b.png")));
    EXPECT_EQ(m_host.sent[0].thread, std::this_thread::get_id()) << "the client is called on the frame thread";
    EXPECT_EQ(manager.GetDisplayImageName(), "");

    manager.Update();
    EXPECT_TRUE(m_host.shown.empty());
    // The session's copy: the bytes as they arrived, under the name.
    m_host.sharedName = "b.png";
    m_host.sharedImage = TQ::FileHandle(std::make_shared<TQ::MemoryFile>(m_host.sent[0].bytes.data(),
                                                                         m_host.sent[0].bytes.size()),
                                        {});
    manager.Update();
    ASSERT_EQ(m_host.shown.size(), 1u);
    EXPECT_EQ(LastShownWidth(), 60);
    EXPECT_EQ(manager.GetDisplayImageName(), "b.png");
    manager.Update();
    EXPECT_EQ(m_host.shown.size(), 1u) << "the same name does not reload";

    // Following stops and starts again: a name equal to the one on show is not reloaded.
    m_host.multiplayerState = 0;
    manager.Update();
    m_host.multiplayerState = kConnected;
    manager.Update();
    EXPECT_EQ(m_host.shown.size(), 1u);

    // An emptied shared name clears the TV and tells the session.
    m_host.sharedName.clear();
    manager.Update();
    EXPECT_EQ(m_host.displayState, 0);
    ASSERT_EQ(m_host.sent.size(), 2u);
    EXPECT_EQ(m_host.sent[1].name, "");
}

TEST_F(SupplementalFileManagerTest, APeersNameThatDoesNotDecodeChangesNothing)
{
    PlaceThreeSlides();
    SupplementalFileManager& manager = Build();
    manager.SetDisplayImage("supplemental/a.png");
    m_host.multiplayerState = kConnected;
    ZvTest::LogCapture log;
    for (const std::string& name : {std::string("nowhere.png"), std::string("../../etc/passwd.png")})
    {
        const std::string junk = "junk bytes of " + name;
        m_host.sharedName = name;
        m_host.sharedImage = TQ::FileHandle(std::make_shared<TQ::MemoryFile>(junk.data(), junk.size()), {});
        manager.Update();
        EXPECT_EQ(m_host.shown.size(), 1u) << name;
        EXPECT_EQ(m_host.displayState, 1) << name;
    }
    EXPECT_TRUE(log.Contains("does not decode")) << log.Text();
}

TEST_F(SupplementalFileManagerTest, ACardSlideIsSentAsA640By360Picture)
{
    ZvTest::WriteSlidePng(m_dir / "full.png", 300, 100);
    const std::string png = ZvTest::SlideFileBytes(m_dir / "full.png");
    ZvTest::WriteSlideCard(OnDisk("supplemental/Heart.zvc"), png, png);
    SupplementalFileManager& manager = Build();
    m_host.multiplayerState = kConnected;

    manager.SetDisplayImage("supplemental/Heart.zvc");
    RunPool();
    ASSERT_EQ(m_host.sent.size(), 1u);
    EXPECT_EQ(m_host.sent[0].name, "Heart.zvc");
    EXPECT_EQ(m_host.sent[0].thread, std::this_thread::get_id());
    const ZvTest::DecodedPicture sent = ZvTest::DecodeSlide(m_host.sent[0].bytes);
    EXPECT_EQ(sent.width, 640);
    EXPECT_EQ(sent.height, 360);
    // Upright again after the mirror and the encoder's flip: the red pixel stays on top.
    ASSERT_EQ(sent.rows.size(), 360u);
    EXPECT_EQ(sent.rows[0][0], 255);
    EXPECT_TRUE(m_host.shown.empty());
    EXPECT_FALSE(boost::filesystem::exists(ProgramData() / SupplementalFileManager::kCardPictureFile))
        << "the worker keeps to a file of its own";
}

TEST_F(SupplementalFileManagerTest, RecordingShowsLocallyAndRecordsTheName)
{
    PlaceThreeSlides();
    SupplementalFileManager& manager = Build();
    m_host.multiplayerState = kRecording;
    manager.SetDisplayImage("supplemental/c.png");
    ASSERT_EQ(m_host.shown.size(), 1u);
    ASSERT_EQ(m_host.sent.size(), 1u);
    EXPECT_EQ(m_host.sent[0].name, "c.png");
    EXPECT_EQ(m_host.sent[0].bytes, "") << "a recording carries the name alone";
    manager.SetDisplayImage("");
    ASSERT_EQ(m_host.sent.size(), 2u);
    EXPECT_EQ(m_host.sent[1].name, "");
}

TEST_F(SupplementalFileManagerTest, PlaybackShowsTheRecordedAndTheCarriedPictures)
{
    PlaceThreeSlides();
    SupplementalFileManager& manager = Build();
    m_host.narrationState = 2;
    m_host.sharedName = "supplemental/a.png";
    manager.Update();
    ASSERT_EQ(m_host.shown.size(), 1u);
    EXPECT_EQ(LastShownWidth(), 30);

    // A presentation's own bytes win over the library's file of the same name, and
    // a carried card shows its picture.
    ZvTest::WriteSlidePng(m_dir / "carried.png", 150, 20);
    ZvTest::WriteSlidePng(m_dir / "card.png", 10, 50);
    ZvTest::WriteSlideCard(m_dir / "Carried.zvc", ZvTest::SlideFileBytes(m_dir / "card.png"), "");
    const auto carry = [](const std::string& name, const std::string& bytes) {
        PresentationFile::SupplementaryFile file;
        file.name = name;
        file.file = TQ::FileHandle(std::make_shared<TQ::MemoryFile>(bytes.data(), bytes.size()), {});
        return file;
    };
    m_host.presentationState = 1;
    m_host.presentation.files = {carry("b.png", ZvTest::SlideFileBytes(m_dir / "carried.png")),
                                 carry("Carried.zvc", ZvTest::SlideFileBytes(m_dir / "Carried.zvc"))};
    m_host.sharedName = "b.png";
    manager.Update();
    ASSERT_EQ(m_host.shown.size(), 2u);
    EXPECT_EQ(LastShownWidth(), 150);
    m_host.sharedName = "Carried.zvc";
    manager.Update();
    ASSERT_EQ(m_host.shown.size(), 3u);
    EXPECT_EQ(m_host.shown.back().GetSize(), glm::ivec3(75, 50, 1));
}

TEST_F(SupplementalFileManagerTest, AFolderChangeResetsTheIndexAndDirtiesTheSlideStrip)
{
    PlaceThreeSlides();
    ZvTest::WriteSlidePng(OnDisk("supplemental/talk/one.png"), 30, 20);
    SupplementalFileManager& manager = Build();
    manager.SetSlideIndex(1);
    const size_t shown = m_host.shown.size();
    m_library.SetIsActiveDirectoryDirty(false);

    m_library.SetActiveFilesList("talk");
    ASSERT_TRUE(m_library.GetIsActiveDirectoryDirty());
    manager.Update();
    EXPECT_EQ(manager.GetSlideIndex(), 1);
    EXPECT_EQ(static_cast<size_t>(manager.GetSlideIndex()), m_library.GetActiveFilesList().size());
    EXPECT_FALSE(m_library.GetIsActiveDirectoryDirty());
    EXPECT_EQ(m_host.dirtyMarks, 1);
    EXPECT_EQ(m_host.shown.size(), shown);
    EXPECT_TRUE(m_host.stateCalls.empty()) << "the TV is not cleared";
    manager.Update();
    EXPECT_EQ(m_host.dirtyMarks, 1);
}

// The application around a card restore, as far as a launch shows: which projects
// the restore announces to the session, and when.
class LaunchApplication : public ZvTest::FakeMenuHost, public ICardRestoreHost
{
public:
    void UpdateOpenedProject(const std::string& name) override { announced.push_back("opened " + name); }
    void UpdateAttachedProject(const std::string& name) override { announced.push_back("attached " + name); }
    IRestoredProject* GetCurrentProject() override { return nullptr; }
    IRestoredProject* CreateAttachedProject() override { return nullptr; }
    glm::mat4 GetWorldMatrix() const override { return glm::mat4(1.0f); }
    float GetWorldRotation() const override { return 0.0f; }
    void SetWorldRotation(float) override {}
    glm::vec3 GetHeadPosition() const override { return glm::vec3(0.0f); }
    glm::vec3 GetWorldPosition() const override { return glm::vec3(0.0f); }
    void SetWorldPosition(const glm::vec3&) override {}
    void StartWorldTransition(const glm::vec3&) override {}
    void SetCameraDirection(const glm::vec3&) override {}

    std::vector<std::string> announced;
};

TEST_F(SupplementalFileManagerTest, LaunchingACardRestoresItThroughTheCardStore)
{
    ZvTest::WriteSlidePng(m_dir / "full.png", 30, 20);
    const std::string png = ZvTest::SlideFileBytes(m_dir / "full.png");
    ZvTest::WriteSlideCard(OnDisk("supplemental/Paired.zvc"), png, png, "brain", "atlas");
    ZvTest::WriteSlideCard(OnDisk("supplemental/Single.zvc"), png, png, "brain");
    const std::string whole = ZvTest::SlideFileBytes(OnDisk("supplemental/Single.zvc"));
    WriteText(OnDisk("supplemental/Broken.zvc"), whole.substr(0, whole.size() / 3));
    LaunchApplication application;
    MenuStateMachine menus(application, application);
    VolumeLibrary volumes;
    CardManager cards;
    cards.SetRestoreContext(&application, &volumes, &menus);
    m_host.cards = &cards;
    SupplementalFileManager& manager = Build();

    // With an attached project: the named restore, queued for the frame.
    manager.LaunchZVC("supplemental/Paired.zvc");
    EXPECT_TRUE(application.announced.empty());
    EXPECT_FALSE(cards.GetIsRestoringSharedCard().first);
    TaskManager::GetInstance().RunMainThreadJobs();
    EXPECT_EQ(application.announced, (std::vector<std::string>{"opened brain", "attached atlas"}));

    // Without: the flagged restore, shared, which announces the card's projects first.
    application.announced.clear();
    manager.LaunchZVC("supplemental/Single.zvc");
    EXPECT_EQ(application.announced, (std::vector<std::string>{"opened brain", "attached \n"}));
    EXPECT_TRUE(cards.GetIsRestoringSharedCard().first);
    TaskManager::GetInstance().RunMainThreadJobs();

    // A damaged card restores nothing.
    application.announced.clear();
    ZvTest::LogCapture log;
    manager.LaunchZVC("supplemental/Broken.zvc");
    TaskManager::GetInstance().RunMainThreadJobs();
    EXPECT_TRUE(application.announced.empty());
    EXPECT_TRUE(log.Contains("damaged")) << log.Text();
    menus.ClearStates();
}

TEST(SlidePictureTest, FramesAreThreeByTwoWithTheMarginsShared)
{
    struct Case
    {
        glm::ivec3 picture;
        glm::ivec3 frame;
    };
    for (const Case& c : {Case{{1920, 1080, 1}, {1920, 1280, 1}}, Case{{1000, 1000, 1}, {1500, 1000, 1}},
                          Case{{3, 2, 1}, {3, 2, 1}}, Case{{301, 100, 1}, {301, 200, 1}},
                          Case{{1, 480, 1}, {720, 480, 1}}})
    {
        SCOPED_TRACE(c.picture.x);
        Raster picture = Raster::ConstructEmpty(Raster::R8, c.picture);
        std::fill(picture.GetData(), picture.GetData() + picture.GetDataSize(), uint8_t(9));
        const Raster framed = SlidePicture::FrameThreeByTwo(picture);
        EXPECT_EQ(framed.GetSize(), c.frame);
    }
    EXPECT_FALSE(SlidePicture::FrameThreeByTwo(Raster()).Valid());
}
} // namespace
