#pragma once

#include <boost/filesystem/path.hpp>

#include <string>

// The program-data folder that holds the narration tree; every library path begins
// with it (narration/Tour.zvn, narration/Anatomy/Heart.zvn).
inline constexpr const char* kNarrationFolder = "narration";

// True for a relative path that names an item inside the narration folder: its
// first component is that folder, at least one component follows, and none is "."
// or "..".
bool IsNarrationLibraryPath(const boost::filesystem::path& path);

// A recording name as one file-name component, ready for ".zvn": '/', '\' and NUL
// become '_', and "", "." and ".." become the local time stamp.
std::string NarrationFileStem(const std::string& name);
