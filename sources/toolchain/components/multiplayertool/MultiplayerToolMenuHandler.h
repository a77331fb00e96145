#pragma once

#include "network/ServerInfo.h"
#include "toolchain/ToolMenuHandler.h"

#include <array>
#include <chrono>
#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <vector>

class GUIElement;
class LocalRoomFinder;

// The multiplayer tool's page: one line per other user of the session (name, colour,
// voice volume, teleport, presenter mark), the own avatar's emotion, the microphone,
// the presenter's role, the room's mirror mode and leaving the session. The list is
// rebuilt when the session's users, state or presenter change, or when the other
// hand's page marks the menus dirty. While the page is shown it also lists the rooms
// of the local network, asked every few seconds; a click on a room joins it as a
// room link does. An element the page expects and does not find is logged once and
// its part is left out. Frame thread only.
class MultiplayerToolMenuHandler : public ToolMenuHandler
{
public:
    static constexpr const char* kMenuFile = "MultiplayerToolMenu.xml";
    static constexpr const char* kUserItemFile = "MultiplayerUserItemTemplate.xml";
    // The shared emotions by the number that is stored and sent.
    static constexpr std::array<const char*, 5> kEmotions = {"neutral", "happy", "sad", "angry", "party"};
    // One user line is this many points high.
    static constexpr float kLineHeight = 165.0f;
    static constexpr const char* kRoomItemFile = "MultiplayerRoomItemTemplate.xml";
    // One room line is this many points high.
    static constexpr float kRoomLineHeight = 128.0f;

    explicit MultiplayerToolMenuHandler(Tool* tool);
    ~MultiplayerToolMenuHandler() override;

    GUIElement* LoadMenu() override;
    void OnGUIAction(const TQ::BasicEvents::GUIAction& event) override;
    void Update(float seconds) override;
    bool UsesChannel32() const override { return true; }
    // Lists the rooms of the network while the page is shown, and lets the socket go
    // when it is not; without a headset it keeps the rest of the shown page in step
    // with the session too.
    void UpdatePage(float seconds, bool shown) override;

    void RebuildUserList();
    void UpdateEmotionButtons();
    void UpdateMuteIcon();
    // The listed rooms again, from what the network answered last.
    void RebuildRoomList();
    // The rooms the page lists, in their order.
    const std::vector<ServerInfo>& GetListedRooms() const { return m_listedRooms; }
    // The emotion number of a name; 0 for any name outside the table.
    static int EmotionIndex(const std::string& name);
    // Places the own head where the user's head is.
    void TeleportTo(int slot);

private:
    GUIElement* Find(const std::string& name);
    // Marks the other hand's page (or, with both, both pages) for rebuilding.
    void MarkMenusDirty();
    bool TakeMineDirty();
    void RegisterMenuEvents();
    void RemoveUserLines(GUIElement& scroll);
    // A slot argument of an action, or -1 with a log line.
    static int ParseSlot(const std::string& action, const std::string& argument);
    void SetRoomStatus(const std::string& text);
    void RemoveLines(GUIElement& scroll, const char* name);
    bool IsCurrentRoom(const ServerInfo& room) const;
    void JoinListedRoom(size_t index);

    std::unique_ptr<GUIElement> m_userItemTemplate;
    std::unique_ptr<GUIElement> m_roomItemTemplate;
    std::unique_ptr<LocalRoomFinder> m_roomFinder;
    std::vector<ServerInfo> m_listedRooms;
    std::chrono::steady_clock::time_point m_roomSearchStart{};
    // The status line's text as last set; empty for the document's own.
    std::string m_roomStatus;
    // The room the client was in when the list was built: "" when in none.
    std::string m_listedForRoom;
    uint8_t m_lastClientState = 255;
    uint32_t m_lastClientSlots = 0;
    uint8_t m_lastLeader = 0;
    std::set<std::string> m_reportedMissing;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};
