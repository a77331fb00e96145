#include "platform/filedialog/FileDialog.h"

#include <boost/filesystem/operations.hpp>

#include <cerrno>
#include <cstdio>
#include <mutex>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace TQ::Platform
{
namespace
{
// A path longer than this is no answer of a file chooser.
constexpr size_t kMaxOutput = 64 * 1024;

std::mutex s_chooserMutex;
FileDialogChooser s_chooser;

FileDialogChooser CurrentChooser()
{
    std::lock_guard<std::mutex> lock(s_chooserMutex);
    return s_chooser;
}

std::vector<std::string> SplitPatterns(const std::string& text)
{
    std::vector<std::string> patterns;
    size_t start = 0;
    while (start <= text.size())
    {
        const size_t end = std::min(text.find(';', start), text.size());
        const std::string pattern = text.substr(start, end - start);
        if (!pattern.empty())
            patterns.push_back(pattern);
        start = end + 1;
    }
    return patterns;
}

// The pipe's two ends and the spawn's file actions, released however the run ends.
struct SpawnResources
{
    int pipe[2] = {-1, -1};
    posix_spawn_file_actions_t actions;
    bool actionsValid = false;

    ~SpawnResources()
    {
        for (int end : pipe)
            if (end >= 0)
                close(end);
        if (actionsValid)
            posix_spawn_file_actions_destroy(&actions);
    }
};
} // namespace

void SetFileDialogChooser(FileDialogChooser chooser)
{
    std::lock_guard<std::mutex> lock(s_chooserMutex);
    s_chooser = std::move(chooser);
}

std::vector<FileDialogFilter> ParseFileDialogFilter(const std::string& filter)
{
    if (filter.size() > kMaxFilterText)
        return {};
    std::vector<std::string> parts;
    size_t start = 0;
    for (size_t bar = filter.find('|'); bar != std::string::npos; bar = filter.find('|', start))
    {
        parts.push_back(filter.substr(start, bar - start));
        start = bar + 1;
    }
    // Text after the last "|" is not a finished entry.
    if (parts.size() % 2 != 0)
        return {};
    std::vector<FileDialogFilter> filters;
    for (size_t i = 0; i < parts.size(); i += 2)
    {
        FileDialogFilter entry{parts[i], SplitPatterns(parts[i + 1])};
        if (entry.patterns.empty())
            return {};
        filters.push_back(std::move(entry));
    }
    return filters;
}

FileDialogResult RunZenityFileDialog(const FileDialogRequest& request, const std::string& program)
{
    std::vector<std::string> arguments{program, "--file-selection", "--title=" + request.title};
    if (request.save)
        arguments.push_back("--save");
    for (const FileDialogFilter& filter : request.filters)
    {
        std::string patterns;
        for (const std::string& pattern : filter.patterns)
            patterns += (patterns.empty() ? "" : " ") + pattern;
        arguments.push_back("--file-filter=" + filter.description + " | " + patterns);
    }
    std::vector<char*> argv;
    for (std::string& argument : arguments)
        argv.push_back(argument.data());
    argv.push_back(nullptr);

    FileDialogResult result;
    SpawnResources resources;
    if (pipe2(resources.pipe, O_CLOEXEC) != 0 || posix_spawn_file_actions_init(&resources.actions) != 0)
        return result;
    resources.actionsValid = true;
    if (posix_spawn_file_actions_addopen(&resources.actions, 0, "/dev/null", O_RDONLY, 0) != 0 ||
        posix_spawn_file_actions_adddup2(&resources.actions, resources.pipe[1], 1) != 0 ||
        posix_spawn_file_actions_addopen(&resources.actions, 2, "/dev/null", O_WRONLY, 0) != 0)
        return result;
    pid_t child = -1;
    if (posix_spawnp(&child, program.c_str(), &resources.actions, nullptr, argv.data(), environ) != 0)
        return result;
    close(resources.pipe[1]);
    resources.pipe[1] = -1;

    std::string output;
    bool overflow = false;
    char buffer[4096];
    for (;;)
    {
        const ssize_t count = read(resources.pipe[0], buffer, sizeof buffer);
        if (count < 0 && errno == EINTR)
            continue;
        if (count <= 0)
            break;
        if (output.size() + static_cast<size_t>(count) > kMaxOutput)
            overflow = true;
        else
            output.append(buffer, static_cast<size_t>(count));
    }
    int status = 0;
    while (waitpid(child, &status, 0) < 0 && errno == EINTR)
    {
    }
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 || overflow)
        return result;
    while (!output.empty() && (output.back() == '\n' || output.back() == '\r'))
        output.pop_back();
    // One chosen file is one line.
    if (output.empty() || output.find('\n') != std::string::npos)
        return result;
    result.m_path = output;
    result.m_ok = true;
    return result;
}

void ShowFileDialog(FileDialogResult& result, const std::string& filter, bool save)
{
    result = FileDialogResult();
    FileDialogRequest request;
    request.title = save ? "Save dialog" : "Open dialog";
    request.save = save;
    request.filters = ParseFileDialogFilter(filter);
    if (request.filters.empty())
        return;
    const FileDialogChooser chooser = CurrentChooser();
    result = chooser ? chooser(request) : RunZenityFileDialog(request);
    // Both dialogs insist on a file that exists, as the chooser may not.
    boost::system::error_code error;
    if (result.m_ok && !boost::filesystem::is_regular_file(result.m_path, error))
        result.m_ok = false;
}

bool OpenProjectFileDialog(std::string& path)
{
    FileDialogResult result;
    ShowFileDialog(result, "Project file (*.zvg, *.ims)|*.zvg;*.ims|", false);
    if (!result.m_ok)
        return false;
    path = result.m_path;
    std::printf("Opening file: %s\n", path.c_str());
    std::fflush(stdout);
    return true;
}
} // namespace TQ::Platform
