#pragma once

#include "narration/NarrationFile.h"

#include <boost/filesystem/path.hpp>

#include <string>
#include <vector>

// Writing narration files into the program-data location. Neither chooses names
// nor touches an index: that is the narration library's part. Both write beside the
// name first and rename over it, and throw a std::runtime_error naming the file and
// the reason ("no space left on the disk") when it cannot be written; the file that
// held the name before stays as it was.

// Writes a new record (format version 1; the handles are shared, not copied) to
// narration/<name>.zvn. The name is first reduced to one file-name component
// (NarrationFileStem).
void SaveNewNarrationFile(int minBuildNumber, const std::string& name, TQ::FileHandle recording,
                          int durationSeconds, const std::vector<std::string>& projectNames,
                          const std::vector<std::string>& supplementaryFilePaths, TQ::FileHandle preview);

// Writes the record to a library path. A path outside the narration folder is
// refused with a log line and a std::runtime_error; nothing is written.
void SaveNarrationFile(NarrationFile file, const boost::filesystem::path& libraryPath);
