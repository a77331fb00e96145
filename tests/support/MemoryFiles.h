#pragma once

#include "tqframework/tqfilesystem/FileHandle.h"
#include "tqframework/tqfilesystem/MemoryFile.h"
#include "tqframework/tqfilesystem/MemoryFileAppenable.h"
#include "tqframework/tqfilesystem/MemoryFileNoCopy.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace ZvTest
{
// An empty in-memory file that grows as it is written.
inline TQ::FileHandle NewMemoryHandle()
{
    return TQ::FileHandle(std::make_shared<TQ::MemoryFileAppenable>(), "");
}

// An in-memory file holding a copy of the text.
inline TQ::FileHandle TextHandle(const std::string& text)
{
    return TQ::FileHandle(std::make_shared<TQ::MemoryFile>(text.data(), text.size()), "");
}

// A read-only view of the bytes, which must outlive the handle.
inline TQ::FileHandle ViewHandle(const std::string& bytes)
{
    return TQ::FileHandle(std::make_shared<TQ::MemoryFileNoCopy>(bytes.data(), bytes.size()), "");
}

inline TQ::FileHandle ViewBytes(const std::vector<uint8_t>& bytes)
{
    return TQ::FileHandle(
        std::make_shared<TQ::MemoryFileNoCopy>(reinterpret_cast<const char*>(bytes.data()), bytes.size()), "");
}

// Everything the in-memory file holds.
inline std::vector<uint8_t> HandleBytes(const TQ::FileHandle& handle)
{
    const auto* p = reinterpret_cast<const uint8_t*>(handle.GetPointerConst());
    return std::vector<uint8_t>(p, p + handle.GetSize());
}
} // namespace ZvTest
