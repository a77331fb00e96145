#include "tqframework/events/EventManager.h"

#include <atomic>

namespace TQ
{
uint32_t EventManager::NextEventTypeId()
{
    static std::atomic<uint32_t> s_nextId{0};
    return s_nextId++;
}

void EventManager::RemoveReceiver(const EventReceiverBase* receiver)
{
    for (auto& [id, list] : m_lists)
        list->Remove(receiver);
}
} // namespace TQ
