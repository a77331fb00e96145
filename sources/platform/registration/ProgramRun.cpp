#include "platform/registration/ProgramRun.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>
#include <cstring>

extern char** environ;

namespace
{
// posix_spawn's file actions, released however the run ends.
class FileActions
{
public:
    FileActions() { m_valid = posix_spawn_file_actions_init(&m_actions) == 0; }
    ~FileActions()
    {
        if (m_valid)
            posix_spawn_file_actions_destroy(&m_actions);
    }
    FileActions(const FileActions&) = delete;
    FileActions& operator=(const FileActions&) = delete;

    bool Valid() const { return m_valid; }
    posix_spawn_file_actions_t* Get() { return &m_actions; }

private:
    posix_spawn_file_actions_t m_actions;
    bool m_valid = false;
};
} // namespace

ProgramRun RunProgram(const std::string& program, const std::vector<std::string>& arguments,
                      const std::string& outputFile)
{
    ProgramRun run;
    if (program.empty())
    {
        run.error = "no program is named";
        return run;
    }
    FileActions actions;
    if (!actions.Valid() ||
        posix_spawn_file_actions_addopen(actions.Get(), 0, "/dev/null", O_RDONLY, 0) != 0 ||
        posix_spawn_file_actions_addopen(actions.Get(), 1, outputFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                         0600) != 0 ||
        posix_spawn_file_actions_adddup2(actions.Get(), 1, 2) != 0)
    {
        run.error = "the program's output could not be set up";
        return run;
    }

    std::vector<char*> argv;
    argv.reserve(arguments.size() + 2);
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const std::string& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);

    pid_t child = 0;
    // posix_spawnp reports a program that cannot be executed (missing, not
    // executable) through its result, before anything runs.
    const int spawned = posix_spawnp(&child, program.c_str(), actions.Get(), nullptr, argv.data(), environ);
    if (spawned != 0)
    {
        run.error = std::strerror(spawned);
        return run;
    }
    run.started = true;

    int status = 0;
    pid_t waited = 0;
    do
        waited = waitpid(child, &status, 0);
    while (waited < 0 && errno == EINTR);
    if (waited < 0)
        run.error = std::string("waiting for the program failed: ") + std::strerror(errno);
    else if (WIFEXITED(status))
        run.exitCode = WEXITSTATUS(status);
    else if (WIFSIGNALED(status))
        run.error = "the program was ended by signal " + std::to_string(WTERMSIG(status));
    if (run.error.empty() && run.exitCode != 0)
        run.error = "the program exited with status " + std::to_string(run.exitCode);
    return run;
}
