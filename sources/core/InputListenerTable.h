#pragma once

#include "menustates/MenuHost.h"

#include <vector>

// The desktop input listeners that menu states register by owner: a key code of
// the application's table, a mask (1 pressed, 2 released) and a callback.
//
// The table only keeps them: nothing in this build dispatches desktop input yet.
// The input manager serves them through Dispatch once it exists.
class InputListenerTable
{
public:
    struct Listener
    {
        const void* owner = nullptr;
        int code = 0;
        int mask = 0;
        IMenuHost::InputCallback callback;
        bool enabled = true;
    };

    void Add(const void* owner, int code, int mask, IMenuHost::InputCallback callback);
    void SetEnabled(const void* owner, bool enabled);
    void Remove(const void* owner);

    // Calls every enabled listener of the code whose mask shares a bit with `mask`;
    // a callback may add or remove listeners. False when none was called.
    bool Dispatch(int code, int mask);

    const std::vector<Listener>& GetListeners() const { return m_listeners; }

private:
    std::vector<Listener> m_listeners;
};
