#pragma once

#include "tqframework/tqfilesystem/FileHandle.h"
#include "tqframework/tqfilesystem/MemoryFile.h"
#include "tqframework/tqfilesystem/MemoryFileAppenable.h"
#include "tqframework/tqfilesystem/ZipWriter.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace ZvTest
{
using Bytes = std::vector<char>;

inline TQ::FileHandle MemoryHandle(const std::string& content)
{
    return TQ::FileHandle(std::make_shared<TQ::MemoryFile>(content.data(), content.size()), "source");
}

// The bytes of an archive that fill() writes into memory.
inline Bytes BuildArchive(const std::function<void(ZipWriter&)>& fill, const char* key = "")
{
    TQ::FileHandle target(std::make_shared<TQ::MemoryFileAppenable>(), "memory.zip");
    {
        ZipWriter writer(target, key);
        fill(writer);
    }
    const char* data = target.GetPointerConst();
    return Bytes(data, data + target.GetSize());
}

inline TQ::FileHandle ArchiveHandle(const Bytes& bytes, const char* name = "test.zip")
{
    return TQ::FileHandle(std::make_shared<TQ::MemoryFile>(bytes.data(), bytes.size()), name);
}

inline std::string Content(const TQ::FileHandle& handle)
{
    if (!handle.Valid())
        return "<invalid>";
    std::string content(handle.GetSize(), '\0');
    handle.Seek(0);
    if (!content.empty() && !handle.Read(content.data(), content.size()))
        return "<short>";
    return content;
}
} // namespace ZvTest
