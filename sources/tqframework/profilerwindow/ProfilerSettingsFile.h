#pragma once

#include <boost/filesystem/path.hpp>

#include <string>

// The GUI library's settings file of the profiler window ("imgui.ini"). The
// default layout goes in front of what the file held: the library applies later
// sections of a window over earlier ones, so a position the user saved wins and
// the defaults serve windows without a saved entry.
namespace ProfilerSettingsFile
{
extern const char* const kDefaultLayout;

// The default layout, "\n", then the old content.
std::string Merge(const std::string& oldContent);
// "imgui.ini" under the local application data.
boost::filesystem::path DefaultPath();
// Rewrites the file at the path with the merged content; false when it cannot be written.
bool Prepare(const boost::filesystem::path& path);
} // namespace ProfilerSettingsFile
