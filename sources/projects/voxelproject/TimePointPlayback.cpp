#include "projects/voxelproject/TimePointPlayback.h"

#include "configsettings/ConfigManager.h"
#include "projects/IProjectHost.h"
#include "tqframework/logging/Logging.h"

#include <cmath>

TimePointPlayback::TimePointPlayback(ITimePointTarget& target, IProjectHost* host, bool attached)
    : m_target(target), m_host(host), m_attached(attached)
{
}

int TimePointPlayback::Wrap(int index) const
{
    const int n = int(m_rates.size());
    return ((index % n) + n) % n;
}

void TimePointPlayback::LoadFrame(int index, bool share)
{
    if (index < 0 || index >= m_target.GetFrameCount() || index == m_current)
        return;
    m_current = index;
    if (std::fabs(std::round(m_position) - float(index)) >= 1.0f)
        m_position = float(index);
    m_target.SetOctreeFrame(index);
    m_loadState = Loading;
    if (share && !m_playing && m_host && m_host->GetSharing())
        m_host->GetSharing()->UpdateTimepointID(m_attached, index);
}

void TimePointPlayback::LoadFirstFrame()
{
    if (m_target.GetFrameCount() != 0)
        LoadFrame(0, true);
}

void TimePointPlayback::SwitchFrame(bool forward)
{
    const int count = m_target.GetFrameCount();
    if (count == 1)
    {
        LogSourceLocation(__FILE__, __LINE__);
        LogMessage(2, "Can not load next frame! There only one frame.");
        return;
    }
    // Without time points there is nothing to step to.
    if (count <= 0)
        return;
    m_position += forward ? 1.0f : -1.0f;
    int n = int(std::round(m_position));
    UpdateKeyFrameTime();
    const int t = m_host ? m_host->GetKeyFrameTime() : 0;
    const int e = m_host ? m_host->GetKeyFrameEndTime() : 0;
    if (n >= count && t > e)
        n = m_looping ? 0 : count - 1;
    if (n < 0)
        n = m_looping ? count - 1 : 0;
    LoadFrame(((n % count) + count) % count, true);
}

void TimePointPlayback::UpdateKeyFrameTime()
{
    const int milliseconds = int(m_position * 1000.0f / GetFrameHzValue());
    if (m_host)
        m_host->SetKeyFrameTime(milliseconds);
}

void TimePointPlayback::SetPlayState(bool playing, bool share)
{
    m_playing = playing;
    if (!share || !m_host || !m_host->GetSharing())
        return;
    m_host->GetSharing()->UpdateIsMoviePlaying(m_attached, playing);
    if (!playing)
        m_host->GetSharing()->UpdateTimepointID(m_attached, m_current);
}

void TimePointPlayback::SetFrameHzIndex(int index, bool share)
{
    m_rateIndex = Wrap(index);
    UpdateKeyFrameTime();
    if (share && m_host && m_host->GetSharing())
        m_host->GetSharing()->UpdateFrameHz(m_attached, uint8_t(m_rateIndex));
}

void TimePointPlayback::ResetFrameHz()
{
    m_rateIndex = kDefaultRateIndex;
    if (m_host && m_host->GetSharing())
        m_host->GetSharing()->UpdateFrameHz(m_attached, uint8_t(m_rateIndex));
}

void TimePointPlayback::SetStoredFrameHzIndex(int index)
{
    m_rateIndex = index >= 0 && index < int(m_rates.size()) ? index : kDefaultRateIndex;
}

void TimePointPlayback::ResetClock()
{
    m_clock = 0.0f;
    m_loadState = NothingLoaded;
}

void TimePointPlayback::AdvanceClock(float seconds)
{
    if (m_host && m_host->IsKeyFrameCapturing() && m_host->IsNarrationPlaying())
    {
        const int rate = ConfigManager::GetIntVariable("captureFrameRate");
        m_clock += rate > 0 ? 1.0f / float(rate) : seconds;
    }
    else
    {
        m_clock += seconds;
    }
}

void TimePointPlayback::NoteLoaded()
{
    if (m_loadState == Loading && m_target.GetCountOfMissingBlock() == 0)
        m_loadState = Idle;
}

void TimePointPlayback::MovieStep()
{
    const float period = 1.0f / GetFrameHzValue();
    if (m_clock <= period || !m_playing)
    {
        if (!m_playing)
            m_stalling = false;
        return;
    }
    m_clock = 0.0f;
    if (m_current != m_lastSeen)
    {
        m_stalling = m_target.GetCountOfMissingBlock() != 0;
        m_lastSeen = m_current;
    }
    const int count = m_target.GetFrameCount();
    if (count <= 1 || m_loadState != Idle)
        return;
    bool forward = true;
    if (!m_looping)
    {
        if (m_forward)
        {
            if (m_current >= count - 1)
                m_forward = false;
        }
        else if (m_current <= 0)
        {
            m_forward = true;
        }
        forward = m_forward;
    }
    SwitchFrame(forward);
}

void TimePointPlayback::ApplySharedMovie(bool playing, int rateIndex, int frame)
{
    if (playing != m_playing)
    {
        m_playing = playing;
        m_controlsDirty = true;
    }
    if (rateIndex >= 0 && Wrap(rateIndex) != m_rateIndex)
    {
        m_rateIndex = Wrap(rateIndex);
        UpdateKeyFrameTime();
        m_controlsDirty = true;
    }
    if (!m_playing && frame >= 0 && frame != m_current)
    {
        LoadFrame(frame, false);
        m_controlsDirty = true;
    }
}
