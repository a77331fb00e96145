#include "toolchain/components/multiplayertool/MultiplayerToolMenuHandler.h"

#include "audio/AudioScene.h"
#include "configsettings/ConfigManager.h"
#include "core/Core.h"
#include "ddehandler/DDEHandler.h"
#include "menustates/MenuState.h"
#include "menustates/MenuStateMachine.h"
#include "multiplayer/LocalRoomFinder.h"
#include "multiplayer/MultiplayerClient.h"
#include "multiplayer/SessionEndpoints.h"
#include "platform/netadapters/NetworkAdapters.h"
#include "startup/StateProcessorRegister.h"
#include "statesync/GlobalState.h"
#include "statesync/WorldState.h"
#include "taskmanager/taskmanager.h"
#include "toolchain/Tool.h"
#include "toolchain/components/MenuElementEdits.h"
#include "tqframework/camera/VRWorldTransform.h"
#include "tqframework/logging/Logging.h"
#include "tqframework/tqgui/GUIElement.h"
#include "tqframework/tqgui/GUILoader.h"
#include "tqframework/tqgui/GUIScrollWindow.h"
#include "tqframework/tqgui/GUISlider.h"
#include "vrselector/VRSelector.h"

#include <glm/geometric.hpp>
#include <glm/gtc/type_ptr.hpp>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <exception>
#include <vector>

namespace
{
constexpr int kMultiplayerMenuIdle = 0;
constexpr int kMultiplayerMenuConnected = 2;
constexpr int kMultiplayerUserNamesSlot = 11;
const char* const kMultiplayerScrollWindow = "user_volumes_scrollwindow";
const char* const kMultiplayerLineName = "item_root";
const char* const kMultiplayerMirrorCheckBox = "enable_mirror_mode_checkbox";
const char* const kRoomsScrollWindow = "rooms_scrollwindow";
const char* const kRoomLineName = "room_root";
const char* const kRoomsStatusLabel = "rooms_status_label";

const StateSync::GlobalState* SharedGlobals(const Core* core)
{
    const StateSync::WorldState* state = core ? core->GetWorldState() : nullptr;
    return state ? reinterpret_cast<const StateSync::GlobalState*>(state->GetGlobalBytes()) : nullptr;
}

std::string GainText(float gain)
{
    char text[32];
    std::snprintf(text, sizeof(text), "%.1fx", gain);
    return text;
}

// Every user's name by slot; a list a peer cut short or damaged gives empty names.
std::vector<std::string> SharedUserNames(const Core* core)
{
    std::vector<std::string> names;
    if (const StateSync::WorldState* state = core ? core->GetWorldState() : nullptr)
    {
        try
        {
            state->m_dynamicState.GetEntry(kMultiplayerUserNamesSlot, names);
        }
        catch (const std::exception&)
        {
            names.clear();
        }
    }
    names.resize(StateSync::kUserSlots);
    return names;
}

std::string DottedText(uint32_t address)
{
    return std::to_string(address >> 24) + "." + std::to_string((address >> 16) & 0xFF) + "." +
           std::to_string((address >> 8) & 0xFF) + "." + std::to_string(address & 0xFF);
}

// Where a room answered from, as the line shows it.
std::string RoomHostText(const ServerInfo& room)
{
    const std::string host = (room.address >> 24) == 127 ? "this computer" : DottedText(room.address);
    return host + ", port " + std::to_string(room.port);
}

// The room the client is in, as the room list marks it.
std::string CurrentRoomKey(const Core* core)
{
    const MultiplayerClient* client = core ? core->GetMultiplayerClient() : nullptr;
    if (!client || client->GetState() != MultiplayerClient::Connected)
        return std::string();
    // The port is known once the room has answered: the list is looked at again then.
    const ServerInfo& server = client->GetServer();
    return std::to_string(server.address) + " " + std::to_string(server.port) + " " + server.name;
}

void PaintActive(GUIElement* element, bool active)
{
    if (!element)
        return;
    element->SetActive(active);
    PaintWithColourVariable(element, active ? "Accent" : "InactiveLightGray");
}
} // namespace

MultiplayerToolMenuHandler::MultiplayerToolMenuHandler(Tool* tool) : ToolMenuHandler(tool)
{
    m_userItemTemplate.reset(GUILoader::GetInstance().LoadDOC(kUserItemFile));
    if (!m_userItemTemplate)
        LogMessage(LogWarning, "The user line template %s cannot be read", kUserItemFile);
    m_roomItemTemplate.reset(GUILoader::GetInstance().LoadDOC(kRoomItemFile));
    if (!m_roomItemTemplate)
        LogMessage(LogWarning, "The room line template %s cannot be read", kRoomItemFile);
}

