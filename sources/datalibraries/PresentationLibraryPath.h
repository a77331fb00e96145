#pragma once

#include "presentations/PresentationFileName.h"

#include <boost/filesystem/path.hpp>

#include <string>

// Each presentation lies directly inside kPresentationFolder; its library path is
// the folder joined with its file name (presentation/Anatomy.zvp).

// True for a name that stays one entry of that folder: not empty, no "/", and
// neither "." nor "..".
bool IsPresentationFileName(const std::string& fileName);

// True for a relative path of two components: the folder, then a file name as above.
bool IsPresentationLibraryPath(const boost::filesystem::path& libraryPath);

// The library path of a file name; the caller has checked the name.
boost::filesystem::path PresentationLibraryPathOf(const std::string& fileName);
