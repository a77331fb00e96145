#pragma once

#include "menustates/MenuState.h"

#include <cstdint>

// Lies on the root while a project is open: creates the project on entry, steps
// through time points and turns the project with desktop keys, and closes the
// projects on exit.
class ProjectViewState : public MenuState
{
public:
    using MenuState::MenuState;

    void Enter() override;
    void Exit() override;
    void Update(float dt) override;
    bool IsSceneLayer() const override { return true; }
    bool IsMenuPanel() const override { return false; }
    uint8_t GetType() const override { return 7; }

private:
    // Per axis: bit 0 turns the negative way, bit 1 the positive way.
    uint32_t m_rotateX = 0;
    uint32_t m_rotateY = 0;
    uint32_t m_rotateZ = 0;
};
