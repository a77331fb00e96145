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

void PrintLinkUsage(std::FILE* out)
{
    std::fprintf(out, "Usage: zovista link <link>\n\n"
                      "Hands a zovista: link to the Zovista engine running for this user:\n"
                      "  zovista::<access code>            joins that private room\n"
                      "  zovista::gallery::<address>       opens that sample-data link\n"
                      "(the scheme may be left out: ::gallery::<address>)\n"
                      "Exit status: 0 when the engine took the link, 1 when no engine took it,\n"
                      "2 when the text is not such a link.\n");
}

// The texts the engine acts on (its link handler splits them at every ':'): the
// scheme (or none, as the desktop hands sample-data links on), an empty part, and an
// access code, or "gallery" and what follows.
bool IsEngineLink(const std::string& text)
{
    std::vector<std::string> parts(1);
    for (const char c : text)
        if (c == ':')
            parts.emplace_back();
        else
            parts.back() += c;
    std::string scheme = parts[0];
    std::transform(scheme.begin(), scheme.end(), scheme.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    if ((scheme != "zovista" && !scheme.empty()) || parts.size() < 3 || !parts[1].empty() || parts[2].empty())
        return false;
    return parts.size() == 3 || (parts[2] == "gallery" && parts.size() >= 4);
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
    if (!IsEngineLink(arguments[0]))
    {
        std::fprintf(stderr,
                     "zovista link: \"%s\" is not a zovista: link (zovista::<access code> or "
                     "zovista::gallery::<address>); nothing was sent\n",
                     arguments[0].c_str());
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
