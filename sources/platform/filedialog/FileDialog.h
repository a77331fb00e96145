#pragma once

#include <functional>
#include <string>
#include <vector>

// Modal file dialogs the engine shows itself. The dialog runs on the calling thread
// and returns when the user closes it. On this system the default chooser is the
// zenity program; a host or a test may register another one.
namespace TQ::Platform
{
struct FileDialogResult
{
    // The chosen file's full path.
    std::string m_path;
    // Whether the user confirmed a file.
    bool m_ok = false;
};

// One entry of a dialog's filter list: its description and its patterns.
struct FileDialogFilter
{
    std::string description;
    std::vector<std::string> patterns;
};

struct FileDialogRequest
{
    std::string title;
    // The first filter is preselected.
    std::vector<FileDialogFilter> filters;
    bool save = false;
};

using FileDialogChooser = std::function<FileDialogResult(const FileDialogRequest&)>;

// Registers the chooser; an empty one restores zenity.
void SetFileDialogChooser(FileDialogChooser chooser);

// The longest filter text a dialog takes; a longer one is refused.
constexpr size_t kMaxFilterText = 2047;

// Filter text is pairs of a description and its patterns, each ended by "|"; the
// patterns of one pair are separated by ";": "Project (*.zvg)|*.zvg|All|*|".
// Empty for a text that is too long or has an unpaired description.
std::vector<FileDialogFilter> ParseFileDialogFilter(const std::string& filter);

// Shows the open dialog (save false) or the save dialog and fills result. Both
// accept only a file that exists; a cancelled or failed dialog leaves m_ok false.
void ShowFileDialog(FileDialogResult& result, const std::string& filter, bool save);

// Asks for a project file; on success stores its path in path, prints
// "Opening file: <path>" and returns true. Otherwise path keeps its value.
bool OpenProjectFileDialog(std::string& path);

// The zenity chooser; program is the executable to run, looked up on PATH unless
// it holds a "/". Arguments go to it as a vector, never through a shell.
FileDialogResult RunZenityFileDialog(const FileDialogRequest& request, const std::string& program = "zenity");
} // namespace TQ::Platform
