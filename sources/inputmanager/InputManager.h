#pragma once

#include "inputmanager/InputListener.h"
#include "tqframework/events/BasicEvents.h"
#include "tqframework/events/EventManager.h"

#include <functional>
#include <map>
#include <memory>
#include <vector>

// The desktop shortcut table: it maps input codes (0 to 2 the left, right and
// middle mouse buttons, 3 to 64 the keys of the desktop window, 79 the wheel) to
// listeners and calls those whose mask matches the incoming action. It receives
// the desktop key, mouse-button and scroll events; the owner registers it for them
// on every channel. Frame thread only.
class InputManager : public TQ::EventReceiver<TQ::BasicEvents::OnKeyEvent>,
                     public TQ::EventReceiver<TQ::BasicEvents::OnMouseButtonEvent>,
                     public TQ::EventReceiver<TQ::BasicEvents::OnScrollEvent>
{
public:
    static constexpr int kWheelCode = 79;

    using ListenerList = std::vector<std::unique_ptr<InputListener>>;

    InputManager() = default;
    ~InputManager() override;
    InputManager(const InputManager&) = delete;
    InputManager& operator=(const InputManager&) = delete;

    // Registers all three receivers with the manager on every channel.
    void Register(TQ::EventManager& events);

    // Appends the listener to the code's list; the manager owns it from now on.
    void AddListener(int code, std::unique_ptr<InputListener> listener);
    void AddListener(int code, int mask, std::function<void()> function, const void* owner = nullptr);

    // Every listener registered by the owner, on every code.
    void RemoveOwner(const void* owner);
    void SetOwnerEnabled(const void* owner, bool enabled);

    // Calls the listeners of the code whose mask matches the action, in the order
    // they were added. Listeners added meanwhile wait for the next input; listeners
    // removed meanwhile are not called.
    void Dispatch(int code, int action);
    // Sums wheel deltas; each whole step up or down fires the wheel listeners of
    // that direction once, and the rest of the delta is dropped.
    void OnScroll(float delta);

    const std::map<int, ListenerList>& GetListeners() const { return m_listeners; }

    void EventReceiver_OnEvent(const TQ::BasicEvents::OnKeyEvent& event) override;
    void EventReceiver_OnEvent(const TQ::BasicEvents::OnMouseButtonEvent& event) override;
    void EventReceiver_OnEvent(const TQ::BasicEvents::OnScrollEvent& event) override;

private:
    void Invoke(const std::vector<InputListener*>& collected);
    void FireWheel(int mask);
    void SweepRemoved();

    std::map<int, ListenerList> m_listeners;
    float m_wheel = 0.0f;
    // While listeners run, removed ones are only disabled and marked; they are
    // deleted once the outermost call has returned.
    int m_invokeDepth = 0;
    std::vector<const InputListener*> m_removed;
};
