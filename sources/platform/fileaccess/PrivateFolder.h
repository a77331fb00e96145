#pragma once

#include <boost/filesystem/path.hpp>

namespace TQ::Platform
{
// A folder in the temporary area that only the current user can enter, created on
// first use. Empty when it cannot be made or when something else, owned by another
// user or open to others, already stands at its place.
boost::filesystem::path GetPrivateTempFolder();
} // namespace TQ::Platform
