#include "platform/memory/WorkingDirectory.h"

#include <cerrno>
#include <unistd.h>

namespace TQ::Platform
{
namespace
{
// Paths longer than this are not paths any file system here accepts.
constexpr size_t kMaxPathBytes = size_t(1) << 20;
} // namespace

std::string QueryWorkingDirectory()
{
    std::string buffer(256, '\0');
    while (buffer.size() <= kMaxPathBytes)
    {
        if (::getcwd(buffer.data(), buffer.size()) != nullptr)
        {
            buffer.resize(buffer.find('\0'));
            return buffer;
        }
        if (errno != ERANGE)
            return {};
        buffer.resize(buffer.size() * 2);
    }
    return {};
}
} // namespace TQ::Platform
