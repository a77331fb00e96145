#include "LinkCommand.h"

#include "platform/ipc/IpcEndpoint.h"
#include "platform/links/LinkSocket.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <string>
#include <vector>

namespace
{
// A running engine reads its links once per frame.
constexpr int kAnswerTimeoutMs = 5000;
// The room's lookup goes to the room service: an unreachable one may take its full
// connection time-out.
constexpr int kRoomOutcomeTimeoutMs = 60000;

void PrintLinkUsage(std::FILE* out)
{
    std::fprintf(out, "Usage: zovista link <link>\n\n"
                      "Hands a zovista: link to the Zovista engine running for this user:\n"
                      "  zovista:room:<access code>        joins that room (also zovista::<access code>)\n"
                      "  zovista::gallery::<address>       opens that sample-data link\n"
                      "(the scheme may be left out: ::gallery::<address>)\n"
                      "Exit status: 0 when the engine took the link (for a room: joined it), 1 when no\n"
                      "engine took it or the room could not be joined, 2 when the text is not such a link.\n");
}

enum class LinkKind
{
    None,
    Room,
    Gallery,
};

// What the engine makes of a text (its link handler splits it at every ':'): a
// scheme (or none, as the desktop hands sample-data links on), then three parts in
// all whose last is a room's access code, or an empty part, "gallery" and what follows.
LinkKind KindOfLink(const std::string& text)
{
    if (text.size() > TQ::Platform::kMaxLinkTextBytes)
        return LinkKind::None;
    std::vector<std::string> parts(1);
    for (const char c : text)
        if (c == ':')
            parts.emplace_back();
        else
            parts.back() += c;
    std::string scheme = parts[0];
    std::transform(scheme.begin(), scheme.end(), scheme.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    if ((scheme != "zovista" && !scheme.empty()) || parts.size() < 3 || parts[2].empty())
        return LinkKind::None;
    if (parts.size() == 3)
        return LinkKind::Room;
    return parts[1].empty() && parts[2] == "gallery" ? LinkKind::Gallery : LinkKind::None;
}
} // namespace

int RunLink(const std::vector<std::string>& arguments)
{
    if (arguments.size() == 1 && (arguments[0] == "--help" || arguments[0] == "-h"))
    {
        PrintLinkUsage(stdout);
        return 0;
    }
    if (arguments.size() != 1)
    {
        PrintLinkUsage(stderr);
        return 2;
    }
    // Nothing but a link is sent: the engine would take any text and act on none.
    const LinkKind kind = KindOfLink(arguments[0]);
    if (kind == LinkKind::None)
    {
        std::fprintf(stderr,
                     "zovista link: \"%s\" is not a zovista: link (zovista:room:<access code> or "
                     "zovista::gallery::<address>); nothing was sent\n",
                     arguments[0].c_str());
        return 2;
    }
    // The engine's socket is in the local channel's folder; ZV_IPC_FOLDER names
    // another one for both ends.
    std::string error;
    if (kind == LinkKind::Gallery)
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
    const std::string what = outcome.substr(0, colon);
    const std::string sentence = colon == std::string::npos ? std::string() : outcome.substr(colon + 1);
    if (what == "joined")
    {
        std::printf("%s\n", sentence.c_str());
        return 0;
    }
    std::fprintf(stderr, "zovista link: %s\n", sentence.empty() ? "the engine could not join the room" : sentence.c_str());
    return 1;
}
