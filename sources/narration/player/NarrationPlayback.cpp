#include "narration/player/NarrationPlayer.h"

#include "hostcallback/HostCallback.h"
#include "datalibraries/NarrationLibrary.h"
#include "narration/player/NarrationHost.h"
#include "narration/player/NarrationSession.h"
#include "narration/player/SharedItems.h"
#include "tqframework/logging/Logging.h"

#include <algorithm>
#include <exception>

namespace
{
// The text that stands for "no project" in the shared project names.
const std::string kNoProject = "\n";

bool MatchesOpenProject(const std::string& recorded, const std::string& open)
{
    return recorded == open || (open.empty() && recorded == kNoProject);
}
} // namespace

void NarrationPlayer::PrepareForPlaying(const std::string& name)
{
    m_playingNarrationName = name;
    m_host.SetMenusOpen(false);
    m_host.ReloadDrawings();
    m_session.SetIsNarrationPlaying(true);
    m_elapsedSeconds = 0.0f;
}

bool NarrationPlayer::Play(const std::string& name)
{
    if (m_host.GetPresentationState() == 1)
    {
        LogMessage(LogWarning, "Unable to play narration because a presentation is playing.");
        ZVLOG_LOCATION();
        return false;
    }
    if (m_state == Recording)
    {
        LogMessage(LogWarning, "NarrationPlayer is in wrong state for playing.");
        ZVLOG_LOCATION();
        return false;
    }
    if (m_state == Playing)
        StopPlaying();

    NarrationFile file;
    bool found = false;
    try
    {
        found = ReadFromLibrary(name, file);
    }
    catch (const std::exception& error)
    {
        // A damaged file is reported and not played.
        LogMessage(LogError, "Narration '%s' could not be read: %s", name.c_str(), error.what());
    }
    // A refused name leaves a recording that waits to be saved, or a paused
    // narration, as it was.
    if (!found || !file.narration.recording.Valid())
    {
        LogMessage(LogWarning, "Recording named '%s' not found. Not playing.", name.c_str());
        ZVLOG_LOCATION();
        return false;
    }
    m_file = std::move(file);
    m_stream = m_file.narration.recording;
    PrepareForPlaying(name);
    m_nextTimeMultiplier = 1.0f;
    m_state = Playing;
    Publish(Playing);
    if (!IsSessionClient() && m_worldState)
        m_worldState->Reset();
    m_hasAppliedViewerPosition = false;
    m_lastViewerPosition = glm::vec3(0.0f);
    Call(m_narrationPlayCallback);
    return true;
}

bool NarrationPlayer::PlayPresentation(const std::string& narrationName, TQ::FileHandle recording)
{
    if (m_state == Recording || m_state == Playing)
    {
        LogMessage(LogWarning, "NarrationPlayer is in wrong state for playing.");
        ZVLOG_LOCATION();
        return false;
    }
    if (!recording.Valid())
    {
        LogMessage(LogWarning, "Recording named '%s' not found. Not playing.", narrationName.c_str());
        ZVLOG_LOCATION();
        return false;
    }
    m_stream = recording;
    m_stream.Seek(0);
    m_fadeOutSeconds = 2.0f;
    m_fadeInSeconds = 0.0f;
    PrepareForPlaying(narrationName);
    m_state = Playing;
    Publish(Playing);
    if (!IsSessionClient() && m_worldState)
        m_worldState->Reset();
    m_hasAppliedViewerPosition = false;
    m_lastViewerPosition = glm::vec3(0.0f);
    return true;
}

bool NarrationPlayer::RestoreState(const std::string& name)
{
    m_isRestoringState = true;
    return Play(name);
}

bool NarrationPlayer::PausePlaying()
{
    if (m_state != Playing)
    {
        LogMessage(LogWarning, "Must be playing to pause. Not pausing.");
        ZVLOG_LOCATION();
        return false;
    }
    m_state = Paused;
    Publish(Paused);
    return true;
}

bool NarrationPlayer::ResumePlaying()
{
    if (m_state != Paused)
    {
        LogMessage(LogWarning, "Must be paused to resume. Not resuming.");
        ZVLOG_LOCATION();
        return false;
    }
    m_state = Playing;
    Publish(Playing);
    return true;
}

bool NarrationPlayer::StopPlaying()
{
    m_host.SetMenu(0);
    m_session.UpdateNarrationMenuState(0);
    if (m_state != Playing && m_state != Paused)
    {
        LogMessage(LogWarning, "NarrationPlayer is in wrong state to stop playing.");
        ZVLOG_LOCATION();
        return false;
    }
    // A video of this narration was started without an end: a stop before the end of
    // the stream (the user's, a trim, another narration's start) ends it here. Inside
    // a presentation the presentation's own stop does.
    if (m_host.GetPresentationState() == 0 && m_host.IsKeyFrameCapturing())
        m_host.EndVideoCapture();
    if (m_isRedubbingAudio)
    {
        m_isRedubbingAudio = false;
        m_redubStream.Seek(0);
        m_stream = m_redubStream;
        m_file.narration.recording = m_redubStream;
        if (m_library)
            m_library->UpdateNarrationFile(m_file, m_playingNarrationName);
    }
    m_playingNarrationName.clear();
    m_fadeOutSeconds = 0.0f;
    m_fadeInSeconds = 0.0f;
    m_file = NarrationFile();
    m_stream = TQ::FileHandle();
    m_hasAppliedViewerPosition = false;
    m_isThirdPerson = false;
    m_state = Idle;
    Publish(Idle);
    m_session.SetIsNarrationPlaying(false);
    m_session.UpdateUserAvatarInfo(std::string(), 0, true);

    if (!m_isRestoringState)
    {
        if (m_host.GetPresentationState() != 1)
            m_host.SetSlideIndex(-1);
        Call(m_narrationStopCallback);
        return true;
    }
    FinishRestore();
    Call(m_narrationStopCallback);
    return true;
}

