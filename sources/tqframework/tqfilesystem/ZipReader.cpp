#include "tqframework/tqfilesystem/ZipReader.h"

#include "tqframework/logging/Logging.h"
#include "tqframework/StringConversion.h"
#include "tqframework/XorScramble.h"
#include "tqframework/tqfilesystem/DiskFile.h"
#include "tqframework/tqfilesystem/MemoryFile.h"

#include <boost/filesystem/operations.hpp>
#include <lz4.h>
#include <zlib.h>

#include <algorithm>
#include <climits>
#include <cstring>

namespace TQ
{
namespace
{
// Upper bounds of what a compressed byte can expand to: deflate's longest match
// costs about one bit per 258 bytes, LZ4's match length one byte per 255. Stated
// sizes beyond these are corrupt and are refused before allocating.
constexpr uint64_t kDeflateMaxRatio = 1032;
constexpr uint64_t kLZ4MaxRatio = 256;
constexpr uint64_t kExpansionSlack = 64;

bool IsSeparator(char c)
{
    return c == '/' || c == '\\';
}

// Splits as a file-system path with both separators: a leading separator is a
// component "/" of its own, a trailing one yields ".".
std::vector<std::string> Components(const std::string& text)
{
    std::vector<std::string> parts;
    size_t i = 0;
    if (!text.empty() && IsSeparator(text[0]))
    {
        parts.emplace_back("/");
        while (i < text.size() && IsSeparator(text[i]))
            ++i;
    }
    while (i < text.size())
    {
        size_t end = i;
        while (end < text.size() && !IsSeparator(text[end]))
            ++end;
        parts.emplace_back(text.substr(i, end - i));
        i = end;
        if (i < text.size())
        {
            while (i < text.size() && IsSeparator(text[i]))
                ++i;
            if (i == text.size())
                parts.emplace_back(".");
        }
    }
    return parts;
}

// Raw deflate into exactly size bytes; the stream must end there.
bool Inflate(const char* source, uint64_t sourceSize, char* destination, uint64_t size)
{
    z_stream stream{};
    if (inflateInit2(&stream, Zip::kRawDeflateWindowBits) != Z_OK)
        return false;
    // zlib counts in 32 bits per call, so large members go in slices.
    uint64_t inGiven = 0;
    uint64_t outGiven = 0;
    int result = Z_OK;
    while (result == Z_OK)
    {
        if (stream.avail_in == 0 && inGiven < sourceSize)
        {
            const uint64_t slice = std::min<uint64_t>(sourceSize - inGiven, UINT_MAX);
            stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(source + inGiven));
            stream.avail_in = static_cast<uInt>(slice);
            inGiven += slice;
        }
        if (stream.avail_out == 0)
        {
            const uint64_t slice = std::min<uint64_t>(size - outGiven, UINT_MAX);
            stream.next_out = reinterpret_cast<Bytef*>(destination + outGiven);
            stream.avail_out = static_cast<uInt>(slice);
            outGiven += slice;
        }
        result = inflate(&stream, Z_NO_FLUSH);
    }
    const uint64_t produced = outGiven - stream.avail_out;
    inflateEnd(&stream);
    return result == Z_STREAM_END && produced == size;
}

bool IsSafeComponent(const std::string& name)
{
    return !name.empty() && name != "." && name != ".." &&
           std::none_of(name.begin(), name.end(), [](char c) { return IsSeparator(c) || c == '\0'; });
}
} // namespace

ZipReader::ZipReader(const FileHandle& file, const char* key) : m_file(file), m_key(key ? key : "")
{
    if (!m_file.Valid() || m_file.GetSize() == 0)
        return;
    uint32_t signature = 0;
    m_file.Seek(0);
    if (!m_file.ReadUInt(signature) || signature != Zip::LocalHeader::kSignature)
        return;
    m_valid = true;
    ReadCentralDirectory();
}

