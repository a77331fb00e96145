#pragma once

#include <atomic>
#include <cstdint>

// Frames, draw calls and triangles, counted on the frame thread. The frame rate
// is an average over the first window longer than one second; the draw-call and
// triangle counts describe the previous frame. The profiler window reads the
// figures of the previous frame from its own thread.
class FrameStatistics
{
public:
    static FrameStatistics& GetInstance();

    void AddDrawCall() { ++m_drawCalls; }
    void AddTriangles(int32_t count) { m_triangles += count; }
    // Once per frame, with the frame time in seconds.
    void Update(float dt);

    float GetFPS() const { return m_framesPerSecond.load(); }
    int32_t GetLastDrawCalls() const { return m_lastDrawCalls; }
    int32_t GetLastTriangles() const { return m_lastTriangles; }

private:
    int32_t m_frames = 0;
    float m_seconds = 0.0f;
    std::atomic<float> m_framesPerSecond{0.0f};
    int32_t m_drawCalls = 0;
    int32_t m_triangles = 0;
    std::atomic<int32_t> m_lastDrawCalls{0};
    std::atomic<int32_t> m_lastTriangles{0};
};
