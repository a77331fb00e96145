#pragma once

#include "menustates/MenuState.h"

#include <cstdint>
#include <functional>

class GUIElement;

// Every tool of the tool list as a grid of icon buttons, rows of eight: the tools
// each hand holds are marked, those restricted for the current project greyed, and
// a pressed tool goes into the hand whose controller pressed it.
class ToolSelectionMenuState : public MenuState
{
public:
    static constexpr int kColumns = 8;

    using MenuState::MenuState;
    ~ToolSelectionMenuState() override;

    void Enter() override;
    void Update(float dt) override;
    uint8_t GetType() const override { return 8; }
    bool IsMenuPanel() const override { return true; }
    void RefreshTools() override;

private:
    void BuildButtons();
    void RefreshButton(GUIElement* button);

    GUIElement* m_toolList = nullptr;
    std::function<void(GUIElement*)> m_refreshButton;
};
