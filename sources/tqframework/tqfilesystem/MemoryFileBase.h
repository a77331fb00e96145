#pragma once

#include "tqframework/tqfilesystem/IFile.h"

namespace TQ
{
// What the three memory files share: a buffer, its content size and a position.
// Reads past the end copy what is left and fail; the wide write is refused.
class MemoryFileBase : public IFile
{
public:
    const char* GetPointerConst() const override { return m_buffer; }
    bool Open(const boost::filesystem::path&, MODE) override { return false; }
    bool Valid() const override { return m_buffer != nullptr; }
    void Seek(size_t position) const override { m_position = position; }
    size_t Tell() const override { return m_position; }
    size_t GetSize() const override { return m_size; }
    bool Read(char* destination, size_t n, size_t* got = nullptr) const override;
    bool Write(const wchar_t*, size_t) override { return false; }
    using IFile::Write;
    void Flush() override {}

protected:
    MemoryFileBase(char* buffer, size_t size) : m_buffer(buffer), m_size(size) {}

    // Overwrites content in place; never grows. False (and nothing written) past the end.
    bool OverwriteInPlace(const char* source, size_t n);

    char* m_buffer = nullptr;
    size_t m_size = 0;
    mutable size_t m_position = 0;
};
} // namespace TQ
