#pragma once

#include "tqframework/tqfilesystem/IFile.h"

#include <cstdio>

namespace TQ
{
// A file on disk, open from construction until destruction. Paths are UTF-8.
class DiskFile : public IFile
{
public:
    DiskFile(const boost::filesystem::path& path, MODE mode);
    // Takes over a stream that is already open; it is closed with the file.
    explicit DiskFile(std::FILE* adopted) : m_file(adopted) {}
    ~DiskFile() override;

    DiskFile(const DiskFile&) = delete;
    DiskFile& operator=(const DiskFile&) = delete;

    // The C mode for one of the open modes ("rb", "wb", ...), or null for an invalid mode.
    static const char* ModeText(MODE mode);

    const char* GetPointerConst() const override { return nullptr; }
    char* GetPointer() override { return nullptr; }
    bool Open(const boost::filesystem::path& path, MODE mode) override;
    bool Valid() const override { return m_file != nullptr; }
    void Seek(size_t position) const override;
    size_t Tell() const override;
    size_t GetSize() const override;
    bool Read(char* destination, size_t n, size_t* got = nullptr) const override;
    bool Write(const wchar_t* source, size_t n) override;
    bool Write(const char* source, size_t n) override;
    void Flush() override;
    int WriteError() const override { return m_writeError; }

private:
    bool Wrote(size_t written, size_t n);

    std::FILE* m_file = nullptr;
    // Opened for reading only (an adopted stream may be written: not known).
    bool m_readOnly = false;
    int m_writeError = 0;
};
} // namespace TQ
