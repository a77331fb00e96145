#include "capture/CaptureHost.h"
#include "capture/CaptureManager.h"
#include "capture/CaptureRenderer.h"
#include "capture/DroneCaptureReceiver.h"
#include "capture/FrameCallbackReceiver.h"

#include "configsettings/ConfigManager.h"
#include "taskmanager/taskmanager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <stdexcept>
#include <sstream>
#include <string>
#include <vector>

namespace
{
using Calls = std::vector<std::string>;

// Renders numbered pictures: the first byte of each is its render's number.
class FakeApplication : public ICaptureRenderer
{
public:
    Raster OffScreenRender(glm::ivec2 size, bool alpha, float fieldOfView) override
    {
        std::ostringstream call;
        call << "mono " << size.x << "x" << size.y << (alpha ? " alpha" : "") << " fov " << fieldOfView;
        return Numbered(call.str(), size);
    }
    Raster OffScreenRenderStereoVR(glm::ivec2 size, bool) override { return Numbered("stereo", size); }
    Raster GrabScreen(glm::ivec2 size, bool) override { return Numbered("grab", size); }

    Calls calls;

private:
    Raster Numbered(const std::string& call, glm::ivec2 size)
    {
        calls.push_back(call);
        Raster r = Raster::ConstructEmpty(Raster::RGB8, glm::ivec3(size, 1));
        r.GetData()[0] = uint8_t(calls.size());
        return r;
    }
};

// The application's side, with answers a test sets and the calls it records.
class FakeHost : public ICaptureHost
{
public:
    bool GetIsKeyFrameCapturing() const override { return capturing; }
    void SetIsKeyFrameCapturing(bool on) override
    {
        capturing = on;
        calls.push_back(on ? "capturing on" : "capturing off");
    }
    bool GetShouldStartKeyFrameCapture() const override { return shouldStart; }
    void SetShouldStartKeyFrameCapture(bool on) override { shouldStart = on; }
    void SetKeyFrameMenusDirty(bool a, bool b) override
    {
        calls.push_back(std::string("menus dirty ") + (a ? "1" : "0") + (b ? "1" : "0"));
    }
    void SetKeyFrameCaptureTime(int32_t milliseconds, bool apply) override
    {
        calls.push_back("time " + std::to_string(milliseconds) + (apply ? " applied" : ""));
    }
    int GetNarrationPlaybackState() const override { return narrationState; }
    double GetNarrationElapsedSeconds() const override { return narrationElapsed; }
    bool GetHasAppliedViewerPosition() const override { return viewerPlaced; }
    void AdvanceNarration(float dt) override
    {
        std::ostringstream call;
        call << "narration " << dt;
        calls.push_back(call.str());
    }
    int GetPresentationPlaybackState() const override { return presentationState; }
    float GetPresentationElapsedSeconds() const override { return presentationElapsed; }
    bool HasProgressBar() const override { return progressBar; }
    void CloseProgressBar() override { calls.push_back("close progress bar"); }
    void UpdateDisplayContent() override { calls.push_back("display content"); }
    bool GetIsDroneEnabled() const override { return drone != nullptr; }
    std::shared_ptr<CaptureReciever> GetDroneCaptureReceiver() override { return drone; }
    void ShowCaptureMessage(const std::string& text, float seconds) override
    {
        std::ostringstream call;
        call << "message " << text << " " << seconds;
        calls.push_back(call.str());
    }
    glm::mat4 GetFirstUserHeadTransform() const override { return head; }
    void SetForceHighResData(bool on) override { calls.push_back(on ? "high res on" : "high res off"); }

    bool capturing = false;
    bool shouldStart = false;
    int narrationState = 0;
    double narrationElapsed = 0.0;
    bool viewerPlaced = true;
    int presentationState = 0;
    float presentationElapsed = 0.0f;
    bool progressBar = false;
    std::shared_ptr<DroneCaptureReceiver> drone;
    glm::mat4 head{1.0f};
    Calls calls;
};

// A receiver whose answers the test sets; it keeps what it is handed.
class FakeReceiver : public CaptureReciever
{
public:
    void Update(float dt) override { updates.push_back(dt); }
    void PushFrame(Raster frame) override { frames.push_back(frame); }
    void PushAudioBuffer(const char* bytes, int32_t count) override { audio.append(bytes, size_t(count)); }
    bool IsFrameNeeded() override { return frameNeeded; }
    bool IsDone() override { return done; }
    bool IsOffscreen() override { return offscreen; }
    glm::ivec2 GetSize() override { return {6, 4}; }
    bool IsAlphaNeeded() override { return false; }
    float GetNextFrameTime() override { return nextFrameTime; }
    float GetFOV() override { return 75.0f; }

