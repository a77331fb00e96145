#pragma once

#include "projectfileio/FileKey.h"

namespace ProjectIO
{
class ProjectImplStandard;

// Brings the working database back: in place, else from the archive, else from
// its backup, else a new empty one. With a key, the files of a custom-key
// project's archive are unscrambled after unpacking.
void RestoreMetadata(ProjectImplStandard& impl, const FileKey* key);
} // namespace ProjectIO