void ZipReader::ReadCentralDirectory()
{
    const uint64_t size = m_file.GetSize();
    Zip::EndRecord end;
    if (size >= Zip::EndRecord::kSize)
    {
        m_file.Seek(size - Zip::EndRecord::kSize);
        end.Read(m_file);
    }
    else
    {
        end.signature = 0;
    }
    if (end.signature != Zip::EndRecord::kSignature)
    {
        LogMessage(LogError, "Zip file %s missing end of central directory sign.", ArchiveName().c_str());
        ZVLOG_LOCATION();
        m_valid = false;
        return;
    }

    uint64_t offset = end.centralDirectoryOffset;
    uint64_t entries = end.totalEntries;
    if (end.centralDirectoryOffset == Zip::kUseZip64 && size >= Zip::EndRecord::kSize + Zip::Zip64Locator::kSize)
    {
        Zip::Zip64Locator locator;
        m_file.Seek(size - Zip::EndRecord::kSize - Zip::Zip64Locator::kSize);
        if (locator.Read(m_file) && locator.signature == Zip::Zip64Locator::kSignature &&
            locator.endRecordOffset < size)
        {
            Zip::Zip64EndRecord end64;
            m_file.Seek(locator.endRecordOffset);
            if (end64.ReadHead(m_file) && end64.ReadRest(m_file) && end64.signature == Zip::Zip64EndRecord::kSignature)
            {
                offset = end64.centralDirectoryOffset;
                entries = end64.totalEntries;
            }
        }
    }

    // Every record takes at least its fixed part: a count that cannot fit in the
    // bytes left is corrupt, and only the records that fit are read.
    const uint64_t left = offset < size ? size - offset : 0;
    const uint64_t fitting = left / Zip::CentralRecord::kSize;
    if (entries > fitting)
    {
        LogMessage(LogError, "Zip file %s missing central directory file header.", ArchiveName().c_str());
        ZVLOG_LOCATION();
        m_valid = false;
        entries = fitting;
    }

    uint64_t position = offset;
    for (uint64_t i = 0; i < entries; ++i)
    {
        uint64_t next = 0;
        if (!ReadCentralRecord(position, next))
        {
            LogMessage(LogError, "Zip file %s missing central directory file header.", ArchiveName().c_str());
            ZVLOG_LOCATION();
            m_valid = false;
        }
        position = next;
    }
}

bool ZipReader::ReadCentralRecord(uint64_t position, uint64_t& next)
{
    Zip::CentralRecord record;
    m_file.Seek(position);
    const bool read = record.Read(m_file);
    // The next record follows the name, the extra field and the comment.
    next = position + Zip::CentralRecord::kSize + record.nameLength + record.extraLength + record.commentLength;
    if (!read || record.signature != Zip::CentralRecord::kSignature)
        return false;

    uint64_t localOffset = record.localHeaderOffset;
    if (record.localHeaderOffset == Zip::kUseZip64)
    {
        Zip::CentralZip64Extra extra;
        m_file.Seek(position + Zip::CentralRecord::kSize + record.nameLength + record.commentLength);
        if (extra.Read(m_file))
            localOffset = extra.localHeaderOffset;
    }
    ReadLocalHeader(localOffset);
    return true;
}

void ZipReader::ReadLocalHeader(uint64_t offset)
{
    const uint64_t size = m_file.GetSize();
    Member member;
    m_file.Seek(offset);
    if (offset >= size || !member.header.Read(m_file) || member.header.signature != Zip::LocalHeader::kSignature)
    {
        LogMessage(LogError, "Zip file %s missing local header.", ArchiveName().c_str());
        ZVLOG_LOCATION();
        m_valid = false;
        return;
    }
    const uint16_t nameLength = member.header.nameLength;
    if (nameLength == 0)
    {
        LogMessage(LogError, "Zip file %s has a header with filename of length %d.", ArchiveName().c_str(), 0);
        ZVLOG_LOCATION();
        m_valid = false;
        return;
    }

    std::string stored(nameLength, '\0');
    if (!m_file.Read(stored.data(), stored.size()))
    {
        LogMessage(LogError, "Zip file %s missing local header.", ArchiveName().c_str());
        ZVLOG_LOCATION();
        m_valid = false;
        return;
    }
    // A directory is told by the stored bytes; directory names are never scrambled.
    const bool isDirectory = stored.back() == '/';
    if (member.header.flags & Zip::kFlagScrambled)
        XorScramble(stored.data(), stored.size(), m_key.c_str());
    if (isDirectory)
        stored.pop_back();
    stored.resize(std::strlen(stored.c_str()));
    member.name = Cp437ToLatin1String(stored);

    const uint64_t nameEnd = offset + Zip::LocalHeader::kSize + nameLength;
    member.extraOffset = nameEnd;
    member.dataOffset = nameEnd + member.header.extraLength;
    if (member.header.compressedSize == Zip::kUseZip64 && member.header.extraLength < Zip::LocalZip64Extra::kSize)
        member.dataOffset = nameEnd + Zip::LocalZip64Extra::kSize;

    if (isDirectory)
        AddDirectory(member.name);
    else
        AddFile(member.name, member);
}

ZipReader::Directory* ZipReader::FindDirectory(const std::vector<std::string>& components, size_t count)
{
    return const_cast<Directory*>(std::as_const(*this).FindDirectory(components, count));
}

