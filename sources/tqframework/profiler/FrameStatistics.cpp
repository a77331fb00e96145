#include "tqframework/profiler/FrameStatistics.h"

namespace
{
// Constant-initialised, so it is usable from the first moment of load.
FrameStatistics s_frameStatistics;
} // namespace

FrameStatistics& FrameStatistics::GetInstance()
{
    return s_frameStatistics;
}

void FrameStatistics::Update(float dt)
{
    ++m_frames;
    m_seconds += dt;
    if (m_seconds > 1.0f)
    {
        m_framesPerSecond.store(static_cast<float>(m_frames) / m_seconds);
        m_frames = 0;
        m_seconds = 0.0f;
    }
    m_lastDrawCalls = m_drawCalls;
    m_lastTriangles = m_triangles;
    m_drawCalls = 0;
    m_triangles = 0;
}
