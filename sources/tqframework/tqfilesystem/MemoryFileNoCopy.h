#pragma once

#include "tqframework/tqfilesystem/MemoryFileBase.h"

namespace TQ
{
// A view over bytes that someone else owns (database values, received packets):
// parsed without a copy. It must not outlive those bytes.
class MemoryFileNoCopy : public MemoryFileBase
{
public:
    MemoryFileNoCopy(const char* data, size_t n) : MemoryFileBase(const_cast<char*>(data), n) {}

    char* GetPointer() override { return nullptr; }
    // Overwrites the viewed bytes in place; only for views over writable memory.
    bool Write(const char* source, size_t n) override { return OverwriteInPlace(source, n); }
    using MemoryFileBase::Write;
};
} // namespace TQ