    bool frameNeeded = true;
    bool done = false;
    bool offscreen = true;
    float nextFrameTime = 2.5f;
    std::vector<Raster> frames;
    std::vector<float> updates;
    std::string audio;
};

class CaptureManagerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ConfigManager::SetStringVariable("videoCaptureMode", "Normal");
        ConfigManager::SetBoolVariable("highResCameraCapture", false);
    }
    void TearDown() override { TaskManager::GetInstance().RunMainThreadJobs(); }

    FakeApplication m_app;
    FakeHost m_host;
    CaptureManager m_manager{&m_host};
    std::shared_ptr<FakeReceiver> m_receiver = std::make_shared<FakeReceiver>();
};

TEST_F(CaptureManagerTest, StereoOnlyForTheTwoExactModesWhileKeyFramesAreCaptured)
{
    struct Case
    {
        const char* mode;
        bool capturing;
        const char* render;
    };
    const Case cases[] = {
        {"Stereo for PC", true, "stereo"},
        {"Stereo for Phone", true, "stereo"},
        {"Stereo for Phone", false, "mono 6x4 fov 75"},
        {"Stereo", true, "mono 6x4 fov 75"},
        {"stereo for pc", true, "mono 6x4 fov 75"},
        {"Normal", true, "mono 6x4 fov 75"},
    };
    m_manager.SetReciever(m_receiver);
    for (const Case& c : cases)
    {
        ConfigManager::SetStringVariable("videoCaptureMode", c.mode);
        m_host.capturing = c.capturing;
        m_app.calls.clear();
        m_receiver->frames.clear();
        m_manager.DoOffScreenRender(&m_app);
        EXPECT_EQ(m_app.calls, Calls{c.render}) << c.mode << " capturing " << c.capturing;
        ASSERT_EQ(m_receiver->frames.size(), 1u) << c.mode;
        EXPECT_EQ(m_receiver->frames[0].GetSize(), glm::ivec3(6, 4, 1));
    }
}

TEST_F(CaptureManagerTest, TheReceiverAndTheLastRasterHoldSeparatePictures)
{
    m_manager.SetReciever(m_receiver);
    EXPECT_FALSE(m_manager.GetLastRaster().Valid());
    m_manager.DoOffScreenRender(&m_app);
    ASSERT_EQ(m_receiver->frames.size(), 1u);
    m_receiver->frames[0].GetData()[0] = 99;
    EXPECT_EQ(m_manager.GetLastRaster().GetData()[0], 1);

    // An on-screen receiver takes the finished screen, and only that.
    m_receiver->offscreen = false;
    m_manager.DoOffScreenRender(&m_app);
    m_manager.OnScreenRenderDone(&m_app);
    EXPECT_EQ(m_app.calls, (Calls{"mono 6x4 fov 75", "grab"}));
    EXPECT_EQ(m_manager.GetLastRaster().GetData()[0], 2);
    EXPECT_EQ(m_receiver->frames.size(), 2u);
}

TEST_F(CaptureManagerTest, AStartRequestTakesEffectOneFrameLater)
{
    m_manager.SetReciever(m_receiver);
    m_host.shouldStart = true;
    m_manager.DoOffScreenRender(&m_app);
    EXPECT_TRUE(m_host.capturing);
    EXPECT_FALSE(m_host.shouldStart);
    EXPECT_TRUE(m_app.calls.empty());
    EXPECT_TRUE(m_receiver->frames.empty());
    m_manager.DoOffScreenRender(&m_app);
    EXPECT_EQ(m_app.calls.size(), 1u);

    // A receiver that wants no frame yet keeps the capture mode on and gets nothing.
    m_host.capturing = false;
    m_receiver->frameNeeded = false;
    m_manager.DoOffScreenRender(&m_app);
    EXPECT_TRUE(m_host.capturing);
    EXPECT_EQ(m_app.calls.size(), 1u);
}

