#include "zvapplication/zvApplication.h"

#include "core/Core.h"
#include "datalibraries/CardManager.h"
#include "datalibraries/CardRecord.h"
#include "datalibraries/VolumeLibrary.h"
#include "menustates/MenuHost.h"
#include "menustates/MenuStateMachine.h"
#include "multiplayer/MultiplayerClient.h"
#include "narration/player/NarrationPlayer.h"
#include "presentations/player/PresentationManager.h"
#include "projectfileio/ProjectCreation.h"
#include "room/RoomManager.h"
#include "taskmanager/taskmanager.h"
#include "tqframework/events/BasicEvents.h"
#include "tqframework/events/EventManager.h"
#include "tqframework/logging/Logging.h"
#include "tqframework/profilerwindow/ProfilerWindow.h"
#include "tqframework/tqassert.h"
#include "tqframework/tqfilesystem/FileSystem.h"
#include "virtualdisplay/VirtualDisplay.h"
#include "voicecommands/VoiceCommandManager.h"
#include "vrselector/VRSelector.h"

#include <boost/filesystem/operations.hpp>
#include <boost/filesystem/path.hpp>

#include <chrono>
#include <thread>

namespace
{
constexpr uint8_t kEmptyStateType = 0;
constexpr int kProfilerHotKey = 100;
// Popping towards a wanted menu gives up after this many states, and never
// empties the stack.
constexpr int kMaxPops = 10;

bool SameFile(const std::string& a, const boost::filesystem::path& b)
{
    boost::system::error_code error;
    const bool same = boost::filesystem::equivalent(boost::filesystem::path(a), b, error);
    return !error ? same : boost::filesystem::path(a).lexically_normal() == b.lexically_normal();
}

// The library's entry for a project file: a new one, put at the library's top
// level, when the library does not know the name or the name is the placeholder's
// (so that the placeholder always points at the given file).
VolumeLibrary::LibraryEntry EntryForProject(VolumeLibrary& library, const boost::filesystem::path& path,
                                            const char* placeholder)
{
    const std::string stem = path.stem().string();
    if (library.HasEntry(stem) && stem != placeholder)
    {
        VolumeLibrary::LibraryEntry known = library.GetEntry(stem);
        // The project opens from its entry's path: an entry of the same name that
        // names another file would open that file instead of the one asked for.
        if (!SameFile(known.path, path))
        {
            LogMessage(LogWarning, "The library entry \"%s\" pointed at %s; it now points at %s", stem.c_str(),
                       known.path.c_str(), path.string().c_str());
            known.path = TQ::FileSystem::GetNativePathString(path);
            library.PutEntry(known, "", true);
        }
        return known;
    }
    VolumeLibrary::LibraryEntry entry;
    entry.path = TQ::FileSystem::GetNativePathString(path);
    entry.name = stem;
    library.PutEntry(entry, "", true);
    return entry;
}

void PopUntilType(MenuStateMachine& menus, uint8_t type)
{
    for (int i = 0; i < kMaxPops; ++i)
    {
        if (menus.IsEmpty() || menus.HasSingleState() || menus.IsTopStateOfType(type))
            return;
        menus.PopState();
    }
}
} // namespace

bool zvApplication::OpenProjectByPath(std::string path, std::string attachedPath, bool force)
{
    ZVASSERT(m_core, "OpenProjectByPath needs an initialised application");
    if (!m_core)
        return false;

    const boost::filesystem::path mainPath(path);
    const boost::filesystem::path secondPath(attachedPath);
    const bool wantsAttached = !attachedPath.empty();
    if (!ProjectIO::IsAProjectFile(mainPath))
        return false;
    if (wantsAttached && !ProjectIO::IsAProjectFile(secondPath))
        return false;

    VolumeLibrary* library = m_core->GetVolumeLibrary();
    CardManager* cards = m_core->GetCardManager();
    ZVASSERT(library && cards, "OpenProjectByPath needs the volume library and the card manager");
    if (!library || !cards)
        return false;

    const VolumeLibrary::LibraryEntry mainEntry = EntryForProject(*library, mainPath, "empty");
    VolumeLibrary::LibraryEntry attachedEntry;
    if (wantsAttached)
        attachedEntry = EntryForProject(*library, secondPath, "empty2");

    auto [sharedRestore, card] = cards->GetIsRestoringSharedCard();
    card.m_projectName = mainEntry.name;
    card.m_projectName_2 = wantsAttached ? attachedEntry.name : "\n";
    card.m_has_2 = wantsAttached;
    cards->RestoreState(card, sharedRestore, force);
    return true;
}

