#pragma once

#include "projectfileio/Project.h"

#include <boost/filesystem/path.hpp>

#include <string>

namespace ProjectIO
{
// Opens a project file or folder. While any handle on the project lives, opening
// it again (under any spelling of its path) shares that implementation. The
// handle's status tells whether the project is readable.
Project OpenProject(const boost::filesystem::path& path);
// Opens a project whose block file and metadata are scrambled with a user key
// (the 32 key bytes as text).
Project OpenProjectWithKey(const boost::filesystem::path& path, const std::string& key);
// A bare handle on the project's block file: no index, no database, not shared.
Project OpenProjectForImportingEncrypted(const boost::filesystem::path& path);
// Whether an open instance, in this process or another, holds the project's database.
bool WasProjectFileOpened(const boost::filesystem::path& path);
} // namespace ProjectIO
