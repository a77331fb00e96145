#include "support/FirstRun.h"

#include "support/FileText.h"

#include <boost/filesystem/operations.hpp>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <sstream>
#include <string>
#include <thread>
#include <utility>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#ifndef ZV_PYTHON
#define ZV_PYTHON "/usr/bin/python3"
#endif
#ifndef ZV_PYTHON_MODULE_DIR
#define ZV_PYTHON_MODULE_DIR ""
#endif
#ifndef ZV_PYTHON_PRELOAD
#define ZV_PYTHON_PRELOAD ""
#endif

namespace ZvTest
{
namespace
{
// Variables that a login session has and that only tell the child where to draw,
// what language to speak or how the test's tools (sanitizers, GL driver) behave.
const char* const kPassedOn[] = {"DISPLAY",      "XAUTHORITY",    "LANG",
                                 "LC_ALL",       "TZ",            "ASAN_OPTIONS",
                                 "UBSAN_OPTIONS", "LSAN_OPTIONS", "TSAN_OPTIONS",
                                 "MESA_SHADER_CACHE_DIR", "LP_NUM_THREADS", "LIBGL_ALWAYS_SOFTWARE",
                                 "GALLIUM_DRIVER"};

void AppendIfSet(std::vector<std::string>& environment, const char* name)
{
    if (const char* value = std::getenv(name))
        environment.push_back(std::string(name) + "=" + value);
}
} // namespace

FirstRun::FirstRun(const boost::filesystem::path& folder)
    : m_folder(folder), m_home(folder / "home"), m_work(folder / "work"), m_run(folder / "run")
{
    boost::filesystem::create_directories(m_home);
    boost::filesystem::create_directories(m_work);
    boost::filesystem::create_directories(m_run);
    chmod(m_run.c_str(), 0700);
}

void FirstRun::Set(const std::string& name, const std::string& value)
{
    m_extra[name] = value;
}

std::vector<std::string> FirstRun::Environment(bool python) const
{
    std::vector<std::string> environment = {"PATH=/usr/local/bin:/usr/bin:/bin", "HOME=" + m_home.string(),
                                            "XDG_RUNTIME_DIR=" + m_run.string()};
    for (const char* name : kPassedOn)
        AppendIfSet(environment, name);
    // The interpreter and the software GL driver keep allocations at exit that the
    // leak checker cannot tell from ours; the engine's own leaks are looked for by
    // the in-process tests. The later of two options wins.
    const char* sanitizer = std::getenv("ASAN_OPTIONS");
    std::erase_if(environment, [](const std::string& entry) { return entry.rfind("ASAN_OPTIONS=", 0) == 0; });
    environment.push_back(std::string("ASAN_OPTIONS=") + (sanitizer ? std::string(sanitizer) + ":" : "") +
                          "detect_leaks=0");
    if (python)
    {
        environment.push_back(std::string("PYTHONPATH=") + ZV_PYTHON_MODULE_DIR);
        if (*ZV_PYTHON_PRELOAD)
            environment.push_back(std::string("LD_PRELOAD=") + ZV_PYTHON_PRELOAD);
    }
    for (const auto& [name, value] : m_extra)
    {
        const std::string prefix = name + "=";
        std::erase_if(environment, [&](const std::string& entry) { return entry.rfind(prefix, 0) == 0; });
        if (!value.empty())
            environment.push_back(prefix + value);
    }
    return environment;
}

FirstRun::Child FirstRun::StartWith(const std::string& program, const std::vector<std::string>& arguments,
                                    bool python) const
{
    Child child;
    const int run = ++m_runs;
    child.m_out = m_folder / ("out-" + std::to_string(run) + ".txt");
    child.m_err = m_folder / ("err-" + std::to_string(run) + ".txt");

    std::vector<std::string> environment = Environment(python);
    std::vector<char*> envp;
    for (std::string& entry : environment)
        envp.push_back(entry.data());
    envp.push_back(nullptr);
    std::vector<std::string> argvStrings = {program};
    argvStrings.insert(argvStrings.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (std::string& argument : argvStrings)
        argv.push_back(argument.data());
    argv.push_back(nullptr);

    const int out = open(child.m_out.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    const int err = open(child.m_err.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    const int in = open("/dev/null", O_RDONLY | O_CLOEXEC);
    child.m_pid = fork();
    if (child.m_pid == 0)
    {
        // A group of its own, so that a timeout ends whatever it started as well.
        setpgid(0, 0);
        if (dup2(in, STDIN_FILENO) < 0 || dup2(out, STDOUT_FILENO) < 0 || dup2(err, STDERR_FILENO) < 0 ||
            chdir(m_work.c_str()) != 0)
            _exit(126);
        execve(program.c_str(), argv.data(), envp.data());
        _exit(127);
    }
    if (child.m_pid > 0)
        setpgid(child.m_pid, child.m_pid);
    close(out);
    close(err);
    close(in);
    return child;
}

FirstRun::Child FirstRun::Start(const std::string& program, const std::vector<std::string>& arguments) const
{
    return StartWith(program, arguments, false);
}

FirstRun::Result FirstRun::Run(const std::string& program, const std::vector<std::string>& arguments,
                               std::chrono::seconds timeout) const
{
    return Start(program, arguments).Wait(timeout);
}

FirstRun::Child FirstRun::StartPython(const std::string& script, const std::vector<std::string>& arguments,
                                      const std::string& name) const
{
    const boost::filesystem::path file = m_work / name;
    WriteFile(file, script);
    std::vector<std::string> all = {file.string()};
    all.insert(all.end(), arguments.begin(), arguments.end());
    return StartWith(ZV_PYTHON, all, true);
}

FirstRun::Result FirstRun::RunPython(const std::string& script, const std::vector<std::string>& arguments,
                                     std::chrono::seconds timeout) const
{
    return StartPython(script, arguments).Wait(timeout);
}

FirstRun::Child::~Child()
{
    if (m_pid <= 0)
        return;
    kill(-m_pid, SIGKILL);
    waitpid(m_pid, nullptr, 0);
}

FirstRun::Child::Child(Child&& other) noexcept
    : m_pid(std::exchange(other.m_pid, -1)), m_out(std::move(other.m_out)), m_err(std::move(other.m_err))
{
}

FirstRun::Child& FirstRun::Child::operator=(Child&& other) noexcept
{
    if (this != &other)
    {
        if (m_pid > 0)
        {
            kill(-m_pid, SIGKILL);
            waitpid(m_pid, nullptr, 0);
        }
        m_pid = std::exchange(other.m_pid, -1);
        m_out = std::move(other.m_out);
        m_err = std::move(other.m_err);
    }
    return *this;
}

bool FirstRun::Child::Running() const
{
    if (m_pid <= 0)
        return false;
    siginfo_t info{};
    // Looks without reaping, so that Wait still sees how it ended.
    return waitid(P_PID, static_cast<id_t>(m_pid), &info, WEXITED | WNOHANG | WNOWAIT) == 0 && info.si_pid == 0;
}

std::string FirstRun::Child::OutputSoFar() const
{
    return ReadFile(m_out);
}

std::vector<pid_t> FirstRun::Child::Threads() const
{
    std::vector<pid_t> threads;
    if (m_pid <= 0)
        return threads;
    boost::system::error_code error;
    for (boost::filesystem::directory_iterator entry("/proc/" + std::to_string(m_pid) + "/task", error), end;
         !error && entry != end; entry.increment(error))
    {
        const pid_t thread = static_cast<pid_t>(std::atol(entry->path().filename().c_str()));
        if (thread > 0)
            threads.push_back(thread);
    }
    std::sort(threads.begin(), threads.end(), [this](pid_t a, pid_t b) {
        return (a == m_pid) != (b == m_pid) ? a == m_pid : a < b;
    });
    return threads;
}

pid_t FirstRun::Child::BusiestThread() const
{
    pid_t busiest = -1;
    unsigned long long most = 0;
    for (const pid_t thread : Threads())
    {
        // The fields after the name, which sits in parentheses and may hold spaces:
        // user and system time are the 12th and 13th of them.
        const std::string stat =
            ReadFile("/proc/" + std::to_string(m_pid) + "/task/" + std::to_string(thread) + "/stat");
        const size_t nameEnd = stat.rfind(')');
        if (nameEnd == std::string::npos)
            continue;
        std::istringstream fields(stat.substr(nameEnd + 1));
        std::string field;
        unsigned long long user = 0, system = 0;
        for (int index = 1; index <= 13 && fields >> field; ++index)
        {
            if (index == 12)
                user = std::stoull(field);
            else if (index == 13)
                system = std::stoull(field);
        }
        if (busiest < 0 || user + system > most)
        {
            busiest = thread;
            most = user + system;
        }
    }
    return busiest;
}

bool FirstRun::Child::SignalThread(pid_t thread, int signal) const
{
    return m_pid > 0 && syscall(SYS_tgkill, m_pid, thread, signal) == 0;
}

FirstRun::Result FirstRun::Child::Wait(std::chrono::seconds timeout)
{
    Result result;
    if (m_pid <= 0)
        return result;
    int status = 0;
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    pid_t ended = 0;
    while ((ended = waitpid(m_pid, &status, WNOHANG)) == 0 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    if (ended == 0)
    {
        result.timedOut = true;
        kill(-m_pid, SIGKILL);
        ended = waitpid(m_pid, &status, 0);
    }
    else
    {
        // What the child left running in its group (a helper it started) ends with it.
        kill(-m_pid, SIGKILL);
    }
    if (ended == m_pid)
    {
        if (WIFEXITED(status))
            result.exitStatus = WEXITSTATUS(status);
        else if (WIFSIGNALED(status))
            result.signal = WTERMSIG(status);
    }
    m_pid = -1;
    result.out = ReadFile(m_out);
    result.err = ReadFile(m_err);
    return result;
}

std::string FirstRun::Result::Describe() const
{
    std::ostringstream text;
    text << "exit status " << exitStatus << ", signal " << signal << (timedOut ? ", timed out" : "")
         << "\n--- standard output ---\n"
         << out << "\n--- standard error ---\n"
         << err;
    return text.str();
}
} // namespace ZvTest
