#pragma once

#include "narration/NarrationFile.h"

#include <boost/filesystem/path.hpp>

#include <string>
#include <vector>

// Writing narration files into the program-data location. Neither chooses names
// nor touches an index: that is the narration library's part. Both throw the
// serialisation error when the file cannot be written.

// Writes a new record (format version 1; the handles are shared, not copied) to
// narration/<name>.zvn. The name is first reduced to one file-name component
// (NarrationFileStem).
void SaveNewNarrationFile(int minBuildNumber, const std::string& name, TQ::FileHandle recording,
                          int durationSeconds, const std::vector<std::string>& projectNames,
                          const std::vector<std::string>& supplementaryFilePaths, TQ::FileHandle preview);

// Writes the record to a library path. A path outside the narration folder is
// refused with a log line and a std::runtime_error; nothing is written.
void SaveNarrationFile(NarrationFile file, const boost::filesystem::path& libraryPath);
