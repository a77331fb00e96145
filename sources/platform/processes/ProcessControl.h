#pragma once

#include <memory>
#include <string>

namespace TQ::Platform
{
// Ends running programs of this user by their executable's name. No shell takes
// part: the name is compared, never interpreted.
class ProcessControl
{
public:
    virtual ~ProcessControl() = default;
    // Signals every process of the current user whose executable name is exactly
    // this one; returns how many were signalled.
    virtual int StopProcessesByName(const std::string& name) = 0;
    // Asks the first process of the current user whose executable name equals this
    // one, ignoring case, to end; true when one was asked.
    virtual bool EndFirstProcessByName(const std::string& name) = 0;

    // The process-wide implementation for this system; tests may replace it.
    static ProcessControl& Get();
    static void Set(std::shared_ptr<ProcessControl> control);
};

// Linux: the processes under /proc owned by the real user id, matched on the
// name of the program they run; StopProcessesByName ends them with SIGKILL,
// EndFirstProcessByName asks with SIGTERM.
class ProcfsProcessControl : public ProcessControl
{
public:
    int StopProcessesByName(const std::string& name) override;
    bool EndFirstProcessByName(const std::string& name) override;

private:
    // Signals the user's processes whose name matches, up to limit of them.
    static int Signal(const std::string& name, bool ignoreCase, int signal, int limit);
};
} // namespace TQ::Platform
