#pragma once

#include "tqframework/tqfilesystem/IFile.h"

#include <cstdint>
#include <string>

namespace TQ
{
// A shared handle on an open file and the path it was opened from. Copies share the
// file and its position. Typed reads and writes report failure by their result;
// the throwing forms are those of TQSerialisation.
class FileHandle
{
public:
    // Blocks this large or larger are never written or read (LZ4's input limit).
    static constexpr size_t kMaxCompressedInput = 0x7E000000;

    FileHandle() = default;
    FileHandle(IFilePtr file, boost::filesystem::path path);

    bool Open(const boost::filesystem::path& path, IFile::MODE mode);
    bool Valid() const;
    // Drops this handle's share of the file; other copies keep it open.
    void Close();

    void Seek(size_t position) const;
    size_t Tell() const;
    size_t GetSize() const;
    // Bytes between the position and the end (0 when at or past the end).
    size_t GetRemaining() const;
    bool Read(char* destination, size_t n, size_t* got = nullptr) const;
    bool Write(const char* source, size_t n);
    bool Write(const wchar_t* source, size_t n);
    void Flush();
    // The error of the first failed write or flush, 0 when none failed (IFile::WriteError).
    int WriteError() const;
    // Flushes and tells whether every byte written so far reached the file.
    bool FlushAndCheck();
    char* GetPointer();
    const char* GetPointerConst() const;
    const boost::filesystem::path& GetPath() const { return m_path; }
    const IFilePtr& GetFile() const { return m_file; }

    bool ReadBool(bool& value) const;
    bool ReadByte(int8_t& value) const;
    bool ReadInt16(int16_t& value) const;
    bool ReadUInt16(uint16_t& value) const;
    bool ReadInt(int32_t& value) const;
    bool ReadUInt(uint32_t& value) const;
    bool ReadInt64(int64_t& value) const;
    bool ReadUInt64(uint64_t& value) const;
    bool ReadFloat(float& value) const;
    bool ReadDouble(double& value) const;

    bool WriteBool(bool value);
    bool WriteByte(int8_t value);
    bool WriteInt16(int16_t value);
    bool WriteUInt16(uint16_t value);
    bool WriteInt(int32_t value);
    bool WriteUInt(uint32_t value);
    bool WriteInt64(int64_t value);
    bool WriteUInt64(uint64_t value);
    bool WriteFloat(float value);
    bool WriteDouble(double value);

    // A 32-bit length, then that many bytes. A length that is negative or larger
    // than what is left of the file fails without allocating.
    bool ReadString(std::string& value) const;
    // The bytes alone, no length and no terminator: the writer of text exports.
    bool WriteString(const std::string& value);

    // One block: a 32-bit length n, then an LZ4 block of n bytes that decodes to
    // exactly size bytes, or (n = -1) the size bytes as they are.
    bool WriteCompressed(const char* source, size_t size);
    // Reads one block into size bytes at destination; got receives the block bytes
    // taken from the file.
    bool ReadCompressed(char* destination, size_t size, size_t* got = nullptr) const;

    // The bytes from the position to the end (the whole file for a fresh handle);
    // the position is left where it was. Empty for a handle without a file.
    std::string ReadAll() const;

private:
    template <typename T>
    bool ReadValue(T& value) const;
    template <typename T>
    bool WriteValue(const T& value);

    IFilePtr m_file;
    boost::filesystem::path m_path;
};
} // namespace TQ
