#include "core/InputListenerTable.h"

#include <algorithm>

void InputListenerTable::Add(const void* owner, int code, int mask, IMenuHost::InputCallback callback)
{
    m_listeners.push_back({owner, code, mask, std::move(callback), true});
}

void InputListenerTable::SetEnabled(const void* owner, bool enabled)
{
    for (Listener& listener : m_listeners)
        if (listener.owner == owner)
            listener.enabled = enabled;
}

void InputListenerTable::Remove(const void* owner)
{
    std::erase_if(m_listeners, [owner](const Listener& listener) { return listener.owner == owner; });
}

bool InputListenerTable::Dispatch(int code, int mask)
{
    // A callback may change the table (a key that closes a menu removes its listeners).
    std::vector<const void*> owners;
    std::vector<IMenuHost::InputCallback> callbacks;
    for (const Listener& listener : m_listeners)
        if (listener.enabled && listener.code == code && (listener.mask & mask) != 0 && listener.callback)
        {
            owners.push_back(listener.owner);
            callbacks.push_back(listener.callback);
        }
    for (size_t i = 0; i < callbacks.size(); ++i)
    {
        // A listener removed by an earlier callback of this key is not called.
        const void* owner = owners[i];
        const bool present = std::any_of(m_listeners.begin(), m_listeners.end(),
                                         [owner](const Listener& listener) { return listener.owner == owner; });
        if (present)
            callbacks[i]();
    }
    return !callbacks.empty();
}
