#pragma once

#include "tqframework/tqfilesystem/DiskFile.h"
#include "tqframework/tqfilesystem/FileSystem.h"
#include "tqframework/tqfilesystem/ResourceArchiveKey.h"
#include "tqframework/tqfilesystem/ZipReader.h"

#include <memory>

namespace ZvTest
{
// Adds the build's resource archive (data.tq in the test's working folder) to the
// file system once per process; false when the build made none.
inline bool AddBuiltResourceArchive()
{
    static const bool s_added = [] {
        const TQ::FileHandle file(std::make_shared<TQ::DiskFile>("data.tq", TQ::IFile::FILE_READ), "data.tq");
        if (!file.Valid())
            return false;
        TQ::FileSystem::AddArchive(std::make_shared<TQ::ZipReader>(file, TQ::GetResourceArchiveKey().c_str()));
        return true;
    }();
    return s_added;
}
} // namespace ZvTest
