#include "tqframework/tqfilesystem/ZipWriter.h"

#include "tqframework/logging/Logging.h"
#include "tqframework/StringConversion.h"
#include "tqframework/XorScramble.h"

#include <boost/crc.hpp>
#include <lz4.h>
#include <lz4hc.h>
#include <zlib.h>

#include <algorithm>
#include <climits>
#include <vector>

using namespace TQ;

namespace
{
constexpr int kLZ4Level = 9;
constexpr int kDeflateLevel = 9;
constexpr int kDeflateMemoryLevel = 9;

// Raw deflate of the whole input; false when zlib fails.
bool Deflate(const char* source, size_t size, std::vector<char>& out)
{
    z_stream stream{};
    if (deflateInit2(&stream, kDeflateLevel, Z_DEFLATED, Zip::kRawDeflateWindowBits, kDeflateMemoryLevel,
                     Z_DEFAULT_STRATEGY) != Z_OK)
        return false;
    out.assign(deflateBound(&stream, size), 0);

    // zlib counts in 32 bits per call, so members beyond 4 GiB go in slices.
    size_t inDone = 0;
    size_t outDone = 0;
    int result = Z_OK;
    while (result == Z_OK)
    {
        if (stream.avail_in == 0 && inDone < size)
        {
            const size_t slice = std::min<size_t>(size - inDone, UINT_MAX);
            stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(source + inDone));
            stream.avail_in = static_cast<uInt>(slice);
            inDone += slice;
        }
        if (stream.avail_out == 0)
        {
            if (outDone == out.size())
                out.resize(out.size() + 4096);
            const size_t slice = std::min<size_t>(out.size() - outDone, UINT_MAX);
            stream.next_out = reinterpret_cast<Bytef*>(out.data() + outDone);
            stream.avail_out = static_cast<uInt>(slice);
            outDone += slice;
        }
        result = deflate(&stream, inDone == size ? Z_FINISH : Z_NO_FLUSH);
    }
    const size_t produced = outDone - stream.avail_out;
    deflateEnd(&stream);
    if (result != Z_STREAM_END)
        return false;
    out.resize(produced);
    return true;
}
} // namespace

ZipWriter::ZipWriter(const FileHandle& file, const char* key) : m_file(file), m_key(key ? key : "")
{
}

ZipWriter::~ZipWriter()
{
    WriteEnd();
}

void ZipWriter::Fail(const char* format, const char* name)
{
    if (m_ok)
    {
        LogMessage(LogError, format, m_file.GetPath().string().c_str(), name);
        ZVLOG_LOCATION();
    }
    m_ok = false;
}

bool ZipWriter::Written(bool ok)
{
    if (!ok)
        Fail("Zip file %s: writing failed%s; the archive is incomplete.", "");
    return ok;
}

bool ZipWriter::StoredName(const char* name, std::string& stored)
{
    stored = Latin1ToCp437String(name ? name : "");
    // The name length is a 16-bit field, and an empty name is not an entry.
    if (stored.empty() || stored.size() > 0xFFFF)
    {
        Fail("Zip file %s cannot hold a member named \"%s\": names take 1 to 65535 bytes.", name ? name : "");
        return false;
    }
    return true;
}

bool ZipWriter::AddDirectory(const char* name, bool /*scramble*/)
{
    if (!m_file.Valid())
        return Written(false);
    std::string stored;
    if (!StoredName(name, stored))
        return false;

    Entry entry;
    entry.record.nameLength = static_cast<uint16_t>(stored.size());
    entry.record.extraLength = Zip::CentralZip64Extra::kSize;
    entry.record.localHeaderOffset = Zip::kUseZip64;
    entry.extra.localHeaderOffset = m_offset;
    entry.storedName = stored;
    m_entries.push_back(std::move(entry));

    m_centralDirectorySize += Zip::CentralRecord::kSize + Zip::CentralZip64Extra::kSize + stored.size();
    m_offset += Zip::LocalHeader::kSize + stored.size();

    Zip::LocalHeader header;
    header.nameLength = static_cast<uint16_t>(stored.size());
    if (!Written(header.Write(m_file)))
        return false;
    return Written(m_file.Write(stored.data(), stored.size()));
}

void ZipWriter::AddFile(const std::string& name, const FileHandle& source, int method, bool scramble)
{
    AddFile(name.c_str(), source, method, scramble);
}

void ZipWriter::AddFile(const boost::filesystem::path& name, const FileHandle& source, int method, bool scramble)
{
    AddFile(name.string().c_str(), source, method, scramble);
}