MultiplayerToolMenuHandler::~MultiplayerToolMenuHandler() = default;

GUIElement* MultiplayerToolMenuHandler::LoadMenu()
{
    m_menuRoot = GUILoader::GetInstance().LoadDOC(kMenuFile);
    m_roomStatus.clear();
    if (!m_menuRoot)
        return nullptr;
    RebuildUserList();
    UpdateEmotionButtons();
    UpdateMuteIcon();
    RebuildRoomList();
    return m_menuRoot;
}

GUIElement* MultiplayerToolMenuHandler::Find(const std::string& name)
{
    GUIElement* element = m_menuRoot ? m_menuRoot->FindChild(name) : nullptr;
    if (!element && m_menuRoot && m_reportedMissing.insert(name).second)
        LogMessage(LogWarning, "The multiplayer menu has no element %s", name.c_str());
    return element;
}

void MultiplayerToolMenuHandler::MarkMenusDirty()
{
    const Core* core = GetTool()->GetCore();
    MultiplayerClient* client = core ? core->GetMultiplayerClient() : nullptr;
    if (!client)
        return;
    std::pair<bool, bool> dirty = client->GetAreMenusDirty();
    (GetTool()->GetHandFlag() ? dirty.second : dirty.first) = true;
    client->SetAreMenusDirty(dirty);
}

bool MultiplayerToolMenuHandler::TakeMineDirty()
{
    const Core* core = GetTool()->GetCore();
    MultiplayerClient* client = core ? core->GetMultiplayerClient() : nullptr;
    if (!client)
        return false;
    std::pair<bool, bool> dirty = client->GetAreMenusDirty();
    bool& mine = GetTool()->GetHandFlag() ? dirty.first : dirty.second;
    if (!mine)
        return false;
    mine = false;
    client->SetAreMenusDirty(dirty);
    return true;
}

void MultiplayerToolMenuHandler::RegisterMenuEvents()
{
    const Core* core = GetTool()->GetCore();
    if (m_menuRoot && core && core->GetEventManager())
        m_menuRoot->RegisterEvents(core->GetEventManager(), GetTool()->GetHandFlag() ? kHand1Channel : kHand0Channel);
}

void MultiplayerToolMenuHandler::RemoveUserLines(GUIElement& scroll)
{
    RemoveLines(scroll, kMultiplayerLineName);
}

void MultiplayerToolMenuHandler::RemoveLines(GUIElement& scroll, const char* name)
{
    std::vector<GUIElement*> lines;
    scroll.ForEachChild([&](GUIElement* child) {
        if (child->GetName() == name)
            lines.push_back(child);
    });
    for (GUIElement* line : lines)
    {
        std::unique_ptr<GUIElement> removed(scroll.RemoveChild(line));
        if (removed)
            removed->UnregisterEvents();
    }
}

