#pragma once

#include <string>

namespace DataLibraries
{
// Replaces the program-data file `name` by `text` without ever leaving no readable
// index: the text goes to "<name>.tmp", the current file moves to "<name>.bak", the
// ".tmp" file takes the name, and only then is ".bak" deleted. When the new file
// cannot take the name, the old one moves back (or stays as ".bak", which the
// libraries read after a damaged index) and ".tmp" is removed.
//
// keepPrevious sets the replaced file aside as ".bak" instead of deleting it: an
// index that failed to load is kept for the user, not overwritten. label names the
// library in the log lines ("volume library"). True once the new text holds the name.
bool ReplaceIndexFile(const std::string& name, const std::string& text, bool keepPrevious, const std::string& label);
} // namespace DataLibraries
