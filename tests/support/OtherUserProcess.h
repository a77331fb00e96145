#pragma once

#include <boost/filesystem/operations.hpp>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <thread>

namespace ZvTest
{
// A program of the test that runs under another user id (nobody) in a folder made
// for that user, until Stop closes its standard input. Only root may start it. A
// fresh process, as nng does not survive a fork.
class OtherUserProcess
{
public:
    static constexpr uid_t kUser = 65534;

    // Makes the folder (mode 0700, owned by the other user) and starts the program.
    OtherUserProcess(const boost::filesystem::path& folder, const char* program)
    {
        boost::filesystem::create_directory(folder);
        chmod(folder.c_str(), 0700);
        if (chown(folder.c_str(), kUser, kUser) != 0)
            return;
        chmod(folder.parent_path().c_str(), 0755);
        int stop[2];
        if (pipe(stop) != 0)
            return;
        m_child = fork();
        if (m_child == 0)
        {
            close(stop[1]);
            if (dup2(stop[0], STDIN_FILENO) < 0 || setgid(kUser) != 0 || setuid(kUser) != 0)
                _exit(100);
            execl(program, program, static_cast<char*>(nullptr));
            _exit(102);
        }
        close(stop[0]);
        m_stop = stop[1];
    }

    ~OtherUserProcess() { Stop(); }
    OtherUserProcess(const OtherUserProcess&) = delete;
    OtherUserProcess& operator=(const OtherUserProcess&) = delete;

    bool Started() const { return m_child > 0; }

    // Waits up to 30 s for the program to make the file; true when it is there.
    static bool WaitFor(const boost::filesystem::path& file)
    {
        const auto start = std::chrono::steady_clock::now();
        while (!boost::filesystem::exists(file) && std::chrono::steady_clock::now() - start < std::chrono::seconds(30))
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        return boost::filesystem::exists(file);
    }

    // Ends the program; its exit status, -1 when it did not exit normally. 100 and 102:
    // the child could not become the other user or start the program.
    int Stop()
    {
        if (m_child <= 0)
            return -1;
        close(m_stop);
        int status = 0;
        const pid_t child = m_child;
        m_child = -1;
        if (waitpid(child, &status, 0) != child || !WIFEXITED(status))
            return -1;
        return WEXITSTATUS(status);
    }

private:
    pid_t m_child = -1;
    int m_stop = -1;
};
} // namespace ZvTest