void MultiplayerToolMenuHandler::RebuildUserList()
{
    GUIElement* scroll = Find(kMultiplayerScrollWindow);
    if (!scroll)
    {
        MarkMenusDirty();
        return;
    }
    RemoveUserLines(*scroll);
    const Core* core = GetTool()->GetCore();
    MultiplayerClient* client = core ? core->GetMultiplayerClient() : nullptr;
    const StateSync::GlobalState* shared = SharedGlobals(core);
    AudioScene* audio = core ? core->GetAudioScene() : nullptr;
    const int own = client ? client->GetUserId() : -1;
    const uint32_t slots = client ? client->GetClientSlots() : 0;
    const int leader = shared ? (shared->narrationMenuState >> 8) & 0xFF : 0;
    int lines = 0;
    if (client && client->GetState() == kMultiplayerMenuConnected && shared && m_userItemTemplate)
    {
        const std::vector<std::string> names = SharedUserNames(core);
        for (int slot = 0; slot < static_cast<int>(StateSync::kUserSlots); ++slot)
        {
            if (slot == own || (slots & (1u << slot)) == 0)
                continue;
            std::unique_ptr<GUIElement> line(m_userItemTemplate->CloneTree());
            line->SetName(kMultiplayerLineName);
            const std::string& name = names[static_cast<size_t>(slot)];
            SetLabelText(line->FindChild("username"), name);
            // The name arrives later than the user: build the list again then.
            if (name.empty())
                client->SetAreMenusDirty({true, true});
            if (GUIElement* colour = line->FindChild("user_color"))
            {
                const uint32_t c = shared->userColors[slot];
                colour->GetProxy().SetColor(
                    glm::vec4(float((c >> 16) & 255), float((c >> 8) & 255), float(c & 255), 255.0f) / 255.0f);
            }
            const float gain = audio ? audio->GetUserGain(slot) : 1.0f;
            const std::string argument = std::to_string(slot);
            if (GUIElement* slider = line->FindChild("user_volume_slider"))
            {
                SetWidgetArgument(slider, argument);
                if (auto* value = dynamic_cast<GUISlider*>(slider))
                    value->SetValue(gain);
            }
            if (GUIElement* value = line->FindChild("user_volume_value"))
            {
                SetLabelText(value, GainText(gain));
                value->SetName("user_volume_value_" + argument);
            }
            SetWidgetArgument(line->FindChild("multiplayer_teleport_button"), argument);
            if (GUIElement* mute = line->FindChild("mute_icon"))
            {
                mute->SetName("mute_icon_" + argument);
                mute->SetVisible(gain == 0.0f);
            }
            if (GUIElement* mark = line->FindChild("leader_icon"))
                mark->SetVisible(leader != 0 && slot == leader);
            line->SetLayoutAnchor(4, 2, kLineHeight * float(lines));
            scroll->AddChild(line.release());
            ++lines;
        }
    }
    if (auto* window = dynamic_cast<GUIScrollWindow*>(scroll))
        window->SetScrollingLength(kLineHeight * float(lines));
    const bool connected = client && client->GetState() == kMultiplayerMenuConnected;
    PaintActive(Find("set_teacher_button"), leader == 0);
    PaintActive(Find("reset_teacher_button"), own >= 0 && own == leader);
    PaintActive(Find("disconnect_server_button"), connected);
    RegisterMenuEvents();
}

void MultiplayerToolMenuHandler::UpdatePage(float seconds, bool shown)
{
    if (!shown || !m_menuRoot)
    {
        if (m_roomFinder && m_roomFinder->IsAsking())
            m_roomFinder->Stop();
        return;
    }
    // Without a headset the hands' tools do not run, and the page the window shows
    // follows the session from here: a room joined from it shows its users.
    const VRSelector* selector = GetTool()->GetCore() ? GetTool()->GetCore()->GetVRSelector() : nullptr;
    if (!selector || !selector->ShouldUseVirtualDisplay())
        Update(seconds);
    if (!m_roomFinder)
        m_roomFinder = std::make_unique<LocalRoomFinder>(SessionEndpoints::FromSettings());
    const auto now = LocalRoomFinder::Clock::now();
    if (!m_roomFinder->IsAsking())
        m_roomSearchStart = now;
    const bool found = m_roomFinder->Refresh(now);
    if (found || CurrentRoomKey(GetTool()->GetCore()) != m_listedForRoom)
        RebuildRoomList();
    // The first answers come within a moment; after that, an empty list is the network's answer.
    const bool waited = now - m_roomSearchStart > 2 * LocalRoomFinder::kAskInterval;
    SetRoomStatus(waited ? "No room has answered on this network." : "Looking for rooms on this network...");
}

void MultiplayerToolMenuHandler::SetRoomStatus(const std::string& text)
{
    if (text == m_roomStatus)
        return;
    m_roomStatus = text;
    SetLabelText(Find(kRoomsStatusLabel), text);
}

bool MultiplayerToolMenuHandler::IsCurrentRoom(const ServerInfo& room) const
{
    const Core* core = GetTool()->GetCore();
    const MultiplayerClient* client = core ? core->GetMultiplayerClient() : nullptr;
    if (!client || client->GetState() != MultiplayerClient::Connected)
        return false;
    return LocalRoomFinder::IsJoinedRoom(room, client->GetServer(), Platform::NetworkAddresses());
}

