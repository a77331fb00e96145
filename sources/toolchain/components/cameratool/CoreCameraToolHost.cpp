#include "toolchain/components/cameratool/CameraToolHost.h"

#include "capture/CaptureManager.h"
#include "capture/CaptureReciever.h"
#include "cloudstorage/S3Handler.h"
#include "core/Core.h"
#include "datalibraries/CardManager.h"
#include "foundation/roimanager/ROIManager.h"
#include "inworld/HUD.h"
#include "menustates/MenuStateMachine.h"
#include "multiplayer/MultiplayerClient.h"
#include "online/accounts/UserAuthenticator.h"
#include "projects/BaseProject.h"
#include "projects/voxelproject/VoxelProject.h"
#include "room/RoomManager.h"
#include "toolchain/Tool.h"
#include "tqframework/camera/VRWorldTransform.h"
#include "tqframework/logging/Logging.h"
#include "vrselector/VRSelector.h"

#include <utility>

namespace
{
void SetBoxesDrawn(BaseProject* project, bool drawn)
{
    if (!project)
        return;
    if (const std::shared_ptr<ROIManager> regions = project->GetROIManager())
        regions->SetDrawBoundingBox(drawn);
}
} // namespace

ConfirmationPrompt* CoreCameraToolHost::GetPrompt()
{
    const Core* core = m_tool ? m_tool->GetCore() : nullptr;
    return core ? core->GetConfirmationPrompt() : nullptr;
}

void CoreCameraToolHost::ShowHudMessage(const std::string& text, int durationMs, float scale)
{
    const Core* core = m_tool ? m_tool->GetCore() : nullptr;
    if (HUD* hud = core ? core->GetHUD() : nullptr)
        hud->ShowMessage(text, durationMs, scale);
}

void CoreCameraToolHost::ShowMenuMessage(const std::string& text, float seconds)
{
    const Core* core = m_tool ? m_tool->GetCore() : nullptr;
    if (MenuStateMachine* menus = core ? core->GetMenuStateMachine() : nullptr)
        menus->ShowMessage(text, seconds);
}

bool CoreCameraToolHost::HasCurrentProject() const
{
    const Core* core = m_tool ? m_tool->GetCore() : nullptr;
    return core && core->GetCurrentProject();
}

bool CoreCameraToolHost::CreateCard(CardRecord& card)
{
    const Core* core = m_tool ? m_tool->GetCore() : nullptr;
    CardManager* cards = core ? core->GetCardManager() : nullptr;
    if (!cards)
        return false;
    card = cards->CreateCard();
    return true;
}

std::string CoreCameraToolHost::SaveCard(const CardRecord& card, const Raster& picture,
                                         std::function<void(bool stored)> stored)
{
    const Core* core = m_tool ? m_tool->GetCore() : nullptr;
    CardManager* cards = core ? core->GetCardManager() : nullptr;
    // A closed store would take the picture file but lose the card.
    if (!cards || !cards->IsStoreOpen())
    {
        LogMessage(LogWarning, "The photo's card cannot be stored: the card store is not open");
        return {};
    }
    return cards->SaveCard(card, picture, std::move(stored));
}

bool CoreCameraToolHost::InstallCaptureReceiver(std::shared_ptr<CaptureReciever> receiver)
{
    const Core* core = m_tool ? m_tool->GetCore() : nullptr;
    CaptureManager* capture = core ? core->GetCaptureManager() : nullptr;
    if (!capture)
        return false;
    capture->SetReciever(std::move(receiver));
    return true;
}

Raster CoreCameraToolHost::GetLastCapture() const
{
    const Core* core = m_tool ? m_tool->GetCore() : nullptr;
    const CaptureManager* capture = core ? core->GetCaptureManager() : nullptr;
    return capture ? capture->GetLastRaster() : Raster();
}

std::pair<bool, bool> CoreCameraToolHost::GetAreMenusDirty() const
{
    const Core* core = m_tool ? m_tool->GetCore() : nullptr;
    const CaptureManager* capture = core ? core->GetCaptureManager() : nullptr;
    return capture ? capture->GetAreMenusDirty() : std::pair<bool, bool>(false, false);
}

