#include "core/CoreRoomHost.h"

#include "core/Core.h"
#include "inworld/HUD.h"
#include "narration/player/NarrationPlayer.h"
#include "core/CoreSharedAnswers.h"
#include "room/RoomManager.h"
#include "tqframework/tqgui/GUILoader.h"

namespace
{
constexpr int kClientConnected = 2;
} // namespace

bool CoreRoomHost::IsRoomShared() const
{
    const CoreSharedAnswers shared(m_core);
    const int narration = shared.GetNarrationState();
    return shared.GetClientState() == kClientConnected || narration == NarrationPlayer::Playing ||
           narration == NarrationPlayer::Paused;
}

const StateSync::WorldState* CoreRoomHost::GetRoomWorldState() const
{
    return m_core.GetWorldState();
}

bool CoreRoomHost::IsProjectOpen() const
{
    return m_core.GetProject() != nullptr;
}

bool CoreRoomHost::IsKeyFrameCapturing() const
{
    return CoreSharedAnswers(m_core).IsKeyFrameCapturing();
}

TQ::IMaterialFactory* CoreRoomHost::GetRoomMaterialFactory()
{
    return m_core.GetMaterialFactory();
}

const TQ::Camera* CoreRoomHost::GetRoomCamera() const
{
    return m_core.GetCamera();
}

void CoreRoomHost::ShowHudProgressBar()
{
    if (HUD* hud = m_core.GetHUD())
        hud->ShowProgressBar();
}

void CoreRoomHost::SetHudProgressValue(float fraction)
{
    if (HUD* hud = m_core.GetHUD())
        hud->SetProgressValue(fraction);
}

void CoreRoomHost::HideHudProgressBar()
{
    if (HUD* hud = m_core.GetHUD())
        hud->HideProgressBar();
}

glm::vec4 CoreRoomHost::GetGuiColour(const std::string& name) const
{
    return GUILoader::GetInstance().GetColorVariable(name);
}

void RoomTextLineSink::PushTextline(const std::string& line)
{
    if (RoomManager* room = m_core.GetRoom())
        room->PushTextline("%s", line.c_str());
}

bool RoomTextLineSink::IsProgressBarOpen() const
{
    const RoomManager* room = m_core.GetRoom();
    return room && room->HasProgressBar();
}

void RoomTextLineSink::OpenProgressBar(const std::string& title)
{
    if (RoomManager* room = m_core.GetRoom())
        room->OpenProgressBar(title);
}

void RoomTextLineSink::UpdateProgressBar(float fraction)
{
    if (RoomManager* room = m_core.GetRoom())
        room->UpdateProgressBar(fraction);
}

void RoomTextLineSink::CloseProgressBar()
{
    if (RoomManager* room = m_core.GetRoom())
        room->CloseProgressBar();
}