void NarrationPlayer::FinishRestore()
{
    if (!m_worldState)
        return;
    const std::string recorded =
        NarrationItems::ReadDynamic<std::string>(*m_worldState, NarrationItems::kOpenedProjectSlot);
    const std::string attached =
        NarrationItems::ReadDynamic<std::string>(*m_worldState, NarrationItems::kAttachedProjectSlot);
    m_host.SetDisplayImage("supplemental/" + m_worldState->m_supplementalImageName);
    if (MatchesOpenProject(recorded, m_host.GetCurrentProjectName()) &&
        MatchesOpenProject(attached, m_host.GetAttachedProjectName()))
        m_isRestoringState = false;
}

bool NarrationPlayer::TrimRemaining()
{
    if (m_state != Paused)
    {
        LogMessage(LogWarning, "Must be paused to trim narration. Not trimming.");
        ZVLOG_LOCATION();
        return false;
    }
    const size_t kept = m_stream.Tell();
    TQ::FileHandle trimmed = NarrationFile::NewStream();
    trimmed = TQ::FileHandle(trimmed.GetFile(), boost::filesystem::path(m_playingNarrationName));
    m_stream.Seek(0);
    std::vector<char> bytes(kept);
    if (kept > 0 && !m_stream.Read(bytes.data(), kept))
    {
        LogMessage(LogError, "Narration '%s' could not be trimmed: its recording could not be read.",
                   m_playingNarrationName.c_str());
        m_stream.Seek(kept);
        return false;
    }
    if (kept > 0)
        trimmed.Write(bytes.data(), kept);
    m_stream = trimmed;
    m_file.narration.recording = trimmed;
    m_file.narration.narrationDurationSeconds = static_cast<int32_t>(m_elapsedSeconds);
    if (m_library)
        m_library->UpdateNarrationFile(m_file, m_playingNarrationName);
    StopPlaying();
    m_areMenusDirty = {true, true};
    return true;
}

void NarrationPlayer::Update(double frameSeconds)
{
    float dt = static_cast<float>(frameSeconds);
    UpdateCountdown(dt);

    const int clientState = m_session.GetState();
    if (clientState != m_lastClientState)
    {
        m_areMenusDirty = {true, true};
        m_lastClientState = clientState;
    }
    if (clientState == 2 && m_worldState)
    {
        const int32_t shared =
            NarrationItems::Read<uint8_t>(*m_worldState, offsetof(StateSync::GlobalState, narrationState));
        if (shared != m_state)
        {
            m_state = shared;
            m_areMenusDirty = {true, true};
            if (m_state == Idle)
                m_host.SetMenu(0);
        }
    }

    if ((m_state == Playing || m_state == Paused) && m_stream.Valid())
    {
        bool goOn = false;
        try
        {
            goOn = PlaybackStep(dt);
        }
        catch (const std::exception& error)
        {
            StopAfterFailure(error.what());
            goOn = true;
        }
        if (!goOn)
            return;
    }
    Spin(dt);
    if ((m_state == Playing || m_state == Paused) && m_worldState)
        m_host.SetMenu(NarrationItems::Read<uint16_t>(*m_worldState,
                                                      offsetof(StateSync::GlobalState, narrationMenuState)));
    Call(m_narrationPlayingCallback);
}

void NarrationPlayer::StopAfterFailure(const char* what)
{
    LogMessage(LogError, "Narration '%s' stopped: its recording is damaged (%s).", m_playingNarrationName.c_str(),
               what);
    // A half-walked stream is not written over the narration.
    m_isRedubbingAudio = false;
    try
    {
        StopPlaying();
    }
    catch (const std::exception&)
    {
        m_state = Idle;
        m_stream = TQ::FileHandle();
    }
}

bool NarrationPlayer::PlaybackStep(float& dt)
{
    if (m_stream.Tell() >= m_stream.GetSize())
    {
        const int presentation = m_host.GetPresentationState();
        if (presentation == 1)
            m_host.SetPresentationElapsedSeconds(m_host.GetPresentationElapsedSeconds() + m_elapsedSeconds);
        if (m_host.IsKeyFrameCapturing() && presentation == 0)
        {
            m_host.EndVideoCapture();
            m_host.SetDisplayImage(std::string());
        }
        StopPlaying();
        return true;
    }
    if (m_state == Playing)
    {
        // A stall (loading) does not move the narration on.
        if (dt > 0.5f)
            dt = 0.0f;
        const bool capturing = m_host.IsKeyFrameCapturing();
        if (!capturing && m_fadeOutSeconds > 0.0f)
        {
            m_fadeOutSeconds = std::max(m_fadeOutSeconds - dt, 0.0f);
            m_host.DrawFade(std::min(2.0f - m_fadeOutSeconds, 1.0f));
            if (m_fadeOutSeconds > 0.0f)
                return false;
            if (m_host.WillNarrationChangeProjects())
                m_host.CloseProjects();
            m_fadeInSeconds = 2.0f;
            return false;
        }
        if (!capturing && m_fadeInSeconds > 0.0f)
        {
            m_fadeInSeconds = std::max(m_fadeInSeconds - dt, 0.0f);
            m_host.DrawFade(std::min(m_fadeInSeconds, 1.0f));
        }
        m_elapsedSeconds += dt * m_nextTimeMultiplier;
    }
    if (!ApplyDueEntries())
        return false;
    if (m_fastForwardPressed)
    {
        m_nextTimeMultiplier = 1.0f;
        m_fastForwardPressed = false;
    }
    if (!m_hasAppliedViewerPosition)
        PlaceViewer();
    return true;
}
