#pragma once

#include "toolchain/ToolMenuHandler.h"

#include <array>
#include <cstdint>
#include <memory>
#include <set>
#include <string>

class GUIElement;

// The multiplayer tool's page: one line per other user of the session (name, colour,
// voice volume, teleport, presenter mark), the own avatar's emotion, the microphone,
// the presenter's role, the room's mirror mode and leaving the session. The list is
// rebuilt when the session's users, state or presenter change, or when the other
// hand's page marks the menus dirty. An element the page expects and does not find
// is logged once and its part is left out. Frame thread only.
class MultiplayerToolMenuHandler : public ToolMenuHandler
{
public:
    static constexpr const char* kMenuFile = "MultiplayerToolMenu.xml";
    static constexpr const char* kUserItemFile = "MultiplayerUserItemTemplate.xml";
    // The shared emotions by the number that is stored and sent.
    static constexpr std::array<const char*, 5> kEmotions = {"neutral", "happy", "sad", "angry", "party"};
    // One user line is this many points high.
    static constexpr float kLineHeight = 165.0f;

    explicit MultiplayerToolMenuHandler(Tool* tool);
    ~MultiplayerToolMenuHandler() override;

    GUIElement* LoadMenu() override;
    void OnGUIAction(const TQ::BasicEvents::GUIAction& event) override;
    void Update(float seconds) override;
    bool UsesChannel32() const override { return true; }

    void RebuildUserList();
    void UpdateEmotionButtons();
    void UpdateMuteIcon();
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

    std::unique_ptr<GUIElement> m_userItemTemplate;
    uint8_t m_lastClientState = 255;
    uint32_t m_lastClientSlots = 0;
    uint8_t m_lastLeader = 0;
    std::set<std::string> m_reportedMissing;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};
