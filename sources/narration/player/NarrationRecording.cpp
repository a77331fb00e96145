#include "narration/player/NarrationPlayer.h"

#include "configsettings/ConfigManager.h"
#include "datalibraries/NarrationLibrary.h"
#include "foundation/voxels/raster/Raster.h"
#include "foundation/voxels/raster/RasterSerialisation.h"
#include "multiplayer/MultiplayerClient.h"
#include "narration/player/NarrationHost.h"
#include "narration/player/NarrationSession.h"
#include "narration/player/SharedItems.h"
#include "tqframework/logging/Logging.h"
#include "tqframework/tqfilesystem/FileSystem.h"
#include "tqframework/tqfilesystem/MemoryFileAppenable.h"
#include "tqframework/tqfilesystem/TQSerialisation.h"

#include <glm/geometric.hpp>

#include <algorithm>
#include <cmath>
#include <exception>
#include <memory>

namespace
{
TQ::FileHandle NewStream(const std::string& path)
{
    return TQ::FileHandle(std::make_shared<TQ::MemoryFileAppenable>(), boost::filesystem::path(path));
}
} // namespace

void NarrationPlayer::RecordWithCountdown(const std::string& name)
{
    if (m_countdownSeconds != 0.0f)
        return;
    m_countdownSeconds = kCountdownSeconds;
    m_recordingName = name;
}

void NarrationPlayer::UpdateCountdown(float dt)
{
    if (m_hideInterfaceFrames > 0)
        --m_hideInterfaceFrames;
    if (m_countdownSeconds <= 0.0f)
        return;
    if (m_countdownSeconds >= 1.0f && std::floor(m_countdownSeconds) != std::floor(m_countdownSeconds - dt))
        m_host.ShowMessage(" " + std::to_string(static_cast<int>(m_countdownSeconds)) + " ", 1000);
    m_countdownSeconds = std::max(m_countdownSeconds - dt, 0.0f);
    if (m_countdownSeconds == 0.0f)
        StartRecording();
}

bool NarrationPlayer::StartRecording()
{
    MultiplayerClient* client = m_session.GetRecordingClient();
    if (m_state != Idle || !client)
    {
        LogMessage(LogWarning, "NarrationPlayer is in wrong state for recording.");
        ZVLOG_LOCATION();
        return false;
    }
    TQ::FileHandle stream = NewStream(m_recordingName);
    try
    {
        client->Init();
    }
    catch (const std::exception& error)
    {
        // A client without its transports cannot start; the player stays idle.
        LogMessage(LogError, "The narration recording could not start: %s", error.what());
        return false;
    }
    m_stream = stream;
    m_requiredSupplementalFiles.clear();
    client->Record(m_stream);
    m_state = Recording;
    TakeSceneSnapshot(*client);

    m_host.CapturePreview(kPreviewWidth, kPreviewHeight, [this](const Raster& picture) { TakePreview(picture); });
    m_hideInterfaceFrames = 2;
    return true;
}

void NarrationPlayer::TakeSceneSnapshot(MultiplayerClient& client)
{
    const std::string image = m_host.GetDisplayImageName();
    if (!image.empty())
        m_requiredSupplementalFiles.insert(image);
    client.UpdateSupplementalImage(image, TQ::FileHandle());
    client.UpdateAvatarEmotion(static_cast<uint8_t>(ConfigManager::GetIntVariable("avatarEmotion")));
    client.UpdateUserColor(ConfigManager::GetIntVariable("avatarColorARGB"));
    client.UpdateIsRoomOn(m_host.GetRoomVisibility());
    int32_t skybox = ConfigManager::GetIntVariable("skyboxID");
    if (m_host.GetKeepTVandFloor())
        skybox ^= 8;
    client.UpdateSkyboxID(skybox);
    client.UpdateNarrationMenuState(static_cast<uint16_t>(m_host.GetTopMenuStateType() & 0xFF));
    client.UpdateRoomBrightnessValue(ConfigManager::GetFloatVariable("roomBrightness"));
    client.UpdateAutoBrightness(ConfigManager::GetBoolVariable("useAutoRoomBrightness"));
    client.UpdateConferenceTableID(m_host.GetTableMode());
    client.UpdateChairCount(m_host.GetChairCount());
    client.UpdateUserAvatarInfo(ConfigManager::GetStringVariable("avatarGlbURL"),
                                static_cast<uint8_t>(ConfigManager::GetIntVariable("avatarGlbVersion")), true);
    const float cutDistance = ConfigManager::GetFloatVariable("surfaceCutOffset");
    const bool cutMeshes = ConfigManager::GetBoolVariable("cutMesh");
    if (m_worldState)
    {
        NarrationItems::Write(*m_worldState, offsetof(StateSync::GlobalState, meshCutDistance), cutDistance);
        NarrationItems::Write(*m_worldState, offsetof(StateSync::GlobalState, cutMeshes),
                              static_cast<uint8_t>(cutMeshes ? 1 : 0));
    }
    client.UpdateMeshCutDistance(cutDistance);
    client.UpdateCutMeshes(cutMeshes);
    client.UpdateCutplaneAngleOffset(ConfigManager::GetFloatVariable("cutplaneAngleOffset"));
    client.UpdateHardwareType(m_host.GetControllerHardwareType());
    client.UpdateUseHighestTagOpacity(ConfigManager::GetBoolVariable("useHighestMeshTagOpacity"));
    client.UpdateAreMenusOpen(0, m_host.AreMenusOpen());

    // A line feed is the name that stands for no project.
    if (!m_host.ShareCurrentProject(client))
        client.UpdateOpenedProject("\n");
    m_host.ShareAttachedProject(client);

    if (m_host.GetDroneEnabled())
    {
        const glm::vec3 position = m_host.GetDronePosition();
        const glm::vec3 towardFocus = m_host.GetDroneFocus() - position;
        client.UpdateNarrationViewerPosition(position);
        client.UpdateNarrationViewerLookDirection(glm::length(towardFocus) > 0.0f ? glm::normalize(towardFocus)
                                                                                 : towardFocus);
    }
    else
    {
        client.UpdateNarrationViewerPosition(m_host.GetHeadPosition());
        client.UpdateNarrationViewerLookDirection(m_host.GetCameraDirection());
    }
}

