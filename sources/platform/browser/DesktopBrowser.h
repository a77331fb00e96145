#pragma once

#include <memory>
#include <string>
#include <vector>

#include <sys/types.h>

namespace TQ::Platform
{
// Opens a web page in the user's default desktop browser. Only http and https
// addresses are opened; the address is handed over as one argument, never read by
// a shell.
class DesktopBrowser
{
public:
    virtual ~DesktopBrowser() = default;
    // True when the browser was asked to open the page.
    virtual bool OpenPage(const std::string& address) = 0;

    // An http or https address without spaces or control characters.
    static bool IsWebAddress(const std::string& address);

    // The process-wide implementation for this system; tests may replace it.
    static DesktopBrowser& Get();
    static void Set(std::shared_ptr<DesktopBrowser> browser);
};

// Linux: runs "xdg-open" (found on PATH) with the address as its only argument and
// does not wait for it; finished launchers are collected on the next call.
class XdgOpenBrowser : public DesktopBrowser
{
public:
    ~XdgOpenBrowser() override;
    bool OpenPage(const std::string& address) override;

private:
    void CollectFinished();

    std::vector<pid_t> m_launchers;
};
} // namespace TQ::Platform
