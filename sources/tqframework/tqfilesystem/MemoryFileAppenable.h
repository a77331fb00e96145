#pragma once

#include "tqframework/tqfilesystem/MemoryFileBase.h"

namespace TQ
{
// A growable buffer in which records are built before they go into the database, a
// packet or a file. Writes at or past the end grow it to the next power of two.
class MemoryFileAppenable : public MemoryFileBase
{
public:
    static constexpr size_t kInitialCapacity = 50;

    MemoryFileAppenable();
    // Adopts n bytes allocated with malloc; they are freed with the file.
    MemoryFileAppenable(char* data, size_t n);
    ~MemoryFileAppenable() override;

    MemoryFileAppenable(const MemoryFileAppenable&) = delete;
    MemoryFileAppenable& operator=(const MemoryFileAppenable&) = delete;

    char* GetPointer() override { return m_buffer; }
    bool Write(const char* source, size_t n) override;
    using MemoryFileBase::Write;

    size_t GetCapacity() const { return m_capacity; }

private:
    size_t m_capacity = 0;
};
} // namespace TQ