void MultiplayerToolMenuHandler::RebuildRoomList()
{
    GUIElement* scroll = Find(kRoomsScrollWindow);
    if (!scroll)
        return;
    RemoveLines(*scroll, kRoomLineName);
    m_listedForRoom = CurrentRoomKey(GetTool()->GetCore());
    m_listedRooms = m_roomFinder ? m_roomFinder->GetRooms() : std::vector<ServerInfo>();
    if (!m_roomItemTemplate)
        m_listedRooms.clear();
    const std::string& ownVersion = StateProcessorRegister::GetProcessorHash();
    for (size_t i = 0; i < m_listedRooms.size(); ++i)
    {
        const ServerInfo& room = m_listedRooms[i];
        std::unique_ptr<GUIElement> line(m_roomItemTemplate->CloneTree());
        line->SetName(kRoomLineName);
        SetLabelText(line->FindChild("room_name"), room.name.empty() ? "Unnamed room" : room.name);
        SetLabelText(line->FindChild("room_host"), RoomHostText(room));
        const char* state = "Join";
        if (IsCurrentRoom(room))
            state = "In the room";
        else if (room.procHash != ownVersion)
            state = "Other version";
        SetLabelText(line->FindChild("room_state"), state);
        SetWidgetArgument(line->FindChild("join_room_button"), std::to_string(i));
        line->SetLayoutAnchor(4, 2, kRoomLineHeight * float(i));
        scroll->AddChild(line.release());
    }
    if (auto* window = dynamic_cast<GUIScrollWindow*>(scroll))
        window->SetScrollingLength(kRoomLineHeight * float(m_listedRooms.size()));
    if (GUIElement* status = Find(kRoomsStatusLabel))
        status->SetVisible(m_listedRooms.empty());
    RegisterMenuEvents();
}

void MultiplayerToolMenuHandler::JoinListedRoom(size_t index)
{
    if (index >= m_listedRooms.size())
        return;
    const Core* core = GetTool()->GetCore();
    if (DDEHandler* links = core ? core->GetDDEHandler() : nullptr)
        links->JoinFoundRoom(m_listedRooms[index]);
    RebuildRoomList();
}

void MultiplayerToolMenuHandler::UpdateEmotionButtons()
{
    const int current = ConfigManager::GetIntVariable("avatarEmotion");
    for (size_t i = 0; i < kEmotions.size(); ++i)
        PaintWithColourVariable(Find(std::string(kEmotions[i]) + "_face"),
                                static_cast<int>(i) == current ? "AccentSolid" : "White");
}

void MultiplayerToolMenuHandler::UpdateMuteIcon()
{
    const Core* core = GetTool()->GetCore();
    const MultiplayerClient* client = core ? core->GetMultiplayerClient() : nullptr;
    PaintWithColourVariable(Find("mute_icon"), client && client->GetIsMuted() ? "LightRedSolid" : "White");
}

int MultiplayerToolMenuHandler::EmotionIndex(const std::string& name)
{
    for (size_t i = 0; i < kEmotions.size(); ++i)
        if (name == kEmotions[i])
            return static_cast<int>(i);
    return 0;
}

int MultiplayerToolMenuHandler::ParseSlot(const std::string& action, const std::string& argument)
{
    try
    {
        size_t used = 0;
        const int slot = std::stoi(argument, &used);
        if (used == argument.size())
            return slot;
    }
    catch (const std::exception&)
    {
    }
    LogMessage(LogWarning, "The action %s names no user slot: \"%s\"", action.c_str(), argument.c_str());
    return -1;
}

void MultiplayerToolMenuHandler::TeleportTo(int slot)
{
    Core* core = GetTool()->GetCore();
    const StateSync::GlobalState* shared = SharedGlobals(core);
    TQ::VRWorldTransform* world = core ? core->GetVRWorldTransform() : nullptr;
    if (!shared || !world || slot < 0 || slot >= static_cast<int>(StateSync::kUserSlots))
        return;
    glm::mat4 head;
    std::memcpy(glm::value_ptr(head), shared->headTransforms[slot], sizeof(float) * 16);
    const glm::mat4& scene = world->GetSceneMatrix();
    glm::vec2 f(-head[2].x, -head[2].y);
    glm::vec2 g(-scene[2].x, -scene[2].y);
    if (glm::length(f) > 0.0f)
        f = glm::normalize(f);
    if (glm::length(g) > 0.0f)
        g = glm::normalize(g);
    const float c = glm::clamp(f.y * g.x - f.x * g.y, -1.0f, 1.0f);
    const float d = f.x * g.x + f.y * g.y;
    const float angle = d < 0.0f ? 3.1415927f - std::asin(c) : std::asin(c);
    world->SetRotation(angle);
    world->SetPosition(glm::vec3(head[3]) - world->GetHeadPosition() + world->GetPosition());
    world->StopTransitions();
}

