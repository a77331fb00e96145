#pragma once

#include "tqframework/tqfilesystem/FileHandle.h"

namespace TQ
{
// The resource archive "data.tq" where an installation or a build keeps it: in the
// working folder's parent, in the working folder, then beside the folder of the
// running program (build/<config>/bin/.. or build/<config>/bench/..). A handle
// whose file is not valid when there is none.
FileHandle OpenResourceArchive();

// Opens the archive with the archive key and adds it to the resources; false when
// there is none.
bool AddResourceArchive();
} // namespace TQ
