#pragma once

#include "tqframework/events/BasicEvents.h"

#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <vector>

// The GUI's press notice, defined with the GUI; receivers hold only pointers to it.
struct GUIPressEvent;

// Typed publish-subscribe on the frame thread. An object receives events of type
// T by deriving from TQ::EventReceiver<T> and registering with the one
// EventManager; an event reaches every registered, unpaused receiver whose mask
// shares a bit with the event's mask, in registration order. Nothing is locked.

namespace TQ
{
class EventManager;

// Shared by all receiver bases of one object (a virtual base), so pausing the
// object silences every event type it receives.
class EventReceiverBase
{
public:
    virtual ~EventReceiverBase() = default;

    void SetEventReceiverPaused(bool paused) { m_paused = paused; }
    bool IsEventReceiverPaused() const { return m_paused; }

protected:
    bool m_paused = false;
};

template <class T>
class EventReceiver : public virtual EventReceiverBase
{
public:
    EventReceiver() = default;
    // A copy knows the manager but is not registered.
    EventReceiver(const EventReceiver& other) : EventReceiverBase(other), m_eventManager(other.m_eventManager) {}
    EventReceiver& operator=(const EventReceiver& other)
    {
        m_paused = other.m_paused;
        m_eventManager = other.m_eventManager;
        return *this;
    }
    // Leaves the manager's list of T.
    virtual ~EventReceiver();

    virtual void EventReceiver_OnEvent(const T& event) = 0;

private:
    friend class EventManager;
    EventManager* m_eventManager = nullptr;
};

class EventManager
{
public:
    static constexpr uint64_t kDefaultMask = 0x7FFFFFFFFFFFFFFFull;

    class ReceiverListBase
    {
    public:
        virtual ~ReceiverListBase() = default;
        // Removes every receiver that belongs to the given object.
        virtual void Remove(const EventReceiverBase* receiver) = 0;
    };

    template <class T>
    class ReceiverList : public ReceiverListBase
    {
    public:
        void Remove(const EventReceiverBase* receiver) override
        {
            const void* object = dynamic_cast<const void*>(receiver);
            std::erase_if(m_receivers,
                          [&](EventReceiver<T>* entry) { return dynamic_cast<const void*>(entry) == object; });
        }

        std::vector<EventReceiver<T>*> m_receivers;
        // One buffer per nesting depth: a handler that sends an event of its own
        // type gets a snapshot of its own and leaves the outer dispatch's intact.
        // A deque, so that growing it moves no buffer that a dispatch is using.
        std::deque<std::vector<EventReceiver<T>*>> m_snapshots;
        size_t m_dispatchDepth = 0;
        std::map<EventReceiver<T>*, uint64_t> m_masks;
    };

    EventManager() = default;
    EventManager(const EventManager&) = delete;
    EventManager& operator=(const EventManager&) = delete;

    // 0, 1, 2, ... in the order in which event types are first used; valid for
    // this process only.
    template <class T>
    static uint32_t GetEventTypeId()
    {
        static const uint32_t s_id = NextEventTypeId();
        return s_id;
    }

    template <class T>
    ReceiverList<T>& GetReceivers()
    {
        std::unique_ptr<ReceiverListBase>& list = m_lists[GetEventTypeId<T>()];
        if (!list)
            list = std::make_unique<ReceiverList<T>>();
        return static_cast<ReceiverList<T>&>(*list);
    }

    // Adding a receiver again keeps its place and replaces its mask.
    template <class T>
    void AddReceiver(EventReceiver<T>* receiver, uint64_t mask = kDefaultMask)
    {
        ReceiverList<T>& list = GetReceivers<T>();
        bool present = false;
        for (EventReceiver<T>* entry : list.m_receivers)
            present = present || entry == receiver;
        if (!present)
            list.m_receivers.push_back(receiver);
        list.m_masks[receiver] = mask;
        receiver->m_eventManager = this;
    }

    // AddReceiver under the names with which the tool menus attach.
    void AddGUIActionReceiver(EventReceiver<BasicEvents::GUIAction>* receiver, uint64_t mask = kDefaultMask)
    {
        AddReceiver(receiver, mask);
    }
    void AddGUIPressReceiver(EventReceiver<::GUIPressEvent>* receiver, uint64_t mask = kDefaultMask)
    {
        AddReceiver(receiver, mask);
    }

    template <class T>
    void Detach(EventReceiver<T>* receiver)
    {
        ReceiverList<T>& list = GetReceivers<T>();
        std::erase(list.m_receivers, receiver);
        list.m_masks.erase(receiver);
    }

    // Takes the object out of the receiver list of every type. Its masks stay, so
    // a later registration brings its own.
    void RemoveReceiver(const EventReceiverBase* receiver);

    template <class T>
    void SendEvent(const T& event, uint64_t mask = kDefaultMask)
    {
        ReceiverList<T>& list = GetReceivers<T>();
        if (list.m_dispatchDepth == list.m_snapshots.size())
            list.m_snapshots.emplace_back();
        std::vector<EventReceiver<T>*>& snapshot = list.m_snapshots[list.m_dispatchDepth];
        snapshot.assign(list.m_receivers.begin(), list.m_receivers.end());

        struct DepthGuard
        {
            size_t& depth;
            explicit DepthGuard(size_t& d) : depth(d) { ++depth; }
            ~DepthGuard() { --depth; }
        } guard(list.m_dispatchDepth);

        for (EventReceiver<T>* receiver : snapshot)
        {
            // A receiver detached (or destroyed) since the snapshot has no mask.
            const auto found = list.m_masks.find(receiver);
            if (found == list.m_masks.end())
                continue;
            if (receiver->IsEventReceiverPaused())
                continue;
            if ((found->second & mask) == 0)
                continue;
            receiver->EventReceiver_OnEvent(event);
        }
    }

private:
    static uint32_t NextEventTypeId();

    std::map<uint32_t, std::unique_ptr<ReceiverListBase>> m_lists;
};

template <class T>
EventReceiver<T>::~EventReceiver()
{
    if (m_eventManager)
        m_eventManager->Detach<T>(this);
}
} // namespace TQ
