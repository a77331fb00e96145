#pragma once

#include "tqframework/tqfilesystem/FileHandle.h"

#include <boost/filesystem/path.hpp>

#include <memory>
#include <vector>

namespace TQ
{
class ZipReader;

// Where the resource archive "data.tq" is looked for, in order: the working folder's
// parent, the working folder, two levels above the host program (an installation's
// or a build's bin/.. and bench/..), then beside the engine library itself and in
// that folder's parent, so that a script run from any folder (whose host program is
// the interpreter) finds the archive of the library it loaded. An empty host program
// or engine library adds no place; a place already listed is not listed again.
std::vector<boost::filesystem::path> ResourceArchivePlaces(const boost::filesystem::path& workingFolder,
                                                           const boost::filesystem::path& hostProgram,
                                                           const boost::filesystem::path& engineLibrary);

// The archive at the first of the places that opens, and that place in `chosen`; a
// handle whose file is not valid (and an empty `chosen`) when none opens.
FileHandle OpenResourceArchive(const std::vector<boost::filesystem::path>& places, boost::filesystem::path* chosen);

// The places of this process: its working folder, its program and the library that
// holds this code.
std::vector<boost::filesystem::path> ResourceArchivePlaces();
FileHandle OpenResourceArchive();

// The archive of this process's places opened with the archive key; null when there
// is none, which is also said on standard error with the places tried.
std::shared_ptr<ZipReader> OpenResourceArchiveReader();

// Opens the archive with the archive key and adds it to the resources; false when
// there is none, which is also said on standard error with the places tried.
bool AddResourceArchive();

// Whether the engine's code runs in a library that another program loaded (a
// script's interpreter, a managed host) rather than in the program itself.
bool EngineIsLoadedByHost();
} // namespace TQ
