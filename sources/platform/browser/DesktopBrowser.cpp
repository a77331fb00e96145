#include "platform/browser/DesktopBrowser.h"

#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <mutex>

extern char** environ;

namespace TQ::Platform
{
namespace
{
std::mutex s_mutex;
std::shared_ptr<DesktopBrowser> s_browser;

bool StartsWith(const std::string& text, const char* prefix)
{
    return text.rfind(prefix, 0) == 0;
}
} // namespace

bool DesktopBrowser::IsWebAddress(const std::string& address)
{
    const bool web = StartsWith(address, "https://") || StartsWith(address, "http://");
    // Past the scheme there must be a host.
    const size_t scheme = address.find("://") + 3;
    if (!web || address.size() <= scheme)
        return false;
    return std::none_of(address.begin(), address.end(),
                        [](char c) { return static_cast<unsigned char>(c) <= 0x20 || c == 0x7F; });
}

DesktopBrowser& DesktopBrowser::Get()
{
    std::lock_guard<std::mutex> lock(s_mutex);
    if (!s_browser)
        s_browser = std::make_shared<XdgOpenBrowser>();
    return *s_browser;
}

void DesktopBrowser::Set(std::shared_ptr<DesktopBrowser> browser)
{
    std::lock_guard<std::mutex> lock(s_mutex);
    s_browser = std::move(browser);
}

XdgOpenBrowser::~XdgOpenBrowser()
{
    CollectFinished();
}

bool XdgOpenBrowser::OpenPage(const std::string& address)
{
    CollectFinished();
    if (!IsWebAddress(address))
        return false;
    std::string program = "xdg-open";
    std::string argument = address;
    char* argv[] = {program.data(), argument.data(), nullptr};
    pid_t pid = 0;
    if (posix_spawnp(&pid, program.c_str(), nullptr, nullptr, argv, environ) != 0)
        return false;
    m_launchers.push_back(pid);
    return true;
}

void XdgOpenBrowser::CollectFinished()
{
    std::erase_if(m_launchers, [](pid_t pid) { return waitpid(pid, nullptr, WNOHANG) != 0; });
}
} // namespace TQ::Platform
