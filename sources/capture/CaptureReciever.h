#pragma once

#include "foundation/voxels/raster/Raster.h"

#include <glm/vec2.hpp>

#include <cstdint>
#include <string>
#include <utility>

class CaptureManager;

// Whatever takes the frames of a capture: it says which frames it wants, at which
// size, field of view and alpha, and is handed each one. Receivers are shared; the
// capture manager drops its reference when the receiver reports done.
class CaptureReciever
{
public:
    virtual ~CaptureReciever() = default;
    virtual void Update(float dt) = 0;
    virtual void PushFrame(Raster frame) = 0;
    // Blocks of the captured voice.
    virtual void PushAudioBuffer(const char* /*bytes*/, int32_t /*byteCount*/) {}
    virtual bool IsFrameNeeded() = 0;
    virtual bool IsDone() = 0;
    // False for a receiver that takes the finished screen instead of its own render.
    virtual bool IsOffscreen() = 0;
    virtual glm::ivec2 GetSize() = 0;
    virtual bool IsAlphaNeeded() = 0;
    // Seconds; the time of the video frame that comes next.
    virtual float GetNextFrameTime() = 0;
    virtual void SetEndTime(int32_t /*seconds*/) {}
    // Degrees.
    virtual float GetFOV() { return 60.0f; }
    // Around the render of each frame.
    virtual void PreRender(CaptureManager* /*manager*/) {}
    virtual void PostRender(CaptureManager* /*manager*/) {}

    // Told by the managed host's wrapper that the host's receiver threw: the exception
    // is caught where the engine called the receiver, since it must not unwind through
    // the engine's frames. The capture manager then lets the receiver go.
    void ReportHostFailure(const std::string& what)
    {
        if (m_hostFailure.empty())
            m_hostFailure = what.empty() ? std::string("an exception without a message") : what;
    }
    // The failure reported and not yet taken; empty when none.
    std::string TakeHostFailure() { return std::exchange(m_hostFailure, std::string()); }

private:
    std::string m_hostFailure;
};

// The name other parts of the engine know the interface by.
using CaptureReceiver = CaptureReciever;