void ZipWriter::AddFile(const char* name, const FileHandle& source, int method, bool scramble)
{
    if (!m_file.Valid())
    {
        Written(false);
        return;
    }
    if (method != Zip::Stored && method != Zip::Deflate && method != Zip::LZ4)
    {
        Fail("Zip file %s: member %s has an unsupported compression method.", name ? name : "");
        return;
    }
    std::string stored;
    if (!StoredName(name, stored))
        return;

    // A short source would store bytes that were never read: leave the member out.
    const size_t size = source.Valid() ? source.GetSize() : 0;
    std::vector<char> data(size);
    if (!source.Valid() || (size > 0 && !source.Read(data.data(), size)))
    {
        Fail("Zip file %s: the source of %s could not be read; member left out.", name);
        return;
    }

    std::vector<char> packed;
    const std::vector<char>* payload = &data;
    if (method == Zip::LZ4)
    {
        if (size > 0x7FFFFFFF || size >= LZ4_MAX_INPUT_SIZE)
        {
            LogMessage(LogError, "Passing maximum LZ4 compression size while zipping %s", name);
            ZVLOG_LOCATION();
            // One LZ4 block cannot hold it; stored is what readers can still decode.
            method = Zip::Stored;
        }
        else if (size > 0)
        {
            packed.resize(static_cast<size_t>(LZ4_compressBound(static_cast<int>(size))));
            const int compressed = LZ4_compress_HC(data.data(), packed.data(), static_cast<int>(size),
                                                   static_cast<int>(packed.size()), kLZ4Level);
            if (compressed <= 0)
            {
                Fail("Zip file %s: compressing %s failed; member left out.", name);
                return;
            }
            packed.resize(static_cast<size_t>(compressed));
            payload = &packed;
        }
        else
        {
            payload = &packed; // an empty member is not compressed at all
        }
    }
    else if (method == Zip::Deflate)
    {
        if (size > 0xFFFFFFFFull)
        {
            LogMessage(LogError, "Passing maximum deflate compression size while zipping %s", name);
            ZVLOG_LOCATION();
        }
        if (!Deflate(data.data(), size, packed))
        {
            Fail("Zip file %s: compressing %s failed; member left out.", name);
            return;
        }
        payload = &packed;
    }

    boost::crc_32_type crc;
    crc.process_bytes(data.data(), size);
    const uint64_t compressedSize = payload->size();

    Zip::LocalHeader header;
    header.flags = scramble ? Zip::kFlagScrambled : 0;
    header.method = static_cast<uint16_t>(method);
    header.crc32 = crc.checksum();
    header.compressedSize = Zip::kUseZip64;
    header.uncompressedSize = Zip::kUseZip64;
    header.nameLength = static_cast<uint16_t>(stored.size());
    header.extraLength = Zip::LocalZip64Extra::kSize;

    Zip::LocalZip64Extra localExtra;
    localExtra.uncompressedSize = size;
    localExtra.compressedSize = compressedSize;

    Entry entry;
    entry.record.flags = header.flags;
    entry.record.method = header.method;
    entry.record.crc32 = header.crc32;
    entry.record.compressedSize = Zip::kUseZip64;
    entry.record.uncompressedSize = Zip::kUseZip64;
    entry.record.nameLength = header.nameLength;
    entry.record.extraLength = Zip::CentralZip64Extra::kSize;
    entry.record.localHeaderOffset = Zip::kUseZip64;
    entry.extra.uncompressedSize = size;
    entry.extra.compressedSize = compressedSize;
    entry.extra.localHeaderOffset = m_offset;

    if (scramble)
        XorScramble(stored.data(), stored.size(), m_key.c_str());
    entry.storedName = stored;
    m_entries.push_back(std::move(entry));

    m_centralDirectorySize += Zip::CentralRecord::kSize + Zip::CentralZip64Extra::kSize + stored.size();
    m_offset += Zip::LocalHeader::kSize + Zip::LocalZip64Extra::kSize + stored.size() + compressedSize;

    // The data buffer is ours now, so it can be scrambled in place.
    std::vector<char>& out = payload == &data ? data : packed;
    if (scramble)
        XorScramble(out.data(), out.size(), m_key.c_str());

    Written(header.Write(m_file)) && Written(m_file.Write(stored.data(), stored.size())) &&
        Written(localExtra.Write(m_file)) && Written(out.empty() || m_file.Write(out.data(), out.size()));
}

void ZipWriter::WriteEnd()
{
    if (!m_file.Valid())
        return;
    for (const Entry& entry : m_entries)
    {
        Written(entry.record.Write(m_file)) && Written(m_file.Write(entry.storedName.data(), entry.storedName.size())) &&
            Written(entry.extra.Write(m_file));
    }

    const uint64_t count = m_entries.size();
    Zip::Zip64EndRecord end64;
    end64.entriesOnDisk = count;
    end64.totalEntries = count;
    end64.centralDirectorySize = m_centralDirectorySize;
    end64.centralDirectoryOffset = m_offset;

    Zip::Zip64Locator locator;
    locator.endRecordOffset = m_file.Tell();

    Zip::EndRecord end;
    end.entriesOnDisk = static_cast<uint16_t>(count);
    end.totalEntries = static_cast<uint16_t>(count);
    end.centralDirectorySize = Zip::kUseZip64;
    end.centralDirectoryOffset = Zip::kUseZip64;

    Written(end64.Write(m_file));
    Written(locator.Write(m_file));
    Written(end.Write(m_file));
    m_file.Flush();
}
