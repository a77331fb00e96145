#pragma once

#include "support/ResourceLists.h"
#include "tqframework/tqfilesystem/DiskFile.h"
#include "tqframework/tqfilesystem/FileSystem.h"
#include "tqframework/tqfilesystem/ResourceArchiveKey.h"
#include "tqframework/tqfilesystem/ZipReader.h"

#include <memory>

namespace ZvTest
{
// Adds the build's resource archive (data.tq in the test's working folder) to the
// file system's archives, unless they hold it already; false when the build made
// none. The archive is opened once per process.
inline bool AddBuiltResourceArchive()
{
    static const TQ::ZipReaderPtr s_archive = []() -> TQ::ZipReaderPtr {
        const TQ::FileHandle file(std::make_shared<TQ::DiskFile>("data.tq", TQ::IFile::FILE_READ), "data.tq");
        if (!file.Valid())
            return nullptr;
        return std::make_shared<TQ::ZipReader>(file, TQ::GetResourceArchiveKey().c_str());
    }();
    EnsureArchive(s_archive);
    return s_archive != nullptr;
}
} // namespace ZvTest