const ZipReader::Directory* ZipReader::FindDirectory(const std::vector<std::string>& components, size_t count) const
{
    const Directory* directory = &m_root;
    for (size_t i = 0; i < count; ++i)
    {
        if (components[i] == ".")
            return directory;
        const auto found = directory->m_subdirectories.find(components[i]);
        if (found == directory->m_subdirectories.end())
            return nullptr;
        directory = &found->second;
    }
    return directory;
}

void ZipReader::AddDirectory(const std::string& name)
{
    const std::vector<std::string> components = Components(name);
    Directory* parent = components.empty() ? nullptr : FindDirectory(components, components.size() - 1);
    if (!parent)
    {
        LogMessage(LogError, "Cannot add directory to zip; parent directory not found");
        ZVLOG_LOCATION();
        return;
    }
    parent->m_subdirectories[components.back()] = Directory();
}

void ZipReader::AddFile(const std::string& name, const Member& member)
{
    const size_t index = m_members.size();
    m_members.push_back(member);
    const std::vector<std::string> components = Components(name);
    Directory* parent = components.empty() ? nullptr : FindDirectory(components, components.size() - 1);
    if (!parent)
    {
        LogMessage(LogError, "Cannot add file to zip; directory not found");
        ZVLOG_LOCATION();
        return;
    }
    parent->m_files[components.back()] = index;
}

const ZipReader::Directory* ZipReader::GetDirectory(const boost::filesystem::path& path) const
{
    const std::vector<std::string> components = Components(path.string());
    return FindDirectory(components, components.size());
}

bool ZipReader::DirExists(const boost::filesystem::path& path) const
{
    return GetDirectory(path) != nullptr;
}

const ZipReader::Member* ZipReader::FindMember(const boost::filesystem::path& path, size_t& index) const
{
    const std::vector<std::string> components = Components(path.string());
    if (components.empty())
        return nullptr;
    const Directory* parent = FindDirectory(components, components.size() - 1);
    if (!parent)
        return nullptr;
    const auto found = parent->m_files.find(components.back());
    if (found == parent->m_files.end())
        return nullptr;
    index = found->second;
    return &m_members[index];
}

bool ZipReader::FileExists(const boost::filesystem::path& path) const
{
    size_t index = 0;
    return FindMember(path, index) != nullptr;
}

FileHandle ZipReader::OpenFile(const char* path) const
{
    return OpenFile(boost::filesystem::path(path ? path : ""));
}

FileHandle ZipReader::OpenFile(const boost::filesystem::path& path) const
{
    size_t index = 0;
    if (!FindMember(path, index))
        return FileHandle();
    return ReadMember(index);
}

bool ZipReader::ReadBytes(uint64_t offset, char* destination, uint64_t size) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_file.Seek(offset);
    return m_file.Read(destination, size);
}