bool zvApplication::DeferToFrameThread(void (zvApplication::*call)())
{
    if (!m_hasGlfw || std::this_thread::get_id() == m_frameThread)
        return false;
    TaskManager::GetInstance().PushMainThreadJob(new MainThreadJob([this, call] { (this->*call)(); }));
    return true;
}

void zvApplication::CloseOpenedProject()
{
    if (DeferToFrameThread(&zvApplication::CloseOpenedProject))
        return;
    if (!m_core || !m_core->GetCurrentProject())
        return;
    m_core->CloseProjects();
    if (MenuStateMachine* menus = m_core->GetMenuStateMachine())
    {
        menus->ClearStates();
        menus->PushEmptyState();
    }
    if (VoiceCmd::VoiceCommandManager* voice = m_core->GetVoiceCommandManager())
        voice->ResetStates();
    // A narration or presentation that plays places the camera itself.
    const NarrationPlayer* narration = m_core->GetNarrationPlayer();
    const PresentationManager* presentations = m_core->GetPresentationManager();
    if ((narration && narration->GetState() == NarrationPlayer::Playing) ||
        (presentations && presentations->GetState() == PresentationManager::Playing))
        return;
    ResetCameraTransformation();
}

void zvApplication::OpenProjectList()
{
    if (DeferToFrameThread(&zvApplication::OpenProjectList))
        return;
    if (!m_core)
        return;
    if (m_core->GetCurrentProject())
        m_core->CloseProjects();
    if (MenuStateMachine* menus = m_core->GetMenuStateMachine())
    {
        menus->ClearStates();
        menus->PushEmptyState();
        menus->PushMainMenuState();
    }
}

void zvApplication::OpenHelpMenu()
{
    if (!m_core)
        return;
    MenuStateMachine* menus = m_core->GetMenuStateMachine();
    if (!menus)
        return;
    // The help menu fills view 0 of the virtual display, which popping may hide.
    VirtualDisplay* display = m_core->GetVirtualDisplay();
    if (display)
        display->SetViewVisible(0, true);
    const uint8_t parent = m_core->GetCurrentProject() ? MenuStateMachine::kProjectViewType : kEmptyStateType;
    PopUntilType(*menus, parent);
    if (display)
        display->SetViewVisible(0, true);
    menus->PushHelpMenuState();
    menus->SetMenusOpen(true);
}

void zvApplication::ToggleVisibleRoom()
{
    RoomManager* room = m_core ? m_core->GetRoom() : nullptr;
    if (!room)
        return;
    room->SetRoomVisibleState(!room->GetRoomVisibilityState());
    if (MultiplayerClient* client = m_core->GetMultiplayerClient())
        client->UpdateIsRoomOn(room->GetRoomVisibilityState());
    MenuStateMachine* menus = m_core->GetMenuStateMachine();
    if (TQ::EventManager* events = menus ? menus->GetHost().GetEventManager() : nullptr)
    {
        TQ::BasicEvents::GUIAction refresh;
        refresh.action = "refresh";
        refresh.argument = "button_octreeTab";
        events->SendEvent(refresh);
    }
}

void zvApplication::OnShow()
{
    VRSelector* selector = GetVRSelector();
    if (!selector || selector->ShouldUseVirtualDisplay() || !m_core->GetProject())
        return;
    if (ISelectorKeyFrames* keyFrames = selector->GetServices().keyFrames)
        keyFrames->SetPlayIntroSequence(true);
}

void zvApplication::OnHotKey(int id)
{
    if (id == kProfilerHotKey)
        ProfilerWindow::Instance().Open();
}

std::vector<ServerInfo> zvApplication::DiscoverLocalServers()
{
    MultiplayerClient* client = m_core ? m_core->GetMultiplayerClient() : nullptr;
    if (!client)
        return {};
    client->Init();
    client->DiscoverLocalServers();
    // The answers of the local network have arrived by then.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    client->Update(0.1f);
    return client->GetLocalServerList();
}
