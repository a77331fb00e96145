#pragma once

#include "capture/CaptureReciever.h"

// Installed while the studio camera is on: it asks for an off-screen frame every
// frame and drops it; the camera's screen shows the capture manager's last frame.
class DroneCaptureReceiver : public CaptureReciever
{
public:
    explicit DroneCaptureReceiver(glm::ivec2 size) : m_size(size) {}

    void Update(float) override {}
    // The frame is dropped: the camera's screen shows the capture manager's copy.
    void PushFrame(Raster) override {}
    void PushAudioBuffer(const char*, int32_t) override {}
    bool IsFrameNeeded() override { return true; }
    bool IsDone() override { return m_done; }
    bool IsOffscreen() override { return true; }
    glm::ivec2 GetSize() override { return m_size; }
    bool IsAlphaNeeded() override { return false; }
    float GetNextFrameTime() override { return -1.0f; }
    void SetEndTime(int32_t) override {}
    float GetFOV() override { return 75.0f; }
    void PreRender(CaptureManager*) override {}
    void PostRender(CaptureManager*) override {}

    virtual void SetSize(glm::ivec2 size) { m_size = size; }
    virtual void ClearDone() { m_done = false; }
    virtual void MarkDone() { m_done = true; }

private:
    glm::ivec2 m_size;
    bool m_done = false;
};
