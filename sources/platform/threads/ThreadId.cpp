#include "platform/threads/ThreadId.h"

#include <sys/syscall.h>
#include <unistd.h>

namespace TQ::Platform
{
uint32_t GetCurrentThreadNumericId()
{
    thread_local const uint32_t s_id = static_cast<uint32_t>(::syscall(SYS_gettid));
    return s_id;
}
} // namespace TQ::Platform
