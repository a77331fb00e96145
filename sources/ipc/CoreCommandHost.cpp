#include "ipc/CoreCommandHost.h"

#include "capture/CaptureManager.h"
#include "capture/CaptureReciever.h"
#include "core/Core.h"
#include "core/ProjectNameSnapshot.h"
#include "datalibraries/CardManager.h"
#include "datalibraries/PresentationLibrary.h"
#include "datalibraries/VolumeLibrary.h"
#include "inworld/ConfettiManager.h"
#include "inworld/HUD.h"
#include "narration/player/NarrationPlayer.h"
#include "foundation/voxels/renderschemes/RenderSchemes.h"
#include "menustates/MenuStateMachine.h"
#include "multiplayer/MultiplayerClient.h"
#include "multiplayer/ServerSecretaryRelay.h"
#include "online/accounts/UserAuthenticator.h"
#include "presentations/player/PresentationManager.h"
#include "projects/BaseProject.h"
#include "projects/voxelproject/VoxelProject.h"
#include "tqframework/events/BasicEvents.h"
#include "tqframework/events/EventManager.h"
#include "tqframework/tqtextengine/TextEngine.h"

#include <json/json.h>

namespace
{
RenderSchemes* CurrentRenderSchemes(Core& core)
{
    VoxelProject* project = BaseProject::ToVoxelProject(core.GetProject());
    return project ? project->GetRenderSchemes() : nullptr;
}
} // namespace

CoreCommandHost::CoreCommandHost(Core& core)
    : m_core(core), m_projectName(core.ShareProjectNameSnapshot()), m_logIn(core), m_capture(core), m_narration(core),
      m_presentationLibrary(core), m_presentations(core), m_session(core), m_hud(core),
      m_confetti(core), m_audioRecording(core)
{
}

IHeadUpDisplay* CoreCommandHost::GetHeadUpDisplay()
{
    return m_core.GetHUD() ? &m_hud : nullptr;
}

void CoreCommandHost::CoreHeadUpDisplay::ShowMessage(const std::string& text, int milliseconds)
{
    if (HUD* hud = m_core.GetHUD())
        hud->ShowMessage(text, milliseconds);
}

IConfettiShooter* CoreCommandHost::GetConfettiShooter()
{
    return m_core.GetConfettiManager() ? &m_confetti : nullptr;
}

void CoreCommandHost::CoreConfetti::ShootConfetti()
{
    if (ConfettiManager* confetti = m_core.GetConfettiManager())
        confetti->ShootConfetti();
}

IPresentationLibrary* CoreCommandHost::GetPresentationLibrary()
{
    return m_core.GetPresentationLibrary() ? &m_presentationLibrary : nullptr;
}

IPresentationPlayer* CoreCommandHost::GetPresentationPlayer()
{
    return m_core.GetPresentationManager() ? &m_presentations : nullptr;
}

bool CoreCommandHost::PresentationLibraryCommands::HasFile(const std::string& fileName)
{
    const PresentationLibrary* library = m_core.GetPresentationLibrary();
    return library && library->HasFile(fileName);
}

int CoreCommandHost::PresentationCommands::GetState()
{
    const PresentationManager* presentations = m_core.GetPresentationManager();
    return presentations ? presentations->GetState() : PresentationManager::Stopped;
}

void CoreCommandHost::PresentationCommands::StopPlaying(bool pendingPlay)
{
    if (PresentationManager* presentations = m_core.GetPresentationManager())
        presentations->StopPlaying(pendingPlay);
}

bool CoreCommandHost::PresentationCommands::PlayPresentation(const std::string& name, int startIndex)
{
    PresentationManager* presentations = m_core.GetPresentationManager();
    return presentations && presentations->PlayPresentation(name, startIndex);
}

void CoreCommandHost::PresentationCommands::RecordVideo(const std::string& name)
{
    if (PresentationManager* presentations = m_core.GetPresentationManager())
        presentations->RecordVideo(name);
}

bool CoreCommandHost::HasFrameThread()
{
    // Only the engine with a window runs frames.
    return m_core.GetMenuHost() != nullptr;
}

bool CoreCommandHost::HasLibraryEntry(const std::string& name)
{
    VolumeLibrary* library = m_core.GetVolumeLibrary();
    return library && library->HasEntry(name);
}

std::string CoreCommandHost::GetCurrentProjectName()
{
    return m_projectName->Get();
}

bool CoreCommandHost::RestoreCard(const CardRecord& card, const std::string& attachedProject)
{
    // Without menus a card manager has nothing to restore into.
    CardManager* cards = m_core.GetCardManager();
    if (!cards || !m_core.GetMenuStateMachine())
        return false;
    cards->RestoreState(card, attachedProject);
    return true;
}

void CoreCommandHost::AddLibraryEntry(const std::string& name, const std::string& path, const std::string& dataType)
{
    VolumeLibrary* library = m_core.GetVolumeLibrary();
    if (!library)
        return;
    VolumeLibrary::LibraryEntry entry;
    entry.type = VolumeLibrary::LibraryEntry::DENSE;
    entry.path = path;
    entry.name = name;
    entry.dataType = dataType;
    library->PutEntry(entry, "", true);
}

void CoreCommandHost::RefreshProjectList()
{
    if (CardManager* cards = m_core.GetCardManager())
        cards->RefreshProjectTreeView();
}

void CoreCommandHost::RefreshPresentationList()
{
    if (CardManager* cards = m_core.GetCardManager())
        cards->RefreshPresentationTreeView();
}

