#pragma once

#include <boost/filesystem/path.hpp>

#include <chrono>
#include <map>
#include <string>
#include <vector>

#include <sys/types.h>

namespace ZvTest
{
// A program run the way a new user runs it for the first time: a child process with
// a home folder that holds nothing yet (no application folders), a working folder of
// its own outside the build tree, and an environment made from nothing but what a
// login gives (PATH, HOME, the display, the language, a private runtime folder). A
// Python script finds the engine's module through PYTHONPATH alone. Standard output
// and error go to files of the run, so a chatty child never blocks.
//
// What is passed on from the test's own environment changes no behaviour of the
// engine: the display, the sanitizers' options and the GL driver's shader cache and
// thread count (the cache lives outside the fresh home, so the driver makes no
// folder there either).
class FirstRun
{
public:
    // Makes folder/home and folder/work (both empty) and folder/run (mode 0700, the
    // session's runtime folder, where the local channel's socket lives).
    explicit FirstRun(const boost::filesystem::path& folder);

    const boost::filesystem::path& Home() const { return m_home; }
    const boost::filesystem::path& WorkingFolder() const { return m_work; }

    // Sets (or with an empty value, removes) a variable of the child's environment.
    void Set(const std::string& name, const std::string& value);

    struct Result
    {
        int exitStatus = -1; // the status the child exited with; -1 when it did not exit
        int signal = 0;      // the signal that ended it, 0 when it exited
        bool timedOut = false;
        std::string out;
        std::string err;
        bool Succeeded() const { return exitStatus == 0 && !timedOut; }
        // The status, the signal and both outputs, for a failed expectation's message.
        std::string Describe() const;
    };

    // A child that is still running: its id (also its process group), and a wait that
    // kills it (SIGKILL to the group) when it has not ended by the deadline.
    class Child
    {
    public:
        Child() = default;
        // A child still running when its handle goes (a test that stopped early) is
        // killed with its group, so that it holds no port or file for the next test.
        ~Child();
        Child(Child&& other) noexcept;
        Child& operator=(Child&& other) noexcept;
        Child(const Child&) = delete;
        Child& operator=(const Child&) = delete;

        pid_t Id() const { return m_pid; }
        bool Running() const;
        Result Wait(std::chrono::seconds timeout);
        // What it has written to standard output so far.
        std::string OutputSoFar() const;
        // The ids of its threads, the main thread (its own id) first.
        std::vector<pid_t> Threads() const;
        // The thread that has used the most processor time (in an engine that draws
        // without the driver's helper threads, the frame thread); -1 when none.
        pid_t BusiestThread() const;
        // Sends the signal to one of its threads; false when that thread is gone.
        bool SignalThread(pid_t thread, int signal) const;

    private:
        friend class FirstRun;
        pid_t m_pid = -1;
        boost::filesystem::path m_out;
        boost::filesystem::path m_err;
    };

    // Starts program with arguments in the working folder.
    Child Start(const std::string& program, const std::vector<std::string>& arguments) const;
    Result Run(const std::string& program, const std::vector<std::string>& arguments,
               std::chrono::seconds timeout = std::chrono::seconds(120)) const;

    // Writes script into the working folder as name and runs it with Debian's
    // interpreter, the engine's module on PYTHONPATH (and, in a sanitized build, the
    // sanitizer's runtime preloaded, as the interpreter itself is not instrumented).
    Child StartPython(const std::string& script, const std::vector<std::string>& arguments = {},
                      const std::string& name = "script.py") const;
    Result RunPython(const std::string& script, const std::vector<std::string>& arguments = {},
                     std::chrono::seconds timeout = std::chrono::seconds(120)) const;

private:
    std::vector<std::string> Environment(bool python) const;
    Child StartWith(const std::string& program, const std::vector<std::string>& arguments, bool python) const;

    boost::filesystem::path m_folder;
    boost::filesystem::path m_home;
    boost::filesystem::path m_work;
    boost::filesystem::path m_run;
    std::map<std::string, std::string> m_extra;
    mutable int m_runs = 0;
};
} // namespace ZvTest
