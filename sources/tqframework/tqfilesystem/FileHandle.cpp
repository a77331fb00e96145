#include "tqframework/tqfilesystem/FileHandle.h"

#include "tqframework/tqassert.h"
#include "tqframework/tqfilesystem/ByteReader.h"
#include "tqframework/tqfilesystem/ByteWriter.h"

#include <lz4.h>
#include <lz4hc.h>

#include <cstring>
#include <vector>

namespace TQ
{
namespace
{
constexpr int kHighCompressionLevel = 9;
constexpr int32_t kRawBlock = -1;
} // namespace

FileHandle::FileHandle(IFilePtr file, boost::filesystem::path path) : m_file(std::move(file)), m_path(std::move(path))
{
}

bool FileHandle::Open(const boost::filesystem::path& path, IFile::MODE mode)
{
    return m_file && m_file->Open(path, mode);
}

bool FileHandle::Valid() const
{
    return m_file && m_file->Valid();
}

void FileHandle::Close()
{
    m_file.reset();
}

void FileHandle::Seek(size_t position) const
{
    m_file->Seek(position);
}

size_t FileHandle::Tell() const
{
    return m_file->Tell();
}

size_t FileHandle::GetSize() const
{
    return m_file->GetSize();
}

size_t FileHandle::GetRemaining() const
{
    const size_t size = m_file->GetSize();
    const size_t position = m_file->Tell();
    return position < size ? size - position : 0;
}

bool FileHandle::Read(char* destination, size_t n, size_t* got) const
{
    return m_file->Read(destination, n, got);
}

bool FileHandle::Write(const char* source, size_t n)
{
    return m_file->Write(source, n);
}

bool FileHandle::Write(const wchar_t* source, size_t n)
{
    return m_file->Write(source, n);
}

void FileHandle::Flush()
{
    m_file->Flush();
}

int FileHandle::WriteError() const
{
    return m_file ? m_file->WriteError() : 0;
}

bool FileHandle::FlushAndCheck()
{
    if (!m_file)
        return false;
    m_file->Flush();
    return m_file->WriteError() == 0;
}

char* FileHandle::GetPointer()
{
    return m_file->GetPointer();
}

const char* FileHandle::GetPointerConst() const
{
    return m_file->GetPointerConst();
}

template <typename T>
bool FileHandle::ReadValue(T& value) const
{
    // Decoded only once all its bytes are in, so a failed read leaves the caller's value unchanged.
    uint8_t bytes[sizeof(T)];
    if (!m_file->Read(reinterpret_cast<char*>(bytes), sizeof(T)))
        return false;
    value = ByteReader(bytes, sizeof(T)).Value<T>();
    return true;
}

template <typename T>
bool FileHandle::WriteValue(const T& value)
{
    uint8_t bytes[sizeof(T)];
    ByteWriter(bytes, sizeof(T)).Value(value);
    return m_file->Write(reinterpret_cast<const char*>(bytes), sizeof(T));
}

bool FileHandle::ReadBool(bool& value) const
{
    uint8_t byte = 0;
    if (!ReadValue(byte))
        return false;
    value = byte != 0;
    return true;
}

bool FileHandle::ReadByte(int8_t& value) const { return ReadValue(value); }
bool FileHandle::ReadInt16(int16_t& value) const { return ReadValue(value); }
bool FileHandle::ReadUInt16(uint16_t& value) const { return ReadValue(value); }
bool FileHandle::ReadInt(int32_t& value) const { return ReadValue(value); }
bool FileHandle::ReadUInt(uint32_t& value) const { return ReadValue(value); }
bool FileHandle::ReadInt64(int64_t& value) const { return ReadValue(value); }
bool FileHandle::ReadUInt64(uint64_t& value) const { return ReadValue(value); }
bool FileHandle::ReadFloat(float& value) const { return ReadValue(value); }
bool FileHandle::ReadDouble(double& value) const { return ReadValue(value); }

bool FileHandle::WriteBool(bool value) { return WriteValue<uint8_t>(value ? 1 : 0); }
bool FileHandle::WriteByte(int8_t value) { return WriteValue(value); }
bool FileHandle::WriteInt16(int16_t value) { return WriteValue(value); }
bool FileHandle::WriteUInt16(uint16_t value) { return WriteValue(value); }
bool FileHandle::WriteInt(int32_t value) { return WriteValue(value); }
bool FileHandle::WriteUInt(uint32_t value) { return WriteValue(value); }
bool FileHandle::WriteInt64(int64_t value) { return WriteValue(value); }
bool FileHandle::WriteUInt64(uint64_t value) { return WriteValue(value); }
bool FileHandle::WriteFloat(float value) { return WriteValue(value); }
bool FileHandle::WriteDouble(double value) { return WriteValue(value); }

bool FileHandle::ReadString(std::string& value) const
{
    int32_t length = 0;
    if (!ReadInt(length))
        return false;
    // A corrupt length must not size the string beyond what the file can hold.
    if (length < 0 || static_cast<size_t>(length) > GetRemaining())
        return false;
    value.resize(static_cast<size_t>(length));
    return m_file->Read(value.data(), value.size());
}

bool FileHandle::WriteString(const std::string& value)
{
    return m_file->Write(value.data(), value.size());
}

bool FileHandle::WriteCompressed(const char* source, size_t size)
{
    ZVASSERT(size < kMaxCompressedInput, "size < LZ4_MAX_INPUT_SIZE");
    if (size >= kMaxCompressedInput)
        return false;

    const int inputSize = static_cast<int>(size);
    std::vector<char> buffer(static_cast<size_t>(LZ4_compressBound(inputSize)) + 4);
    const int compressed =
        size == 0 ? 0 : LZ4_compress_HC(source, buffer.data(), inputSize, static_cast<int>(buffer.size()), kHighCompressionLevel);

    // A block without its length cannot be read back: both writes must succeed.
    if (compressed > 0 && static_cast<size_t>(compressed) < size)
        return WriteInt(compressed) && Write(buffer.data(), static_cast<size_t>(compressed));
    return WriteInt(kRawBlock) && Write(source, size);
}

bool FileHandle::ReadCompressed(char* destination, size_t size, size_t* got) const
{
    ZVASSERT(size < kMaxCompressedInput, "size < LZ4_MAX_INPUT_SIZE");
    if (size >= kMaxCompressedInput)
        return false;

    int32_t blockLength = 0;
    if (!ReadInt(blockLength))
        return false;
    if (blockLength <= 0)
        return Read(destination, size, got);

    // A block longer than LZ4's bound for the size, or than the file holds, is
    // corrupt: refuse it before allocating.
    const size_t length = static_cast<size_t>(blockLength);
    if (length > static_cast<size_t>(LZ4_compressBound(static_cast<int>(size))) || length > GetRemaining())
        return false;

    std::vector<char> block(length);
    if (!Read(block.data(), length))
        return false;

    const int decoded = LZ4_decompress_safe(block.data(), destination, blockLength, static_cast<int>(size));
    const bool exact = decoded >= 0 && static_cast<size_t>(decoded) == size;
    ZVASSERT(exact, "uncompressedSize == compressedSize");
    if (!exact)
        return false;
    if (got)
        *got = length;
    return true;
}

std::string FileHandle::ReadAll() const
{
    if (!Valid())
        return {};
    const size_t position = Tell();
    std::string bytes(GetRemaining(), '\0');
    size_t got = 0;
    Read(bytes.data(), bytes.size(), &got);
    bytes.resize(got);
    Seek(position);
    return bytes;
}
} // namespace TQ