bool CoreCommandHost::IsMainMenuOnTop()
{
    const MenuStateMachine* menus = m_core.GetMenuStateMachine();
    return menus && menus->IsTopStateOfType(MenuStateMachine::kMainMenuType);
}

void CoreCommandHost::SendGUIAction(const std::string& action)
{
    TQ::EventManager* events = m_core.GetEventManager();
    if (!events)
        return;
    TQ::BasicEvents::GUIAction event;
    event.action = action;
    events->SendEvent(event);
}

void CoreCommandHost::CloseProjectsAndResetMenus()
{
    m_core.CloseProjects();
    if (MenuStateMachine* menus = m_core.GetMenuStateMachine())
    {
        menus->ClearStates();
        menus->PushEmptyState();
    }
}

bool CoreCommandHost::HasCurrentProject()
{
    return m_core.GetProject() != nullptr;
}

bool CoreCommandHost::GetRenderSettings(Json::Value& settings)
{
    RenderSchemes* schemes = CurrentRenderSchemes(m_core);
    if (!schemes)
        return false;
    settings = schemes->Serialize();
    return true;
}

bool CoreCommandHost::SetRenderSettings(const Json::Value& settings)
{
    VoxelProject* project = BaseProject::ToVoxelProject(m_core.GetProject());
    RenderSchemes* schemes = project ? project->GetRenderSchemes() : nullptr;
    if (!schemes)
        return false;
    schemes->Deserialize(settings);
    // The room draws the project the same way; without this the room's settings would
    // also take the loaded ones back here at its next change.
    project->ShareShaderSettings();
    return true;
}

std::string CoreCommandHost::WrapText(const std::string& text, int width, const std::string& style)
{
    TextEngine& engine = TextEngine::GetInstance();
    return engine.GetWordWrappedString(text, width, engine.GetFontStyleIndex(style));
}

bool CoreCommandHost::CanCloseApplication()
{
    return m_core.CanCloseZovistaFromLayoutManager();
}

void CoreCommandHost::CloseApplication()
{
    m_core.CloseZovistaFromLayoutManager();
}

IPrivateRoomDirectory* CoreCommandHost::GetPrivateRoomDirectory()
{
    return m_core.GetServerSecretaryRelay() ? &m_rooms : nullptr;
}

ServerInfo CoreCommandHost::RelayRoomDirectory::FindPrivateRoom(const std::string& accessCode)
{
    return ServerSecretaryRelay::FindPrivateRoom(accessCode);
}

ITokenLogIn* CoreCommandHost::GetTokenLogIn()
{
    return m_core.GetUserAuthenticator() ? &m_logIn : nullptr;
}

ICaptureManager* CoreCommandHost::GetCaptureManager()
{
    return m_core.GetCaptureManager() ? &m_capture : nullptr;
}

INarrationPlayer* CoreCommandHost::GetNarrationPlayer()
{
    return m_core.GetNarrationPlayer() ? &m_narration : nullptr;
}

void CoreCommandHost::NarrationCommands::StopPlaying()
{
    if (NarrationPlayer* player = m_core.GetNarrationPlayer())
        player->StopPlaying();
}

bool CoreCommandHost::CaptureCommands::IsCapturing()
{
    const CaptureManager* capture = m_core.GetCaptureManager();
    return capture && capture->HasCaptureReceiver();
}

void CoreCommandHost::CaptureCommands::EndCapture()
{
    CaptureManager* capture = m_core.GetCaptureManager();
    if (const std::shared_ptr<CaptureReciever> receiver = capture ? capture->GetCaptureReceiver() : nullptr)
        receiver->SetEndTime(0);
}

int CoreCommandHost::AuthenticatorLogIn::LogInWithToken(const std::string& userToken, const std::string& userId)
{
    UserAuthenticator* accounts = m_core.GetUserAuthenticator();
    return accounts ? accounts->LogInWithToken(userToken, userId) : -1;
}

void CoreCommandHost::AuthenticatorLogIn::SetAdminID(const std::string& adminID)
{
    if (UserAuthenticator* accounts = m_core.GetUserAuthenticator())
        accounts->SetAdminID(adminID);
}

IMultiplayerSession* CoreCommandHost::GetMultiplayerSession()
{
    return m_core.GetMultiplayerClient() ? &m_session : nullptr;
}

int CoreCommandHost::ClientSession::GetState()
{
    const MultiplayerClient* client = m_core.GetMultiplayerClient();
    return client ? static_cast<int>(client->GetState()) : 0;
}

void CoreCommandHost::ClientSession::Disconnect()
{
    if (MultiplayerClient* client = m_core.GetMultiplayerClient())
        client->Disconnect();
}

void CoreCommandHost::ClientSession::Deinit()
{
    if (MultiplayerClient* client = m_core.GetMultiplayerClient())
        client->Deinit();
}

void CoreCommandHost::ClientSession::Init()
{
    if (MultiplayerClient* client = m_core.GetMultiplayerClient())
        client->Init();
}

void CoreCommandHost::ClientSession::Connect(const ServerInfo& server, const std::string& accessCode)
{
    if (MultiplayerClient* client = m_core.GetMultiplayerClient())
        client->Connect(server, accessCode);
}

IAudioRecording* CoreCommandHost::GetAudioRecording()
{
    return m_core.GetAudioRecorder() ? &m_audioRecording : nullptr;
}
