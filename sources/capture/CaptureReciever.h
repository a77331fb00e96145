#pragma once

#include "foundation/voxels/raster/Raster.h"

#include <glm/vec2.hpp>

#include <cstdint>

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
};

// The name other parts of the engine know the interface by.
using CaptureReceiver = CaptureReciever;
