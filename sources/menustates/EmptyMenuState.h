#pragma once

#include "menustates/MenuState.h"

// The root of the state stack: no document, no menu.
class EmptyMenuState : public MenuState
{
public:
    using MenuState::MenuState;
    void Enter() override {}
    // Outside demo mode the virtual display comes back in front of the user.
    void Close() override;
};