TEST_F(CaptureManagerTest, FramesOfANarrationWhoseViewerIsNotPlacedAreEmpty)
{
    m_manager.SetReciever(m_receiver);
    m_manager.DoOffScreenRender(&m_app);
    m_host.capturing = true;
    struct Case
    {
        const char* name;
        int narration;
        int presentation;
        bool headKnown;
        bool viewerPlaced;
        bool picture;
    };
    const Case cases[] = {
        {"narration, no head", 2, 0, false, true, false},
        {"presentation, viewer not placed", 0, 1, true, false, false},
        {"narration, placed", 2, 0, true, true, true},
        {"paused narration, no head", 3, 0, false, true, true},
    };
    for (const Case& c : cases)
    {
        m_host.narrationState = c.narration;
        m_host.presentationState = c.presentation;
        // Only the translation column tells whether the head is known.
        m_host.head = c.headKnown ? glm::mat4(1.0f) : glm::mat4(glm::mat3(1.0f));
        m_host.head[3] = c.headKnown ? glm::vec4(0.0f, 0.0f, 0.0f, 1.0f) : glm::vec4(0.0f);
        m_host.viewerPlaced = c.viewerPlaced;
        const Raster before = m_manager.GetLastRaster();
        m_receiver->frames.clear();
        m_manager.DoOffScreenRender(&m_app);
        ASSERT_EQ(m_receiver->frames.size(), 1u) << c.name;
        EXPECT_EQ(m_receiver->frames[0].Valid(), c.picture) << c.name;
        if (c.picture)
            EXPECT_EQ(m_manager.GetLastRaster().GetData()[0], uint8_t(m_app.calls.size())) << c.name;
        else
            EXPECT_EQ(m_manager.GetLastRaster().GetData(), before.GetData()) << c.name;
    }
}

TEST_F(CaptureManagerTest, ADoneReceiverEndsTheCapture)
{
    struct Case
    {
        const char* name;
        bool capturing;
        bool narration;
        bool drone;
        Calls calls;
        Calls later;
    };
    const Case cases[] = {
        {"photo", false, false, false, {"close progress bar"}, {}},
        {"video",
         true,
         false,
         false,
         {"close progress bar", "capturing off", "display content", "menus dirty 11", "time 0"},
         {"message Video export complete 1"}},
        {"narration video with the drone camera on",
         true,
         true,
         true,
         {"close progress bar", "capturing off", "display content"},
         {"message Video export complete 1"}},
    };
    for (const Case& c : cases)
    {
        auto receiver = std::make_shared<FakeReceiver>();
        receiver->done = true;
        const std::weak_ptr<FakeReceiver> watch = receiver;
        m_manager.SetReciever(receiver);
        receiver.reset();
        m_host = FakeHost();
        m_host.capturing = c.capturing;
        m_host.narrationState = c.narration ? 2 : 0;
        m_host.progressBar = true;
        if (c.drone)
            m_host.drone = std::make_shared<DroneCaptureReceiver>(glm::ivec2(32, 18));

        m_manager.Update(0.1f);
        EXPECT_EQ(m_host.calls, c.calls) << c.name;
        EXPECT_TRUE(watch.expired()) << c.name;
        EXPECT_EQ(m_manager.GetCaptureReceiver(), std::shared_ptr<CaptureReciever>(m_host.drone)) << c.name;
        EXPECT_EQ(m_manager.HasCaptureReceiver(), c.drone) << c.name;
        // The notice waits for the next drain of the main-thread jobs.
        m_host.calls.clear();
        TaskManager::GetInstance().RunMainThreadJobs();
        EXPECT_EQ(m_host.calls, c.later) << c.name;
    }
}

TEST_F(CaptureManagerTest, AVideoCaptureDrivesTheClockOfWhatPlays)
{
    m_manager.SetReciever(m_receiver);
    m_host.capturing = true;
    m_host.narrationElapsed = 1.0;
    m_host.presentationElapsed = 0.5f;
    struct Case
    {
        int narration;
        int presentation;
        const char* call;
    };
    const Case cases[] = {{2, 1, "narration 1"}, {2, 0, "narration 1.5"}, {0, 0, "time 2500 applied"}};
    for (const Case& c : cases)
    {
        m_host.narrationState = c.narration;
        m_host.presentationState = c.presentation;
        m_host.calls.clear();
        m_manager.Update(0.25f);
        EXPECT_EQ(m_host.calls, Calls{c.call});
    }
    EXPECT_EQ(m_receiver->updates, (std::vector<float>{0.25f, 0.25f, 0.25f}));

    // Without a key-frame capture, or while no frame is wanted, the clock is left alone.
    m_host.calls.clear();
    m_host.capturing = false;
    m_manager.Update(0.25f);
    m_host.capturing = true;
    m_receiver->frameNeeded = false;
    m_manager.Update(0.25f);
    EXPECT_TRUE(m_host.calls.empty());
    EXPECT_EQ(m_receiver->updates.size(), 5u);
}

