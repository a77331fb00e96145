#pragma once

#include <boost/filesystem/path.hpp>

namespace TQ::Platform
{
enum class FileLockProbe
{
    Free,     // nobody holds a lock on the file
    Held,     // some process, this one included, holds a lock on it
    NoAccess, // the file cannot be opened for reading and writing
};

// Tells whether a lock is held on the file, as database engines take them on their
// lock files. The probe never opens the file: closing any descriptor of a file
// would drop the locks this process holds on it.
FileLockProbe ProbeExclusiveLock(const boost::filesystem::path& path);
} // namespace TQ::Platform
