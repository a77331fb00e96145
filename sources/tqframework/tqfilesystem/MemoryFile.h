#pragma once

#include "tqframework/tqfilesystem/MemoryFileBase.h"

namespace TQ
{
// A fixed-size buffer that owns a copy of its bytes (archive members, unscrambled files).
class MemoryFile : public MemoryFileBase
{
public:
    // Copies n bytes from source; with a null source the bytes are left for the
    // caller to fill through GetPointer.
    MemoryFile(const char* source, size_t n);
    ~MemoryFile() override;

    MemoryFile(const MemoryFile&) = delete;
    MemoryFile& operator=(const MemoryFile&) = delete;

    char* GetPointer() override { return m_buffer; }
    bool Write(const char* source, size_t n) override { return OverwriteInPlace(source, n); }
    using MemoryFileBase::Write;
};
} // namespace TQ