void NarrationPlayer::TakePreview(const Raster& picture)
{
    m_host.EndPreviewCapture();
    m_preview = NewStream(std::string());
    TQSerialisation::Serialise(m_preview, picture.MirrorY());
}

void NarrationPlayer::RequireSupplementalFile(const std::string& name)
{
    if (!name.empty())
        m_requiredSupplementalFiles.insert(name);
}

bool NarrationPlayer::StopRecording()
{
    MultiplayerClient* client = m_session.GetRecordingClient();
    if (m_state != Recording || !client)
    {
        LogMessage(LogWarning, "NarrationPlayer is in wrong state to stop recording.");
        ZVLOG_LOCATION();
        return false;
    }
    const std::set<std::string>& projects = client->GetRecordedProjects();
    m_recordedProjects.assign(projects.begin(), projects.end());
    m_recordingDurationSeconds = static_cast<int32_t>(client->GetTime());
    client->Disconnect();
    client->Deinit();
    m_host.ReloadProjectAnnotations();
    m_state = Recorded;
    return true;
}

void NarrationPlayer::SaveRecording()
{
    if (m_state != Recorded || !m_stream.Valid())
    {
        LogMessage(LogWarning, "NarrationPlayer has no recording to save.");
        ZVLOG_LOCATION();
        return;
    }
    if (!m_library)
        return;
    const std::string name = m_stream.GetPath().string();
    const std::vector<std::string> supplemental(m_requiredSupplementalFiles.begin(),
                                                m_requiredSupplementalFiles.end());
    const boost::filesystem::path saved =
        m_library->CreateNarrationFile(m_host.GetBuildNumber(), name, m_stream, m_recordingDurationSeconds,
                                       m_recordedProjects, supplemental,
                                       m_preview.Valid() ? m_preview : NewStream(std::string()));
    UploadRecording(saved.string());
    m_stream = TQ::FileHandle();
    m_preview = TQ::FileHandle();
    m_state = Idle;
    m_areMenusDirty = {true, true};
    Publish(Idle);
}

void NarrationPlayer::DiscardRecording()
{
    if (m_state != Recorded)
    {
        LogMessage(LogWarning, "NarrationPlayer has no recording to discard.");
        ZVLOG_LOCATION();
        return;
    }
    m_stream = TQ::FileHandle();
    m_preview = TQ::FileHandle();
    m_state = Idle;
    Publish(Idle);
}

void NarrationPlayer::UploadRecording(const std::string& libraryPath)
{
    if (!m_host.IsLoggedIn() || !m_host.GetAutoBindSteamVR())
        return;
    const boost::filesystem::path local =
        TQ::FileSystem::GetAbsolutePath(boost::filesystem::path(libraryPath), TQ::Location::ProgramData);
    std::string key = m_host.GetUserID() + "/" + boost::filesystem::path(libraryPath).filename().string();
    const std::string admin = m_host.GetAdminID();
    if (!admin.empty())
        key = admin + "/" + key;
    m_host.AddUploadTask(local.string(), key);
}
