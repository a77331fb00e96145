#include "inworld/ScreenSaver.h"

#include "configsettings/ConfigManager.h"
#include "inworld/DisplayViews.h"
#include "support/FrameLoopThread.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace
{
struct ExhibitViews : IDisplayViews
{
    void SetViewVisible(int view, bool visible) override { changes.emplace_back(view, visible); }
    std::vector<std::pair<int, bool>> changes;
};

struct CountingTools : IDefaultToolSelector
{
    void SelectDefaultTools() override { ++selections; }
    int selections = 0;
};

// A scripted headset, a volume library and a project that opens as soon as it is
// asked for; every request is logged.
struct FakeScreenSaverHost : IScreenSaverHost
{
    bool IsHeadsetWorn() const override { return worn; }
    glm::vec3 GetHeadPosition() const override { return head; }
    bool ShouldUseVirtualDisplay() const override { return headsetInUse; }
    void ResetCameraTransformation() override { log.push_back("reset camera"); }
    void SetPlayIntroSequence(bool play) override { log.push_back(play ? "intro on" : "intro off"); }
    void SetDroneEnabled(bool on) override { log.push_back(on ? "drone on" : "drone off"); }
    bool HasProject() const override { return !project.empty(); }
    std::string GetProjectName() const override { return project; }
    void ResetProjectPosition() override { log.push_back("home " + project); }
    void SetFoveated(bool on) override { log.push_back(on ? "foveated on" : "foveated off"); }
    std::vector<ExhibitEntry> GetLibraryEntries() const override { return library; }
    bool IsAProjectFile(const std::string& path) const override { return path.size() > 4 && path.substr(path.size() - 4) == ".zvg"; }
    void OpenProject(const std::string& name) override
    {
        log.push_back("open " + name);
        opened.push_back(name);
        pending = name;
    }

    bool worn = false;
    bool headsetInUse = true;
    glm::vec3 head = glm::vec3(0.1f, 0.2f, 1.6f);
    std::string project;
    // The card's task opens it before the next frame.
    std::string pending;
    std::vector<ExhibitEntry> library;
    std::vector<std::string> log;
    std::vector<std::string> opened;
};

constexpr float kSaverFrame = 0.25f;

class ScreenSaverTest : public ::testing::Test
{
protected:
    void SetUp() override { ConfigManager::SetStringVariable(ScreenSaver::kKeywordsVariable, ""); }
    void TearDown() override { ConfigManager::SetStringVariable(ScreenSaver::kKeywordsVariable, ""); }

    // Frames of a quarter second, a step that adds up exactly.
    void Run(float seconds)
    {
        for (int i = 0, n = int(seconds * 4.0f + 0.5f); i < n; ++i)
        {
            if (!m_host.pending.empty())
                m_host.project = std::exchange(m_host.pending, std::string());
            m_saver.Update(kSaverFrame);
        }
    }
    // Still until asleep.
    void FallAsleep()
    {
        Run(16.0f);
        ASSERT_TRUE(m_saver.GetIsScreenSaverOn());
        m_host.log.clear();
    }

    ExhibitViews m_views;
    FakeScreenSaverHost m_host;
    ScreenSaver m_saver{m_views, m_host};
};

TEST_F(ScreenSaverTest, SwitchingExhibitModeOnSelectsDefaultToolsAndHidesViewsEveryTime)
{
    auto tools = std::make_shared<CountingTools>();
    m_saver.SetToolchain(tools);
    EXPECT_FALSE(m_saver.GetIsExhibitMode());
    EXPECT_FALSE(m_saver.GetIsScreenSaverOn());

    m_saver.SetIsExhibitMode(true);
    m_saver.SetIsExhibitMode(true);
    EXPECT_TRUE(m_saver.GetIsExhibitMode());
    EXPECT_EQ(tools->selections, 2);
    EXPECT_EQ(m_views.changes, (std::vector<std::pair<int, bool>>{{1, false}, {4, false}, {1, false}, {4, false}}));

    m_saver.SetIsExhibitMode(false);
    EXPECT_FALSE(m_saver.GetIsExhibitMode());
    EXPECT_EQ(tools->selections, 2);
    EXPECT_EQ(m_views.changes.size(), 4u);
}

TEST_F(ScreenSaverTest, ExhibitModeSwitchedOnBeforeTheToolsExistStillHidesTheViews)
{
    m_saver.SetIsExhibitMode(true);
    EXPECT_TRUE(m_saver.GetIsExhibitMode());
    EXPECT_EQ(m_views.changes, (std::vector<std::pair<int, bool>>{{1, false}, {4, false}}));
}

// The display's views and the hands' tools as the application's frame owns them:
// each notes the threads that change it.
struct ThreadNotingViews : IDisplayViews
{
    void SetViewVisible(int view, bool visible) override
    {
        std::lock_guard<std::mutex> lock(mutex);
        changes.emplace_back(view, visible);
        threads.insert(std::this_thread::get_id());
    }
    std::mutex mutex;
    std::vector<std::pair<int, bool>> changes;
    std::set<std::thread::id> threads;
};

struct ThreadNotingTools : IDefaultToolSelector
{
    void SelectDefaultTools() override
    {
        std::lock_guard<std::mutex> lock(mutex);
        ++selections;
        threads.insert(std::this_thread::get_id());
    }
    std::mutex mutex;
    int selections = 0;
    std::set<std::thread::id> threads;
};

// The host switches exhibit mode from its own thread while the frames run on another,
// as in the driver's asynchronous modes: the flag answers at once, and the tools and
// views change on the frame's thread only, once for each switch on.
TEST(ScreenSaverHostThread, TheHostsSwitchReachesTheToolsAndViewsThroughTheFrame)
{
    ThreadNotingViews views;
    FakeScreenSaverHost host;
    ScreenSaver saver(views, host);
    auto tools = std::make_shared<ThreadNotingTools>();
    saver.SetToolchain(tools);
    std::thread::id frameThread;
    {
        ZvTest::FrameLoopThread frames([&saver] {
            saver.RunDeferredWork();
            if (saver.GetIsExhibitMode())
                saver.Update(0.016f);
        });
        frameThread = frames.GetId();
        saver.SetIsExhibitMode(true);
        EXPECT_TRUE(saver.GetIsExhibitMode());
        saver.SetIsExhibitMode(false);
        EXPECT_FALSE(saver.GetIsExhibitMode());
        saver.SetIsExhibitMode(true);
        EXPECT_TRUE(saver.GetIsExhibitMode());
        for (int i = 0; i < 50; ++i)
            EXPECT_FALSE(saver.GetIsScreenSaverOn());
        frames.WaitFrames(2);
    }
    EXPECT_EQ(tools->selections, 2);
    EXPECT_EQ(tools->threads, std::set<std::thread::id>{frameThread});
    EXPECT_EQ(views.changes, (std::vector<std::pair<int, bool>>{{1, false}, {4, false}, {1, false}, {4, false}}));
    EXPECT_EQ(views.threads, std::set<std::thread::id>{frameThread});
}

TEST_F(ScreenSaverTest, FifteenStillSecondsWithinFiveMillimetresStartIt)
{
    m_host.project = "brain";
    Run(kSaverFrame); // takes the first resting point
    Run(10.0f);
    // A tremor inside the sphere keeps counting.
    m_host.head.x += 0.004f;
    Run(4.75f);
    EXPECT_FALSE(m_saver.GetIsScreenSaverOn());
    EXPECT_TRUE(m_host.log.empty());
    Run(kSaverFrame);
    ASSERT_TRUE(m_saver.GetIsScreenSaverOn());
    EXPECT_EQ(m_host.log, (std::vector<std::string>{"drone off", "home brain", "intro on", "foveated off"}));
}

TEST_F(ScreenSaverTest, AMoveBeyondTheRestingSphereStartsTheCountAgain)
{
    Run(kSaverFrame);
    Run(14.0f);
    m_host.head.z += 0.006f;
    Run(14.0f);
    EXPECT_FALSE(m_saver.GetIsScreenSaverOn());
    Run(1.25f);
    EXPECT_TRUE(m_saver.GetIsScreenSaverOn());
}

TEST_F(ScreenSaverTest, WithoutAHeadsetInUseItNeverStarts)
{
    m_host.headsetInUse = false;
    Run(120.0f);
    EXPECT_FALSE(m_saver.GetIsScreenSaverOn());
    EXPECT_TRUE(m_host.log.empty());
}

TEST_F(ScreenSaverTest, OnlyAMoveOfMoreThanFiveCentimetresWakesIt)
{
    m_host.project = "brain";
    FallAsleep();
    m_host.head.y += 0.04f;
    Run(1.0f);
    EXPECT_TRUE(m_saver.GetIsScreenSaverOn());
    m_host.head.y += 0.02f;
    Run(kSaverFrame);
    EXPECT_FALSE(m_saver.GetIsScreenSaverOn());
    EXPECT_EQ(m_host.log, (std::vector<std::string>{"intro off", "foveated on"}));
    // Awake it rests at the new place and needs the whole wait again.
    Run(14.0f);
    EXPECT_FALSE(m_saver.GetIsScreenSaverOn());
}

TEST_F(ScreenSaverTest, PuttingTheHeadsetOnResetsTheCameraOnce)
{
    m_host.headsetInUse = false;
    Run(kSaverFrame);
    m_host.worn = true;
    Run(1.0f);
    m_host.worn = false;
    Run(1.0f);
    m_host.worn = true;
    Run(kSaverFrame);
    EXPECT_EQ(m_host.log, (std::vector<std::string>{"reset camera", "reset camera"}));
}

TEST_F(ScreenSaverTest, BadFrameTimesCountAsNoTime)
{
    Run(kSaverFrame);
    for (float dt : {-20.0f, std::nanf(""), -std::numeric_limits<float>::infinity()})
        m_saver.Update(dt);
    EXPECT_FALSE(m_saver.GetIsScreenSaverOn());
    Run(14.75f);
    EXPECT_FALSE(m_saver.GetIsScreenSaverOn());
    Run(kSaverFrame);
    EXPECT_TRUE(m_saver.GetIsScreenSaverOn());
}

TEST_F(ScreenSaverTest, AnExhibitRunCyclesThroughTheMatchingProjectsUntilTheHeadMoves)
{
    ConfigManager::SetStringVariable(ScreenSaver::kKeywordsVariable, "brain, heart");
    m_host.library = {
        {"cortex", "/data/cortex.zvg", "a brain scan"},
        {"lungs", "/data/lungs.zvg", "chest"},
        {"aorta", "/data/aorta.zvg", "heart and vessels"},
        {"Heart", "/data/Heart.zvg", "Heart only"},
        {"cells", "/data/cells.zvg", "brain cells"},
    };
    // Nothing open: the first exhibit opens as soon as it falls asleep.
    Run(15.25f);
    ASSERT_TRUE(m_saver.GetIsScreenSaverOn());
    Run(kSaverFrame);
    EXPECT_EQ(m_host.opened, (std::vector<std::string>{"cortex"}));

    Run(37.75f);
    EXPECT_EQ(m_host.opened.size(), 1u);
    Run(kSaverFrame);
    Run(38.0f);
    Run(38.0f);
    Run(38.0f);
    EXPECT_EQ(m_host.opened, (std::vector<std::string>{"cortex", "aorta", "cells", "cortex", "aorta"}));
    // Each change takes the old project home and plays the intro.
    m_host.log.clear();
    Run(38.0f);
    EXPECT_EQ(m_host.log, (std::vector<std::string>{"open cells", "home aorta", "intro on"}));

    m_host.head.x += 0.1f;
    Run(kSaverFrame);
    EXPECT_FALSE(m_saver.GetIsScreenSaverOn());
    Run(30.0f);
    EXPECT_EQ(m_host.opened.size(), 6u);
}

TEST_F(ScreenSaverTest, TheNextExhibitIsTheNextMatchingProjectFileAfterTheCurrentOne)
{
    const std::vector<ExhibitEntry> library = {
        {"a", "/p/a.zvg", "brain"}, {"b", "/p/b.zvg", "liver"}, {"c", "/p/c.tif", "brain"},
        {"d", "/p/d.zvg", "Heart"}, {"e", "/p/e.zvg", "brain, heart"},
    };
    struct Case
    {
        const char* name;
        std::string keywords;
        std::string current;
        std::vector<ExhibitEntry> library;
        std::string opened; // "" nothing
    };
    const std::vector<Case> cases = {
        {"an empty setting matches every entry", "", "a", library, "b"},
        {"nothing open starts at the first entry", "brain", "", library, "a"},
        {"not a project file is passed over", "brain", "a", library, "e"},
        {"the walk wraps round", "brain", "e", library, "a"},
        {"case counts", "Heart", "a", library, "d"},
        {"keywords are trimmed", " liver ,  nothing", "a", library, "b"},
        {"the current project as the only match", "liver", "b", library, ""},
        {"no match with nothing open", "kidney", "", library, ""},
        {"no match with a project open", "kidney", "a", library, ""},
        {"a current project the library does not hold", "brain", "elsewhere", library, ""},
        {"matches that name no project file", "brain", "b", {{"b", "/p/b.zvg", ""}, {"c", "/p/c.tif", "brain"}}, ""},
        {"an empty library", "", "", {}, ""},
        {"entries without a path", "", "", {{"x", "", ""}, {"y", "", ""}}, ""},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ConfigManager::SetStringVariable(ScreenSaver::kKeywordsVariable, c.keywords);
        m_host.library = c.library;
        m_host.project = c.current;
        m_host.opened.clear();
        m_host.log.clear();
        m_saver.PlayNextExhibit();
        if (c.opened.empty())
            EXPECT_TRUE(m_host.log.empty());
        else
            EXPECT_EQ(m_host.opened, std::vector<std::string>{c.opened});
    }
}

TEST_F(ScreenSaverTest, KeywordsSplitAtEveryCommaAndAreTrimmed)
{
    using Words = std::vector<std::string>;
    EXPECT_EQ(ScreenSaver::SplitKeywords(""), Words{""});
    EXPECT_EQ(ScreenSaver::SplitKeywords("brain, heart"), (Words{"brain", "heart"}));
    EXPECT_EQ(ScreenSaver::SplitKeywords(" a ,,\tb\n"), (Words{"a", "", "b"}));
    EXPECT_EQ(ScreenSaver::SplitKeywords("x,"), (Words{"x", ""}));
}
} // namespace
