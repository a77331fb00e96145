#pragma once

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <string>
#include <vector>

namespace ZvTest
{
// How a run of the fault writer ended, and what it logged.
struct WriterRun
{
    bool killed = false;
    int exitCode = -1;
    std::string output;
};

// Runs the fault writer (tests/faults/writer) in a process of its own, with every
// file it writes limited to fileSizeLimit bytes (0: no limit) and no core files. The
// environment (the data folders the test set) is passed on.
inline WriterRun RunFaultWriter(const std::vector<std::string>& arguments, uint64_t fileSizeLimit)
{
    std::vector<std::string> words{ZV_FAULT_WRITER};
    words.insert(words.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (std::string& word : words)
        argv.push_back(word.data());
    argv.push_back(nullptr);

    WriterRun run;
    int pipeEnds[2];
    if (pipe(pipeEnds) != 0)
        return run;
    const pid_t child = fork();
    if (child < 0)
    {
        close(pipeEnds[0]);
        close(pipeEnds[1]);
        return run;
    }
    if (child == 0)
    {
        // Only async-signal-safe calls between fork and exec.
        const rlimit noCore{0, 0};
        setrlimit(RLIMIT_CORE, &noCore);
        if (fileSizeLimit != 0)
        {
            const rlimit size{fileSizeLimit, fileSizeLimit};
            setrlimit(RLIMIT_FSIZE, &size);
        }
        dup2(pipeEnds[1], STDOUT_FILENO);
        dup2(pipeEnds[1], STDERR_FILENO);
        close(pipeEnds[0]);
        close(pipeEnds[1]);
        execv(argv[0], argv.data());
        _exit(127);
    }
    close(pipeEnds[1]);
    char buffer[4096];
    for (;;)
    {
        const ssize_t n = read(pipeEnds[0], buffer, sizeof(buffer));
        if (n > 0)
            run.output.append(buffer, static_cast<size_t>(n));
        else if (n == 0 || errno != EINTR)
            break;
    }
    close(pipeEnds[0]);
    int status = 0;
    while (waitpid(child, &status, 0) < 0 && errno == EINTR)
    {
    }
    run.killed = WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}
} // namespace ZvTest
