#pragma once

#include "menustates/MenuState.h"

#include <glm/vec2.hpp>

#include <array>
#include <cstdint>

class GUIDraggable;
class IMenuVolumeProject;

// Gives each channel of the current volume project one of ten colours: the user
// drags the end point of a channel's wire onto a colour row. A check box switches
// between the colour-blind palette and the usual one.
class ColorSwitchMenuState : public MenuState
{
public:
    static constexpr int kMaxChannels = 4;
    static constexpr int kColorCount = 10;

    explicit ColorSwitchMenuState(MenuStateMachine* machine);

    void Enter() override;
    void Update(float dt) override;
    void Close() override;
    bool IsMenuPanel() const override { return true; }
    uint8_t GetType() const override { return 4; }

    // Its own comparison of action names; names it does not know are ignored.
    void EventReceiver_OnEvent(const TQ::BasicEvents::GUIAction& event) override;

    int GetColorId(int channel) const { return m_colorIds[static_cast<size_t>(channel)]; }
    int GetChannelCount() const { return m_channelCount; }

private:
    IMenuVolumeProject* Project() const;
    void ToggleColorBlindMode();
    void ReadChannels();
    void ShowChannelBlocks();
    void DropEndPoint(int channel, const glm::vec2& position, float top, float pitch);

    std::array<GUIElement*, kMaxChannels> m_wires{};
    std::array<GUIElement*, kMaxChannels> m_channelLabels{};
    std::array<GUIElement*, kMaxChannels> m_labelBackgrounds{};
    std::array<GUIDraggable*, kMaxChannels> m_endPoints{};
    GUIElement* m_colorsBlock = nullptr;
    GUIElement* m_channelBlock = nullptr;
    std::array<float, kMaxChannels> m_wireStarts{};
    std::array<int32_t, kMaxChannels> m_colorIds{0, 3, 5, 6};
    int32_t m_channelCount = 0;
    std::array<bool, kMaxChannels> m_wasDragging{};
    std::array<glm::vec2, kMaxChannels> m_wireEnds{};
};
