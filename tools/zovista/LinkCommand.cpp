#include "LinkCommand.h"

#include "platform/ipc/IpcEndpoint.h"
#include "platform/links/LinkSocket.h"

#include <cstdio>

namespace
{
// A running engine reads its links once per frame.
constexpr int kAnswerTimeoutMs = 5000;
} // namespace

int RunLink(const std::vector<std::string>& arguments)
{
    if (arguments.size() != 1)
    {
        std::fprintf(stderr, "Usage: zovista link <text>\n");
        return 2;
    }
    // The engine's socket is in the local channel's folder; ZV_IPC_FOLDER names
    // another one for both ends.
    std::string error;
    if (!TQ::Platform::SendLink(std::string(), arguments[0], kAnswerTimeoutMs, error))
    {
        std::fprintf(stderr, "zovista link: %s\n", error.c_str());
        return 1;
    }
    return 0;
}
