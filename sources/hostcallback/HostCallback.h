#pragma once

#include <atomic>
#include <functional>
#include <memory>

// The host's callback object: the managed host and Python scripts derive from it
// (it is a director class of both interfaces) to hear from the engine. Every
// operation does nothing unless the host's class overrides it.
//
// The engine never owns a host's callback object and never copies it: it keeps a
// HostCallbackRef, which stops calling the object once the object is destroyed. A
// host that is done with a callback sets null in its place, or simply drops the
// object; it does so on the thread that runs the engine's frames, or after the
// engine has stopped.
class IHostCallback
{
public:
    IHostCallback() : m_alive(std::make_shared<std::atomic<bool>>(true)) {}
    // A copy is another object with a life of its own.
    IHostCallback(const IHostCallback&) : IHostCallback() {}
    IHostCallback& operator=(const IHostCallback&) { return *this; }
    virtual ~IHostCallback() { m_alive->store(false); }

    virtual void PerformVoidCallback() {}
    virtual void PerformVoidCallbackStringArg(const char* /*text*/) {}
    virtual void PerformVoidCallbackIntArg(int /*value*/) {}
    virtual void PerformVoidCallbackFloatArg(float /*value*/) {}
    // The work the callback waited for ended some other way than completing.
    virtual void CancelCallback() {}

    // Shared with the references the engine keeps: false once this object is gone.
    std::shared_ptr<const std::atomic<bool>> GetLifeline() const { return m_alive; }

private:
    std::shared_ptr<std::atomic<bool>> m_alive;
};

// How the engine holds a host's callback object: the object, and whether it still
// exists. Copies refer to the same object. Not itself thread-safe: a holder that
// sets it on one thread and calls it on another guards it.
class HostCallbackRef
{
public:
    HostCallbackRef() = default;
    // Implicit, so that a setter taking a host's pointer stores it as it is given.
    HostCallbackRef(IHostCallback* callback)
        : m_callback(callback), m_lifeline(callback ? callback->GetLifeline() : nullptr)
    {
    }

    // The host's object; null when none was set or the host has destroyed it.
    IHostCallback* Get() const { return m_lifeline && m_lifeline->load() ? m_callback : nullptr; }
    explicit operator bool() const { return Get() != nullptr; }
    // Only after checking that the reference is set.
    IHostCallback* operator->() const { return Get(); }

private:
    IHostCallback* m_callback = nullptr;
    std::shared_ptr<const std::atomic<bool>> m_lifeline;
};

// The host's void callback as a plain function, for stores that take one; calling it
// does nothing once the host's object is gone. Null gives an empty function.
inline std::function<void()> HostVoidCallback(IHostCallback* callback)
{
    if (!callback)
        return {};
    return [host = HostCallbackRef(callback)] {
        if (IHostCallback* alive = host.Get())
            alive->PerformVoidCallback();
    };
}
