#pragma once

#include "capture/CaptureReciever.h"

#include <functional>

// Takes exactly one frame and hands it to a callback: photos, previews, thumbnails.
// With the "highResCameraCapture" setting, a frame that is not a thumbnail is
// rendered from the full-resolution data.
class FrameCallbackReceiver : public CaptureReciever
{
public:
    FrameCallbackReceiver(glm::ivec2 size, bool alpha, std::function<void(Raster)> callback);

    void Update(float dt) override;
    // Calls the callback with a copy of the frame (nothing when it is empty), then is done.
    void PushFrame(Raster frame) override;
    void PushAudioBuffer(const char* bytes, int32_t byteCount) override;
    bool IsFrameNeeded() override { return true; }
    bool IsDone() override { return m_done; }
    bool IsOffscreen() override { return true; }
    glm::ivec2 GetSize() override { return m_size; }
    bool IsAlphaNeeded() override { return m_alpha; }
    float GetNextFrameTime() override { return -1.0f; }
    void SetEndTime(int32_t seconds) override;
    float GetFOV() override { return 60.0f; }
    void PreRender(CaptureManager* manager) override;
    void PostRender(CaptureManager* manager) override;

private:
    bool m_done = false;
    glm::ivec2 m_size;
    bool m_alpha;
    std::function<void(Raster)> m_callback;
};
