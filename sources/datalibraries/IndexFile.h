#pragma once

#include <string>

namespace DataLibraries
{
// Replaces a library's index in the program-data folder without ever leaving it
// unreadable: the text goes to the index name with ".tmp" appended; only once that
// file is written and closed does the live index move to ".bak" and the ".tmp" file
// take its name. The ".bak" copy is deleted afterwards unless keepBackup is set: an
// index that failed to load is then kept for the user, with an error line.
// Every failure is logged with the library's label ("volume library"); whatever
// fails, the last good index keeps a name that the next load reads, the index's own
// or the backup's. True when the new index took its name.
bool ReplaceIndexFile(const std::string& indexName, const std::string& text, bool keepBackup, const char* label);
} // namespace DataLibraries
