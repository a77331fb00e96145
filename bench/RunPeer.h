#pragma once

#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <string>
#include <vector>

// Runs a peer program (no shell: the arguments reach it as they are) and collects
// its standard output; its standard error passes through. False, with the reason
// in error, when it cannot start or does not exit with 0.
inline bool RunPeer(const std::vector<std::string>& arguments, std::string& output, std::string& error)
{
    output.clear();
    if (arguments.empty())
    {
        error = "no peer program";
        return false;
    }
    int pipeEnds[2];
    if (pipe(pipeEnds) != 0)
    {
        error = "cannot open a pipe to the peer";
        return false;
    }
    std::vector<char*> argv;
    for (const std::string& a : arguments)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    std::fflush(nullptr);
    const pid_t child = fork();
    if (child < 0)
    {
        close(pipeEnds[0]);
        close(pipeEnds[1]);
        error = "cannot start " + arguments[0];
        return false;
    }
    if (child == 0)
    {
        dup2(pipeEnds[1], STDOUT_FILENO);
        close(pipeEnds[0]);
        close(pipeEnds[1]);
        execv(argv[0], argv.data());
        _exit(127);
    }
    close(pipeEnds[1]);
    char buffer[4096];
    for (ssize_t n; (n = read(pipeEnds[0], buffer, sizeof(buffer))) != 0;)
        if (n > 0)
            output.append(buffer, size_t(n));
        else if (errno != EINTR)
            break;
    close(pipeEnds[0]);
    int status = 0;
    while (waitpid(child, &status, 0) < 0 && errno == EINTR)
    {
    }
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
    {
        error = arguments[0] + (WIFEXITED(status) && WEXITSTATUS(status) == 127 ? " cannot be run" : " failed");
        return false;
    }
    return true;
}
