#include "PresentationPlayerRig.h"

#include "configsettings/ConfigManager.h"
#include "datalibraries/PresentationLibrary.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <iterator>

namespace
{
using namespace PresentationTest;
using namespace std::string_literals;

std::string ReadResults(const boost::filesystem::path& path)
{
    std::ifstream in(path.string(), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

LearningModule ScoredModule()
{
    LearningModule module("Quiz");
    module.AddExercise({1, 1, std::make_shared<ScoredExercise>("Find the cortex", true, 65.4f)});
    module.AddExercise({1, 1, std::make_shared<ScoredExercise>("Count, then name, the lobes", true, 3599.5f)});
    module.AddExercise({1, 1, std::make_shared<ScoredExercise>("Say \"hello\"", false, 0.2f)});
    return module;
}

TEST_F(PlayerTest, TheResultsFileHasARowPerExercise)
{
    Install("Tour", Ordered("Tour", {L}));
    host.currentModule = ScoredModule();
    host.loggedIn = true;
    host.autoBind = true;
    host.adminId = "admin3";
    ASSERT_TRUE(manager.PlayPresentation("Tour"s));
    EndCurrentItem();

    const std::vector<boost::filesystem::path> results = ResultFiles();
    ASSERT_EQ(results.size(), 1u);
    EXPECT_EQ(ReadResults(results[0]),
              "Explanation,Completed,Time (hrs:mins:secs),Chosen Answer,Correct Answer,Points Earned,Possible Points"
              "\nFind the cortex,Yes,00:01:05,B,C,2,2"
              // A field with a comma or a quote is quoted, so that the columns stay.
              "\n\"Count, then name, the lobes\",Yes,01:00:00,B,C,2,2"
              "\n\"Say \"\"hello\"\"\",No,00:00:00,B,C,0,2");
    ASSERT_EQ(host.uploads.size(), 1u);
    EXPECT_EQ(host.uploads[0].first, results[0].string());
    EXPECT_EQ(host.uploads[0].second, "admin3/user7/" + results[0].filename().string());
}

TEST_F(PlayerTest, ResultsAreUploadedOnlyWithAUserAndAutomaticBinding)
{
    struct Case
    {
        bool loggedIn;
        bool autoBind;
        std::string keyStart;
    };
    for (const Case& c : std::vector<Case>{{true, true, "user7/Tour_"}, {true, false, ""}, {false, true, ""}})
    {
        host.fileNames.clear();
        host.uploads.clear();
        Install("Tour", Ordered("Tour", {N}));
        host.loggedIn = c.loggedIn;
        host.autoBind = c.autoBind;
        ASSERT_TRUE(manager.PlayPresentation("Tour"s));
        EndCurrentItem();
        ASSERT_EQ(host.uploads.size(), c.keyStart.empty() ? 0u : 1u);
        if (!c.keyStart.empty())
        {
            EXPECT_EQ(host.uploads[0].second.rfind(c.keyStart, 0), 0u) << host.uploads[0].second;
        }
    }
}

TEST_F(PlayerTest, AFileTitleCannotPlaceTheResultsElsewhere)
{
    Install("Escape", Ordered("../../escape", {N}));
    ASSERT_TRUE(manager.PlayPresentation("Escape"s));
    EndCurrentItem();
    const std::vector<boost::filesystem::path> results = ResultFiles();
    ASSERT_EQ(results.size(), 1u);
    EXPECT_EQ(results[0].parent_path(), Documents());
}

TEST_F(PlayerTest, RecordVideoTakesAFreeNameAndTheFrameSizeOfTheMode)
{
    boost::filesystem::create_directories(Videos());
    std::ofstream((Videos() / "Tour.mp4").string()) << "x";
    std::ofstream((Videos() / "Tour2.mp4").string()) << "x";
    Install("Tour", Ordered("Tour", {N}));
    ASSERT_TRUE(manager.PlayPresentation("Tour"s));

    struct Case
    {
        std::string mode;
        std::pair<int, int> size;
    };
    ConfigManager::SetIntVariable("videoCaptureResolution", 1080);
    for (const Case& c : std::vector<Case>{{"Stereo for PC", {1080, 1080}}, {"Stereo for Phone", {1080, 1080}},
                                           {"Mono", {1920, 1080}}})
    {
        ConfigManager::SetStringVariable("videoCaptureMode", c.mode);
        host.log.clear();
        manager.RecordVideo("");
        EXPECT_EQ(host.log, (std::vector<std::string>{"stop key frames"}));
        EXPECT_EQ(host.videoBase, (Videos() / "Tour3").string());
        EXPECT_EQ(host.videoSize, c.size) << c.mode;
    }
    // A given name is used in place of the title, as one file-name component.
    manager.RecordVideo("../Walk");
    EXPECT_EQ(boost::filesystem::path(host.videoBase).parent_path(), Videos());

    // The capture ends with the presentation.
    host.capturing = true;
    host.log.clear();
    EndCurrentItem();
    EXPECT_EQ(host.log, (std::vector<std::string>{"end video", "display image ''"}));
}

TEST_F(PlayerTest, EveryEarlyStopEndsTheRunningVideo)
{
    Install("Tour", Ordered("Tour", {N, N, N}));
    // A later build's item type, which this one does not know.
    PresentationFile odd = Ordered("Odd", {N, N});
    odd.presentationOrder[1] = static_cast<PresentationFile::PresentationItemType>(7);
    Install("Odd", odd);
    struct Case
    {
        const char* how;
        std::string presentation;
        std::function<void()> stop;
    };
    const std::vector<Case> cases = {
        {"the user's stop", "Tour", [&] { manager.StopPlaying(); }},
        {"a pending play's stop", "Tour", [&] { manager.StopPlaying(true); }},
        {"a second item that does not start", "Tour", [&] {
             host.narrationStarts = false;
             EndCurrentItem();
         }},
        {"an unknown second item", "Odd", [&] { EndCurrentItem(); }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.how);
        host.narrationStarts = true;
        ASSERT_TRUE(manager.PlayPresentation(c.presentation));
        host.capturing = true;
        host.log.clear();
        c.stop();
        EXPECT_EQ(manager.GetState(), PresentationManager::Stopped);
        EXPECT_EQ(std::count(host.log.begin(), host.log.end(), "end video"), 1) << testing::PrintToString(host.log);
        EXPECT_FALSE(host.capturing);
        manager.StopPlaying();
    }

    // Without a video running nothing is ended.
    host.narrationStarts = true;
    ASSERT_TRUE(manager.PlayPresentation("Tour"s));
    host.log.clear();
    manager.StopPlaying();
    EXPECT_EQ(std::count(host.log.begin(), host.log.end(), "end video"), 0);
}

TEST_F(PlayerTest, AScrambledPresentationPlaysOnlyWithTheKey)
{
    Install("Secret", Ordered("Secret", {N, N}));
    // Scrambled by the library, as the host asks it to.
    PresentationLibrary library;
    library.ReloadLibrary();
    library.SetEncryptionKey("k3y");
    ASSERT_TRUE(library.EncryptPresentationFile("Secret.zvp"));

    host.key = "k3y";
    ASSERT_TRUE(manager.PlayPresentation("Secret"s));
    EXPECT_EQ(host.log, (std::vector<std::string>{"narration N0"}));
    EXPECT_EQ(manager.GetCurrentPresentationNumberOfItems(), 2);

    manager.StopPlaying();
    host.key.clear();
    EXPECT_FALSE(manager.PlayPresentation("Secret"s));
    EXPECT_TRUE(capture.Contains("Cannot open encrypted presentation Secret without key.")) << capture.Text();
    EXPECT_EQ(host.warnings, (std::vector<std::string>{"Invalid or Corrupt Presentation File"}));
}
} // namespace
