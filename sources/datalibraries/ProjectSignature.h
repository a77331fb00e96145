#pragma once

#include "datalibraries/VolumeLibrary.h"

#include <boost/filesystem/path.hpp>

namespace DataLibraries
{
// Whether a project file carries a signature; a file too damaged to tell is
// reported as not signed.
VolumeLibrary::LibraryEntry::Signed SignatureOf(const boost::filesystem::path& path);
} // namespace DataLibraries
