#pragma once

#include <boost/filesystem/path.hpp>

#include <cstddef>
#include <memory>

namespace TQ
{
// The file behind every FileHandle: a disk file or one of the memory files. Code
// that reads or writes records never needs to know which.
class IFile
{
public:
    enum MODE
    {
        FILE_READ = 0,
        FILE_WRITE = 1,
        FILE_APPEND = 2,
        FILE_APPEND_PLUS = 3,
        FILE_READ_UPDATE = 4,
        FILE_WRITE_UPDATE = 5,
        FILE_APPEND_UPDATE = 6,
    };

    virtual ~IFile() = default;

    // The whole content when it lies in memory, else null.
    virtual const char* GetPointerConst() const = 0;
    // The writable content when it lies in memory and may be written, else null.
    virtual char* GetPointer() = 0;
    virtual bool Open(const boost::filesystem::path& path, MODE mode) = 0;
    virtual bool Valid() const = 0;
    // Position and reads are const: they move a position that every kind keeps mutable.
    virtual void Seek(size_t position) const = 0;
    virtual size_t Tell() const = 0;
    virtual size_t GetSize() const = 0;
    // True only when all n bytes were read; got receives the count read.
    virtual bool Read(char* destination, size_t n, size_t* got = nullptr) const = 0;
    // Writes n bytes (not characters) from a wide buffer.
    virtual bool Write(const wchar_t* source, size_t n) = 0;
    // True only when all n bytes were written.
    virtual bool Write(const char* source, size_t n) = 0;
    virtual void Flush() = 0;
    // The system error (errno) of the first write or flush that failed, 0 while
    // every one succeeded. Buffered bytes reach the disk only at a flush, so a
    // writer that must know its file is whole flushes and then asks.
    virtual int WriteError() const { return 0; }
};

using IFilePtr = std::shared_ptr<IFile>;
} // namespace TQ