void CoreCameraToolHost::SetAreMenusDirty(std::pair<bool, bool> dirty)
{
    const Core* core = m_tool ? m_tool->GetCore() : nullptr;
    if (CaptureManager* capture = core ? core->GetCaptureManager() : nullptr)
        capture->SetAreMenusDirty(dirty);
}

void CoreCameraToolHost::DisplayOnTV(const Raster& picture)
{
    const Core* core = m_tool ? m_tool->GetCore() : nullptr;
    if (RoomManager* room = core ? core->GetRoom() : nullptr)
        room->DisplayRaster(picture, false);
}

void CoreCameraToolHost::ShareSupplementalImage(const std::string& name, TQ::FileHandle image)
{
    const Core* core = m_tool ? m_tool->GetCore() : nullptr;
    if (MultiplayerClient* client = core ? core->GetMultiplayerClient() : nullptr)
        client->UpdateSupplementalImage(name, std::move(image));
}

void CoreCameraToolHost::SetRegionBoxesDrawn(bool drawn)
{
    const Core* core = m_tool ? m_tool->GetCore() : nullptr;
    if (!core)
        return;
    SetBoxesDrawn(core->GetProject(), drawn);
    SetBoxesDrawn(core->GetAttachedProject(), drawn);
}

bool CoreCameraToolHost::IsLoggedIn() const
{
    const Core* core = m_tool ? m_tool->GetCore() : nullptr;
    const UserAuthenticator* user = core ? core->GetUserAuthenticator() : nullptr;
    return user && user->IsLoggedIn();
}

bool CoreCameraToolHost::GetAutoBindSteamVR() const
{
    const Core* core = m_tool ? m_tool->GetCore() : nullptr;
    const VRSelector* selector = core ? core->GetVRSelector() : nullptr;
    return selector && selector->GetAutoBindSteamVR();
}

std::string CoreCameraToolHost::GetUserID() const
{
    const Core* core = m_tool ? m_tool->GetCore() : nullptr;
    const S3Handler* storage = core ? core->GetS3Handler() : nullptr;
    return storage ? storage->GetUserID() : std::string();
}

std::string CoreCameraToolHost::GetAdminID() const
{
    const Core* core = m_tool ? m_tool->GetCore() : nullptr;
    const UserAuthenticator* user = core ? core->GetUserAuthenticator() : nullptr;
    return user ? user->GetAdminID() : std::string();
}

// The cloud storage handler's queue; it may be called from any thread.
void CoreCameraToolHost::AddUploadTask(const std::string& localFile, const std::string& key)
{
    Core* core = m_tool ? m_tool->GetCore() : nullptr;
    if (S3Handler* storage = core ? core->GetS3Handler() : nullptr)
        storage->AddUploadTask(localFile, key);
}

bool CoreCameraToolHost::IsHeadsetActive() const
{
    const Core* core = m_tool ? m_tool->GetCore() : nullptr;
    const VRSelector* selector = core ? core->GetVRSelector() : nullptr;
    return selector && selector->ShouldUseVirtualDisplay();
}

glm::vec3 CoreCameraToolHost::GetHeadPosition() const
{
    const Core* core = m_tool ? m_tool->GetCore() : nullptr;
    const TQ::VRWorldTransform* world = core ? core->GetVRWorldTransform() : nullptr;
    return world ? world->GetHeadPosition() : glm::vec3(0.0f);
}

glm::mat4 CoreCameraToolHost::GetWorldMatrix() const
{
    const Core* core = m_tool ? m_tool->GetCore() : nullptr;
    const TQ::VRWorldTransform* world = core ? core->GetVRWorldTransform() : nullptr;
    return world ? world->GetWorldMatrix() : glm::mat4(1.0f);
}

GeometryRenderer* CoreCameraToolHost::GetGeometryRenderer()
{
    const Core* core = m_tool ? m_tool->GetCore() : nullptr;
    return core ? core->GetGeometryRenderer() : nullptr;
}
