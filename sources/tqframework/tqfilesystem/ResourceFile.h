#pragma once

#include "tqframework/tqfilesystem/FileHandle.h"

#include <functional>

namespace TQ
{
// Opens an application asset (shader, texture, material list) for reading by its
// path relative to the resources. The handle holds no file when nothing is found.
FileHandle OpenResourceFile(const boost::filesystem::path& path);

// Replaces where assets come from (tests serve them from memory); an empty
// function restores the default.
using ResourceOpener = std::function<FileHandle(const boost::filesystem::path&)>;
void SetResourceOpener(ResourceOpener opener);
} // namespace TQ