FileHandle ZipReader::ReadMember(size_t index) const
{
    if (index >= m_members.size())
    {
        LogMessage(LogError, "Zip file %s has no ID %d to open.", ArchiveName().c_str(), static_cast<int>(index));
        ZVLOG_LOCATION();
        return FileHandle();
    }
    const Member& member = m_members[index];
    const char* name = member.name.c_str();
    const uint64_t archiveSize = m_file.GetSize();

    uint64_t compressedSize = member.header.compressedSize;
    uint64_t size = member.header.uncompressedSize;
    if (member.header.compressedSize == Zip::kUseZip64)
    {
        Zip::LocalZip64Extra extra;
        std::lock_guard<std::mutex> lock(m_mutex);
        m_file.Seek(member.extraOffset);
        if (!extra.Read(m_file))
        {
            LogMessage(LogError, "Zip file %s is cut short in member %s.", ArchiveName().c_str(), name);
            ZVLOG_LOCATION();
            return FileHandle();
        }
        compressedSize = extra.compressedSize;
        size = extra.uncompressedSize;
    }

    const uint16_t method = member.header.method;
    const bool scrambled = member.header.flags & Zip::kFlagScrambled;
    if (method != Zip::Stored && method != Zip::Deflate && method != Zip::LZ4)
    {
        LogMessage(LogError, "file has unsupported compression method. %s", name);
        ZVLOG_LOCATION();
        return FileHandle();
    }

    // Bound the stated sizes by the archive before anything is allocated.
    const uint64_t left = member.dataOffset < archiveSize ? archiveSize - member.dataOffset : 0;
    const uint64_t stored = method == Zip::Stored ? size : compressedSize;
    const uint64_t maxRatio = method == Zip::Deflate ? kDeflateMaxRatio : kLZ4MaxRatio;
    const bool sizesFit = stored <= left && (method == Zip::Stored || size <= compressedSize * maxRatio + kExpansionSlack);
    if (!sizesFit)
    {
        LogMessage(LogError, "Zip file %s is cut short in member %s.", ArchiveName().c_str(), name);
        ZVLOG_LOCATION();
        return FileHandle();
    }

    auto file = std::make_shared<MemoryFile>(nullptr, static_cast<size_t>(size));
    if (method == Zip::Stored)
    {
        if (size > 0 && !ReadBytes(member.dataOffset, file->GetPointer(), size))
        {
            LogMessage(LogError, "Zip file %s is cut short in member %s.", ArchiveName().c_str(), name);
            ZVLOG_LOCATION();
            return FileHandle();
        }
        if (scrambled)
            XorScramble(file->GetPointer(), size, m_key.c_str());
        return FileHandle(file, member.name);
    }
    if (method == Zip::LZ4 && size == 0)
        return FileHandle(file, member.name);

    std::vector<char> packed(compressedSize);
    if (compressedSize > 0 && !ReadBytes(member.dataOffset, packed.data(), compressedSize))
    {
        LogMessage(LogError, "Zip file %s is cut short in member %s.", ArchiveName().c_str(), name);
        ZVLOG_LOCATION();
        return FileHandle();
    }
    if (scrambled)
        XorScramble(packed.data(), packed.size(), m_key.c_str());

    bool decoded = false;
    if (method == Zip::Deflate)
    {
        if (size > 0xFFFFFFFFull)
        {
            LogMessage(LogError, "Passing maximum defalte compression size while unzipping %s", name);
            ZVLOG_LOCATION();
        }
        decoded = Inflate(packed.data(), compressedSize, file->GetPointer(), size);
    }
    else
    {
        if (size > 0x7FFFFFFF)
        {
            LogMessage(LogError, "Passing maximum LZ4 compression size while unzipping %s", name);
            ZVLOG_LOCATION();
        }
        // One LZ4 block holds at most LZ4_MAX_INPUT_SIZE bytes, so larger sizes are
        // not a block of ours.
        decoded = size < static_cast<uint64_t>(LZ4_MAX_INPUT_SIZE) && compressedSize <= INT_MAX &&
                  LZ4_decompress_safe(packed.data(), file->GetPointer(), static_cast<int>(compressedSize),
                                      static_cast<int>(size)) == static_cast<int>(size);
    }
    if (!decoded)
    {
        LogMessage(LogError, "Error decompressing %s", name);
        ZVLOG_LOCATION();
        return FileHandle();
    }
    return FileHandle(file, member.name);
}

void ZipReader::UnzipTo(const boost::filesystem::path& destination) const
{
    UnzipDirectory(m_root, destination, "");
}

void ZipReader::UnzipDirectory(const Directory& directory, const boost::filesystem::path& destination,
                               const std::string& prefix) const
{
    boost::system::error_code error;
    if (!boost::filesystem::exists(destination, error))
        boost::filesystem::create_directories(destination, error);
    if (error)
    {
        LogMessage(LogError, "Cannot create folder %s while unzipping %s", destination.string().c_str(),
                   ArchiveName().c_str());
        ZVLOG_LOCATION();
        return;
    }

    for (const auto& [fileName, index] : directory.m_files)
    {
        const std::string memberName = prefix + fileName;
        if (!IsSafeComponent(fileName))
        {
            LogMessage(LogError, "Zip file %s has a member %s that would leave the destination; skipped.",
                       ArchiveName().c_str(), memberName.c_str());
            ZVLOG_LOCATION();
            continue;
        }
        const FileHandle member = ReadMember(index);
        if (!member.Valid())
            continue; // the reason is logged already
        DiskFile target(destination / fileName, IFile::FILE_WRITE);
        if (!target.Valid() || (member.GetSize() > 0 && !target.Write(member.GetPointerConst(), member.GetSize())))
        {
            LogMessage(LogError, "Cannot write %s while unzipping %s", (destination / fileName).string().c_str(),
                       ArchiveName().c_str());
            ZVLOG_LOCATION();
        }
    }
    for (const auto& [folderName, subdirectory] : directory.m_subdirectories)
    {
        const std::string memberName = prefix + folderName + "/";
        if (!IsSafeComponent(folderName))
        {
            LogMessage(LogError, "Zip file %s has a member %s that would leave the destination; skipped.",
                       ArchiveName().c_str(), memberName.c_str());
            ZVLOG_LOCATION();
            continue;
        }
        UnzipDirectory(subdirectory, destination / folderName, memberName);
    }
}
} // namespace TQ
