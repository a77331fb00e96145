#pragma once

#include <string>

namespace DataLibraries
{
// Replaces a library's index in the program-data folder without ever leaving it
// unreadable: the text goes to a new file of this process's own beside the index (its
// name and six characters); only once that file is written, flushed and closed is the
// live index copied to ".bak" and the new file renamed over it. The ".bak" copy is deleted afterwards unless keepBackup is set: an
// index that failed to load is then kept for the user, with an error line.
// Every failure is logged with the library's label ("volume library"); whatever
// fails, the last good index keeps a name that the next load reads, the index's own
// or the backup's. True when the new index took its name.
// A failed write (a full disk) names the new file and the reason and removes it.
bool ReplaceIndexFile(const std::string& indexName, const std::string& text, bool keepBackup, const char* label);

// When the index is missing but its ".bak" companion exists (a save that an earlier
// version left between its two renames), the companion takes the index's name again,
// with a warning line. True when it did.
bool RestoreIndexFromBackup(const std::string& indexName, const char* label);
} // namespace DataLibraries
