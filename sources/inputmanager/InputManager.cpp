#include "inputmanager/InputManager.h"

#include "tqframework/tqassert.h"

#include <algorithm>

namespace
{
bool Matches(int mask, int action)
{
    if ((mask & action & (InputListener::kPress | InputListener::kRelease | InputListener::kRepeat)) != 0)
        return true;
    // The wheel directions match only exactly.
    return mask == action && (action == InputListener::kWheelUp || action == InputListener::kWheelDown);
}
} // namespace

InputManager::~InputManager() = default;

void InputManager::Register(TQ::EventManager& events)
{
    events.AddReceiver<TQ::BasicEvents::OnKeyEvent>(this, TQ::EventManager::kDefaultMask);
    events.AddReceiver<TQ::BasicEvents::OnMouseButtonEvent>(this, TQ::EventManager::kDefaultMask);
    events.AddReceiver<TQ::BasicEvents::OnScrollEvent>(this, TQ::EventManager::kDefaultMask);
}

void InputManager::AddListener(int code, std::unique_ptr<InputListener> listener)
{
    ZVASSERT(listener != nullptr, "An input listener needs an object");
    if (listener)
        m_listeners[code].push_back(std::move(listener));
}

void InputManager::AddListener(int code, int mask, std::function<void()> function, const void* owner)
{
    ZVASSERT(function != nullptr, "An input listener needs something to call");
    if (function)
        AddListener(code, std::make_unique<FunctionInputListener>(mask, std::move(function), owner));
}

void InputManager::RemoveOwner(const void* owner)
{
    for (auto& [code, list] : m_listeners)
        for (const std::unique_ptr<InputListener>& listener : list)
            if (listener->GetOwner() == owner)
            {
                listener->SetEnabled(false);
                m_removed.push_back(listener.get());
            }
    if (m_invokeDepth == 0)
        SweepRemoved();
}

void InputManager::SetOwnerEnabled(const void* owner, bool enabled)
{
    for (auto& [code, list] : m_listeners)
        for (const std::unique_ptr<InputListener>& listener : list)
            if (listener->GetOwner() == owner &&
                std::find(m_removed.begin(), m_removed.end(), listener.get()) == m_removed.end())
                listener->SetEnabled(enabled);
}

void InputManager::SweepRemoved()
{
    if (m_removed.empty())
        return;
    for (auto& [code, list] : m_listeners)
        std::erase_if(list, [this](const std::unique_ptr<InputListener>& listener) {
            return std::find(m_removed.begin(), m_removed.end(), listener.get()) != m_removed.end();
        });
    m_removed.clear();
}

void InputManager::Invoke(const std::vector<InputListener*>& collected)
{
    // A listener may remove listeners (a key that closes a menu takes the menu's
    // keys with it) or start another dispatch; the collected ones stay alive until
    // the outermost call returns.
    ++m_invokeDepth;
    for (InputListener* listener : collected)
        listener->Invoke();
    --m_invokeDepth;
    if (m_invokeDepth == 0)
        SweepRemoved();
}

void InputManager::Dispatch(int code, int action)
{
    const auto found = m_listeners.find(code);
    if (found == m_listeners.end())
        return;
    std::vector<InputListener*> collected;
    for (const std::unique_ptr<InputListener>& listener : found->second)
        if (Matches(listener->GetMask(), action))
            collected.push_back(listener.get());
    Invoke(collected);
}

void InputManager::FireWheel(int mask)
{
    const auto found = m_listeners.find(kWheelCode);
    if (found == m_listeners.end())
        return;
    std::vector<InputListener*> collected;
    for (const std::unique_ptr<InputListener>& listener : found->second)
        if (listener->GetMask() == mask)
            collected.push_back(listener.get());
    Invoke(collected);
}

void InputManager::OnScroll(float delta)
{
    m_wheel += delta;
    if (m_wheel >= 1.0f)
    {
        m_wheel = 0.0f;
        FireWheel(InputListener::kWheelUp);
    }
    if (m_wheel <= -1.0f)
    {
        m_wheel = 0.0f;
        FireWheel(InputListener::kWheelDown);
    }
}

void InputManager::EventReceiver_OnEvent(const TQ::BasicEvents::OnKeyEvent& event)
{
    Dispatch(event.key, event.action);
}

void InputManager::EventReceiver_OnEvent(const TQ::BasicEvents::OnMouseButtonEvent& event)
{
    Dispatch(event.button, event.action);
}

void InputManager::EventReceiver_OnEvent(const TQ::BasicEvents::OnScrollEvent& event)
{
    OnScroll(event.offset);
}
