#pragma once

#include <functional>
#include <utility>

// One desktop shortcut: an action mask (1 press, 2 release, 4 repeat, or exactly 8
// wheel up / 16 wheel down), an enabled flag, and what to call. The owner is the
// object that registered it, so that it can silence or drop all of its listeners
// at once.
class InputListener
{
public:
    enum Mask : int
    {
        kPress = 1,
        kRelease = 2,
        kRepeat = 4,
        kWheelUp = 8,
        kWheelDown = 16,
    };

    InputListener(int mask, const void* owner) : m_mask(mask), m_owner(owner) {}
    virtual ~InputListener() = default;
    InputListener(const InputListener&) = delete;
    InputListener& operator=(const InputListener&) = delete;

    // Calls the target unless the listener is disabled.
    virtual void Invoke() = 0;

    int GetMask() const { return m_mask; }
    bool IsEnabled() const { return m_enabled; }
    void SetEnabled(bool enabled) { m_enabled = enabled; }
    const void* GetOwner() const { return m_owner; }

private:
    int m_mask = 0;
    bool m_enabled = true;
    const void* m_owner = nullptr;
};

// A listener that calls a function object.
class FunctionInputListener final : public InputListener
{
public:
    FunctionInputListener(int mask, std::function<void()> function, const void* owner = nullptr)
        : InputListener(mask, owner), m_function(std::move(function))
    {
    }

    void Invoke() override
    {
        if (IsEnabled())
            m_function();
    }

private:
    std::function<void()> m_function;
};

// A listener that calls a member function of its owner.
template <class T>
class MemberInputListener final : public InputListener
{
public:
    MemberInputListener(int mask, T* object, void (T::*method)()) : InputListener(mask, object), m_object(object), m_method(method)
    {
    }

    void Invoke() override
    {
        if (IsEnabled())
            (m_object->*m_method)();
    }

private:
    T* m_object;
    void (T::*m_method)();
};
