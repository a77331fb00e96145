#include "projects/voxelproject/TimePointPlayback.h"

#include "projects/IProjectHost.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
struct FakeTarget : ITimePointTarget
{
    int GetFrameCount() const override { return frames; }
    void SetOctreeFrame(int frame) override { octreeFrames.push_back(frame); }
    int GetCountOfMissingBlock() const override { return missing; }
    int frames = 3;
    int missing = 0;
    std::vector<int> octreeFrames;
};

struct RecordingSharing : IProjectSharing
{
    void UpdateTimepointID(bool, int frame) override { timepoints.push_back(frame); }
    void UpdateFrameHz(bool, uint8_t index) override { rates.push_back(index); }
    std::vector<int> timepoints;
    std::vector<int> rates;
};

struct Host : IProjectHost
{
    IProjectSharing* GetSharing() override { return &sharing; }
    RecordingSharing sharing;
};

// Plays for the given number of steps at 15 frames per second, the blocks arriving at once.
std::vector<int> Play(TimePointPlayback& playback, int steps)
{
    std::vector<int> shown{playback.GetCurrentFrameId()};
    for (int i = 0; i < steps; ++i)
    {
        playback.AdvanceClock(0.1f);
        playback.NoteLoaded();
        playback.MovieStep();
        shown.push_back(playback.GetCurrentFrameId());
    }
    return shown;
}

TEST(TimePointPlayback, LoopingAndPingPong)
{
    struct Case
    {
        bool looping;
        std::vector<int> expected;
    };
    for (const Case& c : {Case{true, {0, 1, 2, 0, 1, 2, 0}}, Case{false, {0, 1, 2, 1, 0, 1, 2}}})
    {
        FakeTarget target;
        TimePointPlayback playback(target, nullptr, false);
        if (!c.looping)
            playback.ToggleLoop();
        playback.LoadFirstFrame();
        playback.SetPlayState(true, false);
        EXPECT_EQ(Play(playback, 6), c.expected) << c.looping;
    }
}

TEST(TimePointPlayback, NoStepUntilTheBlocksArrive)
{
    FakeTarget target;
    TimePointPlayback playback(target, nullptr, false);
    playback.LoadFirstFrame();
    playback.SetPlayState(true, false);
    target.missing = 4;
    EXPECT_EQ(Play(playback, 3), (std::vector<int>{0, 0, 0, 0}));
    EXPECT_TRUE(playback.IsMovieStalling());
    target.missing = 0;
    EXPECT_EQ(Play(playback, 1), (std::vector<int>{0, 1}));
}

TEST(TimePointPlayback, RejectedFramesChangeNothingAndSendNothing)
{
    FakeTarget target;
    Host host;
    TimePointPlayback playback(target, &host, false);
    playback.LoadFrame(1, true);
    for (int index : {1, -1, 3})
        playback.LoadFrame(index, true);
    EXPECT_EQ(playback.GetCurrentFrameId(), 1);
    EXPECT_EQ(target.octreeFrames, std::vector<int>{1});
    EXPECT_EQ(host.sharing.timepoints, std::vector<int>{1});
}

TEST(TimePointPlayback, RateIndexWrapsAndStoredIndexFallsBack)
{
    FakeTarget target;
    TimePointPlayback playback(target, nullptr, false);
    struct Case
    {
        int index;
        int expected;
    };
    for (const Case& c : {Case{-1, 8}, Case{9, 0}, Case{-10, 8}, Case{4, 4}})
    {
        playback.SetFrameHzIndex(c.index, false);
        EXPECT_EQ(playback.GetFrameHzIndex(), c.expected) << c.index;
    }
    for (const Case& c : {Case{9, 5}, Case{-1, 5}, Case{2, 2}})
    {
        playback.SetStoredFrameHzIndex(c.index);
        EXPECT_EQ(playback.GetFrameHzIndex(), c.expected) << c.index;
    }
}

TEST(TimePointPlayback, SingleOrNoFrames)
{
    FakeTarget target;
    target.frames = 1;
    TimePointPlayback playback(target, nullptr, false);
    playback.LoadFirstFrame();
    ZvTest::LogCapture log;
    playback.LoadNextFrame();
    EXPECT_NE(log.Text().find("Can not load next frame! There only one frame."), std::string::npos);
    EXPECT_EQ(playback.GetCurrentFrameId(), 0);

    FakeTarget empty;
    empty.frames = 0;
    TimePointPlayback none(empty, nullptr, false);
    none.LoadNextFrame();
    none.LoadPreviousFrame();
    EXPECT_EQ(none.GetCurrentFrameId(), -1);
    EXPECT_TRUE(empty.octreeFrames.empty());
}
} // namespace
