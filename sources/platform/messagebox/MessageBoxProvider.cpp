#include "platform/messagebox/MessageBoxProvider.h"

#include "tqframework/logging/Logging.h"

#include <array>
#include <mutex>

namespace TQ::Platform
{
namespace
{
struct ProviderState
{
    std::mutex mutex;
    MessageBoxCallback callback;
    std::array<MessageBoxResult, 3> defaults{MessageBoxResult::Ok, MessageBoxResult::Yes, MessageBoxResult::Cancel};
};

ProviderState& State()
{
    static ProviderState* s_state = new ProviderState();
    return *s_state;
}
} // namespace

void SetMessageBoxCallback(MessageBoxCallback callback)
{
    std::lock_guard<std::mutex> lock(State().mutex);
    State().callback = std::move(callback);
}

bool HasMessageBoxCallback()
{
    std::lock_guard<std::mutex> lock(State().mutex);
    return bool(State().callback);
}

MessageBoxCallback GetMessageBoxCallback()
{
    std::lock_guard<std::mutex> lock(State().mutex);
    return State().callback;
}

MessageBoxResult GetDefaultMessageBoxResult(MessageBoxButtons buttons)
{
    std::lock_guard<std::mutex> lock(State().mutex);
    return State().defaults[static_cast<size_t>(buttons)];
}

void SetDefaultMessageBoxResult(MessageBoxButtons buttons, MessageBoxResult result)
{
    std::lock_guard<std::mutex> lock(State().mutex);
    State().defaults[static_cast<size_t>(buttons)] = result;
}

MessageBoxResult ShowMessageBox(const MessageBoxRequest& request)
{
    MessageBoxCallback callback;
    MessageBoxResult fallback;
    {
        std::lock_guard<std::mutex> lock(State().mutex);
        callback = State().callback;
        fallback = State().defaults[static_cast<size_t>(request.buttons)];
    }
    // The box blocks only its own thread; the provider runs outside the lock.
    if (callback)
        return callback(request);

    LogMessage(LogWarning, "%s: %s", request.caption.c_str(), request.text.c_str());
    return fallback;
}
} // namespace TQ::Platform