void MultiplayerToolMenuHandler::OnGUIAction(const TQ::BasicEvents::GUIAction& event)
{
    Core* core = GetTool()->GetCore();
    MultiplayerClient* client = core ? core->GetMultiplayerClient() : nullptr;
    const std::string& name = event.action;
    if (name == "user_volume")
    {
        const int slot = ParseSlot(name, event.argument);
        if (slot < 0)
            return;
        const float gain = event.value1;
        if (AudioScene* audio = core ? core->GetAudioScene() : nullptr)
            audio->SetUserGain(slot, gain);
        SetLabelText(Find("user_volume_value_" + event.argument), GainText(gain));
        if (GUIElement* mute = Find("mute_icon_" + event.argument))
            mute->SetVisible(gain == 0.0f);
        if (!event.inProgress)
            MarkMenusDirty();
    }
    else if (name == "disconnect_multiplayer")
    {
        std::weak_ptr<bool> alive = m_alive;
        TaskManager::GetInstance().PushMainThreadJob(new MainThreadJob([this, alive, client] {
            if (alive.expired() || !client)
                return;
            if (client->GetState() != kMultiplayerMenuIdle)
            {
                client->Disconnect();
                client->Deinit();
            }
            if (GUIElement* scroll = Find(kMultiplayerScrollWindow))
                RemoveUserLines(*scroll);
            RegisterMenuEvents();
        }));
    }
    else if (name == "join_room")
    {
        const int index = ParseSlot(name, event.argument);
        if (index < 0)
            return;
        // The join rebuilds the list whose button sent the action: after the action.
        std::weak_ptr<bool> alive = m_alive;
        TaskManager::GetInstance().PushMainThreadJob(new MainThreadJob([this, alive, index] {
            if (!alive.expired())
                JoinListedRoom(static_cast<size_t>(index));
        }));
    }
    else if (name == "teleport_to")
    {
        const int slot = ParseSlot(name, event.argument);
        if (slot < 0)
            return;
        if (MenuStateMachine* menus = core ? core->GetMenuStateMachine() : nullptr)
            menus->ToggleMenusOpen();
        if (client && client->GetState() == kMultiplayerMenuConnected)
            TeleportTo(slot);
    }
    else if (name == "emotion")
    {
        const int index = EmotionIndex(event.argument);
        ConfigManager::SetIntVariable("avatarEmotion", index);
        ConfigManager::SaveConfig();
        if (ConfigManager::m_variableChangedCallback)
            ConfigManager::m_variableChangedCallback();
        UpdateEmotionButtons();
        if (client)
            client->UpdateAvatarEmotion(static_cast<uint8_t>(index));
        MarkMenusDirty();
    }
    else if (name == "mute")
    {
        if (client)
            client->SetIsMuted(!client->GetIsMuted());
        UpdateMuteIcon();
        MarkMenusDirty();
    }
    else if (name == "set_teacher")
    {
        const MenuStateMachine* menus = core ? core->GetMenuStateMachine() : nullptr;
        const MenuState* top = menus ? menus->GetTopState() : nullptr;
        const int type = top ? top->GetType() : 0;
        if (client)
            client->UpdateNarrationMenuState(static_cast<uint16_t>(client->GetUserId() * 256 + (type & 0xFF)));
    }
    else if (name == "reset_teacher")
    {
        if (client)
            client->UpdateNarrationMenuState(0);
    }
    else if (name == "enable_mirror_mode")
    {
        if (client)
        {
            client->UpdateIsMirrorModeEnabled(event.checked);
            client->UpdateConferenceTableID(1);
            client->UpdateChairCount(10);
        }
        SetElementChecked(Find(kMultiplayerMirrorCheckBox), !event.checked);
    }
}

void MultiplayerToolMenuHandler::Update(float /*seconds*/)
{
    const Core* core = GetTool()->GetCore();
    const MultiplayerClient* client = core ? core->GetMultiplayerClient() : nullptr;
    const StateSync::GlobalState* shared = SharedGlobals(core);
    if (!client || !m_menuRoot)
        return;
    const uint32_t slots = client->GetClientSlots();
    const auto state = static_cast<uint8_t>(client->GetState());
    const auto leader = static_cast<uint8_t>(shared ? (shared->narrationMenuState >> 8) & 0xFF : 0);
    if (slots != m_lastClientSlots || state != m_lastClientState || leader != m_lastLeader)
    {
        m_lastClientSlots = slots;
        m_lastClientState = state;
        m_lastLeader = leader;
        RebuildUserList();
    }
    else if (TakeMineDirty())
    {
        RebuildUserList();
        UpdateEmotionButtons();
        UpdateMuteIcon();
    }
    if (shared)
        SetElementChecked(Find(kMultiplayerMirrorCheckBox), shared->isMirrorModeEnabled != 0);
}
