#pragma once

#include <boost/filesystem/path.hpp>

#include <string>
#include <vector>

namespace DataLibraries
{
// A script's file is its name followed by the extension, directly inside the
// library's folder. A name that would reach elsewhere (one holding a separator or a
// NUL byte, or the names "." and "..") is refused with a log line and gives false.
bool ScriptFilePath(const std::string& folder, const std::string& name, const std::string& extension,
                    boost::filesystem::path& file);

// The names of the folder's entries that end in the extension, each without its last
// extension ("a.b.py" gives "a.b"), in the order in which the folder lists them.
std::vector<std::string> ScanScriptNames(const std::string& folder, const std::string& extension);
} // namespace DataLibraries
