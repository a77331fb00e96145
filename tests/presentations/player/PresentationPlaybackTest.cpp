#include "PresentationPlayerRig.h"

#include "presentations/PresentationFileWriter.h"
#include "startup/IStateProcessor.h"

#include <gtest/gtest.h>


namespace
{
using namespace PresentationTest;
using namespace std::string_literals;

TEST_F(PlayerTest, NarrationModuleNarrationRunsInOrderAndEndsWithTheResults)
{
    // Made by the engine's writer, as the library creates presentations.
    std::vector<PresentationFile::Narration> narrations = {NarrationItem("Intro"), NarrationItem("Outro")};
    PresentationFileWriter().WriteFile("Tour", "A", "D", 0, {}, {}, {N, L, N}, narrations,
                                       {LearningModule("Quiz")});
    host.fileNames = {"Tour.zvp"};

    ASSERT_TRUE(manager.PlayPresentation("Tour"s));
    EXPECT_EQ(manager.GetState(), PresentationManager::Playing);
    EXPECT_EQ(manager.GetCurrentPresentationNumberOfItems(), 3);
    EXPECT_EQ(played.calls, 1);
    EXPECT_EQ(host.log, (std::vector<std::string>{"narration Intro"}));
    // The narration player gets the stream inside the item's narration file.
    ASSERT_EQ(host.streams.size(), 1u);
    EXPECT_EQ(host.streams[0].GetSize(), 12u);

    // Nothing moves while the narration plays.
    manager.Update(0.016f);
    EXPECT_EQ(host.log.size(), 1u);

    EndCurrentItem();
    EXPECT_EQ(host.log.back(), "module Quiz");
    EXPECT_EQ(manager.GetPresentationIndex(), 1);
    // The module holds the presentation until it no longer runs.
    manager.Update(0.016f);
    manager.Update(0.016f);
    EXPECT_EQ(host.log.back(), "module Quiz");

    EndCurrentItem();
    EXPECT_EQ(host.log.back(), "narration Outro");
    EXPECT_TRUE(ResultFiles().empty());

    EndCurrentItem();
    EXPECT_EQ(manager.GetState(), PresentationManager::Stopped);
    EXPECT_EQ(highlighted.calls, 3);
    EXPECT_EQ(manager.GetCurrentPresentationNumberOfItems(), 0);
    const std::vector<boost::filesystem::path> results = ResultFiles();
    ASSERT_EQ(results.size(), 1u);
    EXPECT_EQ(results[0].filename().string().rfind("Tour_", 0), 0u) << results[0];
    EXPECT_EQ(results[0].extension(), ".csv");
    // A finished presentation does not move on again.
    EndCurrentItem();
    EXPECT_EQ(highlighted.calls, 3);
}

TEST_F(PlayerTest, StartIndexCountsTheItemsBeforeIt)
{
    Install("Anatomy", Ordered("Anatomy", {N, L, N, L}));
    struct Case
    {
        int start;
        std::string started;
        int index;
    };
    for (const Case& c : std::vector<Case>{{2, "narration N1", 2}, {3, "module M1", 3}, {9, "narration N0", 0},
                                           {-1, "narration N0", 0}})
    {
        manager.StopPlaying();
        host.log.clear();
        ASSERT_TRUE(manager.PlayPresentation("Anatomy"s, c.start)) << c.start;
        EXPECT_EQ(host.log, (std::vector<std::string>{c.started})) << c.start;
        EXPECT_EQ(manager.GetPresentationIndex(), c.index) << c.start;
    }
}

TEST_F(PlayerTest, StepsForwardAndBackBetweenItems)
{
    Install("Steps", Ordered("Steps", {N, L, N}));
    ASSERT_TRUE(manager.PlayPresentation("Steps"s));

    // Previous on the first item restarts it.
    host.log.clear();
    manager.PlayPreviousPresentationItem();
    EXPECT_EQ(host.log, (std::vector<std::string>{"stop narration", "stop module", "narration N0"}));

    manager.PlayNextPresentationItem();
    manager.PlayNextPresentationItem();
    EXPECT_EQ(manager.GetPresentationIndex(), 2);
    EXPECT_EQ(host.log.back(), "narration N1");

    // Next on the last item stops it and starts nothing; the next update ends the
    // presentation with its results.
    host.log.clear();
    manager.PlayNextPresentationItem();
    EXPECT_EQ(host.log, (std::vector<std::string>{"stop narration", "stop module"}));
    EXPECT_EQ(manager.GetState(), PresentationManager::Playing);
    manager.Update(0.016f);
    EXPECT_EQ(manager.GetState(), PresentationManager::Stopped);
    EXPECT_EQ(ResultFiles().size(), 1u);
}

TEST_F(PlayerTest, NarrationsOnlyLayoutsPlayTheNarrationsInTurn)
{
    PresentationFile presentation;
    presentation.header.formatVersion = 2;
    presentation.header.title = "Old";
    presentation.narrations = {NarrationItem("A"), NarrationItem("B")};
    Install("Old", presentation);

    // An index that names no narration starts at the first.
    ASSERT_TRUE(manager.PlayPresentation("Old"s, 5));
    EXPECT_EQ(host.log, (std::vector<std::string>{"narration A"}));
    manager.SetPresentationIndex(1);
    EXPECT_EQ(host.log.back(), "narration B");
    EXPECT_EQ(manager.GetPresentationIndex(), 1);
    EndCurrentItem();
    EXPECT_EQ(manager.GetState(), PresentationManager::Stopped);
}

TEST_F(PlayerTest, OrderNamingMoreItemsThanTheListsHoldStopsThere)
{
    PresentationFile presentation = Ordered("Short", {N});
    presentation.presentationOrder = {N, N, L};
    Install("Short", presentation);
    ASSERT_TRUE(manager.PlayPresentation("Short"s));
    EndCurrentItem();
    // No narration 1: nothing is taken from outside the list, and the presentation
    // ends without results.
    EXPECT_EQ(manager.GetState(), PresentationManager::Stopped);
    EXPECT_EQ(host.log, (std::vector<std::string>{"narration N0"}));
    EXPECT_TRUE(ResultFiles().empty());
}

TEST_F(PlayerTest, BuildNumbersDecideWhetherItPlays)
{
    struct Case
    {
        uint32_t minimum;
        int running;
        bool plays;
    };
    for (const Case& c : std::vector<Case>{{0, 42, true}, {42, 42, true}, {50, 42, false}, {50, 0, true}})
    {
        PresentationFile presentation = Ordered("Build", {N});
        presentation.header.minBuildNumber = c.minimum;
        host.fileNames.clear();
        host.warnings.clear();
        Install("Build", presentation);
        host.buildNumber = c.running;
        manager.StopPlaying();
        host.log.clear();
        EXPECT_EQ(manager.PlayPresentation("Build"s), c.plays) << c.minimum << " " << c.running;
        EXPECT_EQ(host.warnings, c.plays ? std::vector<std::string>{} : std::vector<std::string>{"Update Required"});
        EXPECT_EQ(host.log.empty(), !c.plays);
    }
    EXPECT_EQ(host.warningMilliseconds, 3000);
}

TEST_F(PlayerTest, RefusalsAndUnreadableFiles)
{
    Install("Tour", Ordered("Tour", {N}));
    // A name the library does not list: false, and the host still hears of the play.
    EXPECT_FALSE(manager.PlayPresentation("Walk"s));
    EXPECT_EQ(played.calls, 1);

    // A file cut short inside its header is reported with its name and shows the
    // corrupt-file warning.
    const boost::filesystem::path cut = Install("Cut", Ordered("Cut", {N, N}));
    boost::filesystem::resize_file(cut, 20);
    EXPECT_FALSE(manager.PlayPresentation("Cut"s));
    EXPECT_TRUE(capture.Contains("Failed to open presentation \"Cut.zvp\" because its file is corrupt: "))
        << capture.Text();
    EXPECT_EQ(host.warnings, (std::vector<std::string>{"Invalid or Corrupt Presentation File"}));

    // While one plays another is refused.
    ASSERT_TRUE(manager.PlayPresentation("Tour"s));
    EXPECT_FALSE(manager.PlayPresentation("Tour"s));

    // A narration item that does not start ends the presentation.
    manager.StopPlaying();
    host.narrationStarts = false;
    EXPECT_FALSE(manager.PlayPresentation("Tour"s));
    EXPECT_EQ(manager.GetState(), PresentationManager::Stopped);
}

TEST_F(PlayerTest, StopPlayingKeepsThePresentationAndMayMarkAPendingPlay)
{
    Install("Tour", Ordered("Tour", {N, L}));
    // Stopping while stopped changes nothing.
    manager.StopPlaying(true);
    EXPECT_FALSE(manager.GetIsPendingPlay());
    EXPECT_EQ(stopped.calls, 0);

    ASSERT_TRUE(manager.PlayPresentation("Tour"s, 1));
    manager.SetElapsedSeconds(4.0f);
    host.log.clear();
    manager.StopPlaying(true);
    EXPECT_TRUE(manager.GetIsPendingPlay());
    EXPECT_EQ(manager.GetState(), PresentationManager::Stopped);
    EXPECT_EQ(manager.GetPresentationIndex(), 0);
    EXPECT_EQ(stopped.calls, 1);
    // The narration player is left to the caller, the elapsed time stays.
    EXPECT_EQ(host.log, (std::vector<std::string>{"slide -1", "stop module", "reset display"}));
    EXPECT_FLOAT_EQ(manager.GetElapsedSeconds(), 4.0f);
    // The loaded presentation stays, so that an index can start it again.
    EXPECT_EQ(manager.GetCurrentPresentationNumberOfItems(), 2);
    manager.SetPresentationIndex(1);
    EXPECT_EQ(host.log.back(), "module M0");
    // Playing a file clears the pending mark again.
    manager.StopPlaying(true);
    manager.PlayPresentation(boost::filesystem::path("presentation/None.zvp"));
    EXPECT_FALSE(manager.GetIsPendingPlay());
}

TEST_F(PlayerTest, AFileOutsideTheLibraryPlaysItsFirstNarration)
{
    // Found through the resource search folders, as the help menu's topics are.
    Install("Training", Ordered("Training", {L, N}));
    TQ::FileSystem::AddResourcesSearchPath(ProgramData().string());
    const boost::filesystem::path path("presentation/Training.zvp");
    ASSERT_TRUE(manager.PlayPresentation(path));
    EXPECT_EQ(host.log, (std::vector<std::string>{"narration N0"}));
    EXPECT_EQ(manager.GetCurrentPresentationFilePath(), path);
    EXPECT_EQ(played.calls, 1);
    // It goes on from the narration's place in the order: the module before it is
    // not run, and the narration is the last item.
    EndCurrentItem();
    EXPECT_EQ(host.log, (std::vector<std::string>{"narration N0"}));
    EXPECT_EQ(manager.GetState(), PresentationManager::Stopped);

    // A missing file plays nothing but tells the host.
    EXPECT_FALSE(manager.PlayPresentation(boost::filesystem::path("presentation/None.zvp")));
    EXPECT_EQ(played.calls, 2);
    // Without narrations nothing starts.
    Install("Quiz", Ordered("Quiz", {L}));
    EXPECT_FALSE(manager.PlayPresentation(boost::filesystem::path("presentation/Quiz.zvp")));
    EXPECT_EQ(manager.GetState(), PresentationManager::Stopped);
}

TEST_F(PlayerTest, DurationsAndElapsedTime)
{
    PresentationFile presentation = Ordered("Timed", {N, L, N, N});
    presentation.narrations[0].narrationDurationSeconds = 30;
    presentation.narrations[1].narrationDurationSeconds = 45;
    presentation.narrations[2].narrationDurationSeconds = 5;
    Install("Timed", presentation);
    EXPECT_EQ(manager.GetPresentationDuration("Timed"), 80);
    EXPECT_EQ(manager.GetPresentationDuration("Missing"), 0);
    // A name that would leave the library folder reads nothing.
    EXPECT_EQ(manager.GetPresentationDuration("../presentation/Timed"), 0);

    ASSERT_TRUE(manager.PlayPresentation("Timed"s));
    EXPECT_EQ(manager.GetCurrentPlayingPresentationDuration(), 80);
    EXPECT_FLOAT_EQ(manager.GetElapsedPresentationTime("N0"), 0.0f);
    EXPECT_FLOAT_EQ(manager.GetElapsedPresentationTime("N2"), 75.0f);
    EXPECT_FLOAT_EQ(manager.GetElapsedPresentationTime("nothing"), 80.0f);
}

TEST_F(PlayerTest, MissingProjectsAreNamedAndWarnedAbout)
{
    PresentationFile presentation = Ordered("Brains", {N});
    presentation.projects = {{"Mouse", "h1", ""}, {"Rat", "h2", ""}, {"Fly", "h3", ""}};
    Install("Brains", presentation);
    host.libraryProjects = {{"h2", "Rat brain"}};

    EXPECT_EQ(manager.CheckProjects("Brains.zvp"), (std::vector<std::string>{"Mouse", "Fly"}));
    EXPECT_EQ(host.warnings, (std::vector<std::string>{"You are missing projects \nshown in this presentation"}));
    // Not a library entry: nothing is shown.
    host.warnings.clear();
    EXPECT_TRUE(manager.CheckProjects("Other.zvp").empty());
    EXPECT_TRUE(host.warnings.empty());
}

TEST_F(PlayerTest, WillNarrationChangeProjectsLooksAtTheNarrationsOpening)
{
    struct Case
    {
        std::string opened;
        std::string attached;
        std::string openMain;
        std::string openAttached;
        bool changes;
    };
    const std::vector<Case> cases = {
        {"Brain", "Heart", "Brain", "Heart", false},
        {"Brain", "Heart", "Brain", "", true},
        {"Brain", "\n", "Brain", "", false},
        {"Brain", "\n", "Liver", "", true},
    };
    for (const Case& c : cases)
    {
        PresentationFile presentation = Ordered("Look", {N});
        // The opening ends with the first entry at 0.1 s (single precision) or later.
        const Stream stream = Stream()
                                  .Entry(0.0, Records().Name(IStateProcessor::OpenedProject, c.opened))
                                  .Entry(static_cast<double>(0.1f),
                                         Records().Name(IStateProcessor::AttachedProject, c.attached))
                                  .Entry(0.2, Records().Name(IStateProcessor::OpenedProject, "Later"));
        presentation.narrations[0] = NarrationItem("N0", 10, stream);
        host.fileNames.clear();
        Install("Look", presentation);
        manager.StopPlaying();
        ASSERT_TRUE(manager.PlayPresentation("Look"s));
        host.currentProject = c.openMain;
        host.attachedProject = c.openAttached;
        EXPECT_EQ(manager.WillNarrationChangeProjects(), c.changes) << c.opened << "/" << c.openAttached;
    }
    // Past the last narration there is nothing to change to.
    EndCurrentItem();
    EXPECT_FALSE(manager.WillNarrationChangeProjects());
}
} // namespace
