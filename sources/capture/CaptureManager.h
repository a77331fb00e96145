#pragma once

#include "foundation/voxels/raster/Raster.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <utility>

class CaptureReciever;
class ICaptureHost;
class ICaptureRenderer;

// Every picture and video frame that is captured goes through here: the manager
// holds at most one receiver, renders the frames it asks for (or grabs the finished
// screen), keeps the last one, drives the clock of a video capture and ends the
// capture when the receiver is done. Frame thread, unless noted.
class CaptureManager
{
public:
    // The host is not owned; it outlives the manager.
    explicit CaptureManager(ICaptureHost* host);
    ~CaptureManager();
    CaptureManager(const CaptureManager&) = delete;
    CaptureManager& operator=(const CaptureManager&) = delete;

    // Replaces the receiver (null ends the capture).
    void SetReciever(std::shared_ptr<CaptureReciever> receiver);
    std::shared_ptr<CaptureReciever> GetCaptureReceiver() const { return m_receiver; }
    // Whether a receiver is installed; any thread may ask.
    bool HasCaptureReceiver() const { return m_hasReceiver.load(); }
    Raster GetLastRaster() const { return m_lastRaster; }
    bool GetIsThumbnailCapture() const { return m_isThumbnailCapture; }
    void SetIsThumbnailCapture(bool thumbnail) { m_isThumbnailCapture = thumbnail; }
    std::pair<bool, bool> GetAreMenusDirty() const { return m_areMenusDirty; }
    void SetAreMenusDirty(std::pair<bool, bool> dirty) { m_areMenusDirty = dirty; }
    // Whether the scene is drawn for the capture camera: a key-frame capture runs or
    // the studio camera is on.
    bool IsCameraCapture() const;
    ICaptureHost* GetHost() const { return m_host; }

    void PushAudioBuffer(const char* bytes, int32_t byteCount);
    // Before the visible frame is drawn: renders the receiver's frame off the screen.
    void DoOffScreenRender(ICaptureRenderer* app);
    // After it has been drawn: grabs it for a receiver that takes the screen.
    void OnScreenRenderDone(ICaptureRenderer* app);
    void Update(float dt);
    void NotifyVideoExportComplete();

private:
    // Hands the receiver its copy and keeps the frame as the last one.
    void Deliver(Raster frame);
    void RenderOffScreen(ICaptureRenderer& renderer);
    void AdvanceClocks(float dt, bool capturing, bool narrationPlaying, bool presentationPlaying);
    // Runs a call into the receiver; false when it threw (the receiver is then
    // released at the next update, as if it were done).
    template <class Call>
    bool Guarded(Call call);
    void ReceiverFailed(const char* what);

    std::shared_ptr<CaptureReciever> m_receiver;
    ICaptureHost* m_host;
    Raster m_lastRaster;
    bool m_isThumbnailCapture = false;
    std::pair<bool, bool> m_areMenusDirty{false, false};
    std::atomic<bool> m_hasReceiver{false};
    bool m_receiverFailed = false;
    // Jobs queued for a later frame see it expire when the manager is gone.
    std::shared_ptr<char> m_lifetime = std::make_shared<char>(0);
};
