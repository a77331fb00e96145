#include "LinkCommand.h"

#include "platform/ipc/IpcEndpoint.h"
#include "platform/links/LinkSocket.h"

#include <cstdio>
#include <string>

namespace
{
// A running engine reads its links once per frame.
constexpr int kAnswerTimeoutMs = 5000;
// The room's lookup goes to the room service: an unreachable one may take its full
// connection time-out.
constexpr int kRoomOutcomeTimeoutMs = 60000;

// The engine reads a text of three parts split at ':' ("zovista:room:CODE") as a
// room's access code; an empty code joins nothing.
bool IsRoomLink(const std::string& text)
{
    const size_t first = text.find(':');
    if (first == std::string::npos)
        return false;
    const size_t second = text.find(':', first + 1);
    return second != std::string::npos && text.find(':', second + 1) == std::string::npos &&
           second + 1 < text.size() && text.size() <= TQ::Platform::kMaxLinkTextBytes;
}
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
    if (!IsRoomLink(arguments[0]))
    {
        if (!TQ::Platform::SendLink(std::string(), arguments[0], kAnswerTimeoutMs, error))
        {
            std::fprintf(stderr, "zovista link: %s\n", error.c_str());
            return 1;
        }
        return 0;
    }
    // A room's link: the engine says what came of the room's lookup and the join.
    std::string outcome;
    if (!TQ::Platform::SendLinkAndWait(std::string(), arguments[0], kAnswerTimeoutMs, kRoomOutcomeTimeoutMs, outcome,
                                       error))
    {
        std::fprintf(stderr, "zovista link: %s\n", error.c_str());
        return 1;
    }
    const size_t colon = outcome.find(':');
    const std::string kind = outcome.substr(0, colon);
    const std::string sentence = colon == std::string::npos ? std::string() : outcome.substr(colon + 1);
    if (kind == "joined")
    {
        std::printf("%s\n", sentence.c_str());
        return 0;
    }
    std::fprintf(stderr, "zovista link: %s\n", sentence.empty() ? "the engine could not join the room" : sentence.c_str());
    return 1;
}