TEST_F(CaptureManagerTest, AudioGoesToTheReceiverWhenThereIsOne)
{
    m_manager.PushAudioBuffer("ab", 2);
    m_manager.Update(0.1f);
    m_manager.DoOffScreenRender(&m_app);
    m_manager.OnScreenRenderDone(&m_app);
    EXPECT_TRUE(m_app.calls.empty());
    m_manager.SetReciever(m_receiver);
    m_manager.PushAudioBuffer("cd", 2);
    EXPECT_EQ(m_receiver->audio, "cd");
}

TEST_F(CaptureManagerTest, APhotoTakesOneFrameAndTheHighResolutionPassOnlyWhenAsked)
{
    struct Case
    {
        bool highRes;
        bool thumbnail;
        Calls calls;
    };
    const Case cases[] = {
        {true, false, {"high res on", "high res off"}},
        {true, true, {}},
        {false, false, {}},
    };
    for (const Case& c : cases)
    {
        ConfigManager::SetBoolVariable("highResCameraCapture", c.highRes);
        m_manager.SetIsThumbnailCapture(c.thumbnail);
        m_host.calls.clear();
        std::vector<Raster> photos;
        m_manager.SetReciever(std::make_shared<FrameCallbackReceiver>(glm::ivec2(8, 6), true,
                                                                      [&photos](Raster r) { photos.push_back(r); }));
        m_manager.DoOffScreenRender(&m_app);
        EXPECT_EQ(m_host.calls, c.calls) << c.highRes << c.thumbnail;
        ASSERT_EQ(photos.size(), 1u);
        EXPECT_EQ(photos[0].GetSize(), glm::ivec3(8, 6, 1));
        EXPECT_TRUE(m_manager.GetCaptureReceiver()->IsDone());
        m_manager.Update(0.1f);
        EXPECT_FALSE(m_manager.HasCaptureReceiver());
    }
    EXPECT_EQ(m_app.calls.back(), "mono 8x6 alpha fov 60");
}

TEST_F(CaptureManagerTest, AReceiverWithoutCallbackDropsItsFrameAndIsDone)
{
    m_manager.SetReciever(std::make_shared<FrameCallbackReceiver>(glm::ivec2(8, 6), false, nullptr));
    EXPECT_NO_THROW(m_manager.DoOffScreenRender(&m_app));
    EXPECT_TRUE(m_manager.GetCaptureReceiver()->IsDone());
}

} // namespace

namespace
{
// Throws from the call the test names, as a host's receiver may.
class ThrowingReceiver : public FakeReceiver
{
public:
    explicit ThrowingReceiver(std::string where) : m_where(std::move(where)) {}
    void PushFrame(Raster frame) override
    {
        Throw("PushFrame");
        FakeReceiver::PushFrame(frame);
    }
    void Update(float dt) override
    {
        Throw("Update");
        FakeReceiver::Update(dt);
    }
    bool IsDone() override
    {
        Throw("IsDone");
        return FakeReceiver::IsDone();
    }
    void PushAudioBuffer(const char* bytes, int32_t count) override
    {
        Throw("PushAudioBuffer");
        FakeReceiver::PushAudioBuffer(bytes, count);
    }

private:
    void Throw(const char* where)
    {
        if (m_where == where)
            throw std::runtime_error(std::string("failed in ") + where);
    }
    std::string m_where;
};
} // namespace

// A receiver that throws is let go as if it were done, and the next one works.
TEST_F(CaptureManagerTest, AReceiverThatThrowsIsReleasedAndTheFrameGoesOn)
{
    for (const char* where : {"PushFrame", "Update", "IsDone", "PushAudioBuffer"})
    {
        SCOPED_TRACE(where);
        m_host = FakeHost();
        m_host.progressBar = true;
        auto failing = std::make_shared<ThrowingReceiver>(where);
        const std::weak_ptr<ThrowingReceiver> watch = failing;
        m_manager.SetReciever(failing);
        failing.reset();
        EXPECT_NO_THROW({
            m_manager.PushAudioBuffer("ab", 2);
            m_manager.DoOffScreenRender(&m_app);
            m_manager.Update(0.1f);
            m_manager.Update(0.1f);
        });
        EXPECT_TRUE(watch.expired());
        EXPECT_FALSE(m_manager.HasCaptureReceiver());
        EXPECT_EQ(std::count(m_host.calls.begin(), m_host.calls.end(), "close progress bar"), 1);

        const auto next = std::make_shared<FakeReceiver>();
        m_manager.SetReciever(next);
        m_manager.DoOffScreenRender(&m_app);
        EXPECT_EQ(next->frames.size(), 1u);
        m_manager.SetReciever(nullptr);
    }
}
