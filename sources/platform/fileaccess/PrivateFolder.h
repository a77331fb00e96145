#pragma once

#include <boost/filesystem/path.hpp>

namespace TQ::Platform
{
// A folder in the temporary area that only the current user can enter, created on
// first use. Empty when it cannot be made or when something else, owned by another
// user or open to others, already stands at its place.
boost::filesystem::path GetPrivateTempFolder();

// Creates the folder (and any missing parents) so that only the current user can
// enter it; an existing folder is closed to others. False when that fails.
bool CreatePrivateFolder(const boost::filesystem::path& folder);

// True when the file's group or everyone else may read it.
bool IsReadableByOthers(const boost::filesystem::path& file);
} // namespace TQ::Platform
