#include "platform/executablepath/ExecutablePath.h"

#include <unistd.h>

#include <vector>

namespace TQ::Platform
{
std::string GetExecutablePath()
{
    // readlink does not say whether it truncated: grow until the answer fits.
    std::vector<char> buffer(256);
    while (buffer.size() <= 65536)
    {
        const ssize_t length = readlink("/proc/self/exe", buffer.data(), buffer.size());
        if (length < 0)
            return {};
        if (static_cast<size_t>(length) < buffer.size())
            return std::string(buffer.data(), static_cast<size_t>(length));
        buffer.resize(buffer.size() * 2);
    }
    return {};
}
} // namespace TQ::Platform
