#include "projectfileio/Record.h"

#include "tqframework/logging/Logging.h"
#include "tqframework/tqfilesystem/ByteReader.h"
#include "tqframework/tqfilesystem/ByteWriter.h"
#include "tqframework/tqfilesystem/FileHandle.h"

#include <array>

namespace ProjectIO
{
namespace
{
void ReportMissingStart(size_t position)
{
    LogMessage(LogError, "Attempt to read header from file at position %llu, but BlockStart marker not found.",
               static_cast<unsigned long long>(position));
    ZVLOG_LOCATION();
}
} // namespace

bool Record::ReadHeader(const TQ::FileHandle& file)
{
    // The header is read in one piece; the logged positions are those the decoding
    // reached: just after the marker when it differs, the end of the file when the
    // header is cut short.
    const size_t start = file.Tell();
    std::array<uint8_t, kHeaderLength> bytes;
    size_t got = 0;
    file.Read(reinterpret_cast<char*>(bytes.data()), bytes.size(), &got);
    TQ::ByteReader in(bytes.data(), got);
    const uint32_t marker = in.U32();
    if (!in.Ok() || marker != BlockStart)
    {
        ReportMissingStart(start + in.Position());
        return false;
    }
    const int32_t size = in.I32();
    const int32_t frame = in.I32();
    const int32_t path = in.I32();
    const int32_t kind = in.I32();
    if (!in.Ok())
    {
        ReportMissingStart(start + in.Position());
        return false;
    }
    if (!IsValidDataSize(size))
    {
        LogMessage(LogError, "Attempt to read header from file at position %llu, but bad block size %d found.",
                   static_cast<unsigned long long>(start + in.Position()), size);
        ZVLOG_LOCATION();
        return false;
    }
    dataSize = size;
    timepoint = frame;
    pyramidPath = path;
    payloadKind = kind;
    return true;
}

bool Record::ReadData(const TQ::FileHandle& file)
{
    if (!IsValidDataSize(dataSize))
        return false;
    // A size that the rest of the file cannot hold is refused before allocating.
    const size_t needed = static_cast<size_t>(dataSize) + sizeof(uint32_t);
    if (file.GetRemaining() < needed)
        return false;
    std::shared_ptr<char[]> payload(new char[static_cast<size_t>(dataSize)]);
    if (!file.Read(payload.get(), static_cast<size_t>(dataSize)))
        return false;
    uint32_t marker = 0;
    if (!file.ReadUInt(marker) || marker != BlockEnd)
        return false;
    data = std::move(payload);
    return true;
}

bool Record::Write(TQ::FileHandle& file) const
{
    if (!IsValidDataSize(dataSize) || !data || bodySize < 0 || bodySize > dataSize || (bodySize > 0 && !body))
        return false;
    std::array<uint8_t, kHeaderLength> header;
    TQ::ByteWriter out(header);
    out.U32(BlockStart);
    out.I32(dataSize);
    out.I32(timepoint);
    out.I32(pyramidPath);
    out.I32(payloadKind);
    const bool written = file.Write(reinterpret_cast<const char*>(header.data()), header.size()) &&
                         file.Write(data.get(), static_cast<size_t>(dataSize - bodySize)) &&
                         (bodySize == 0 ||
                          file.Write(reinterpret_cast<const char*>(body.get()), static_cast<size_t>(bodySize))) &&
                         file.WriteUInt(BlockEnd);
    // The end of the record may still sit in the stream's buffer: only the flush
    // shows that it reached the file.
    return written && file.FlushAndCheck();
}
} // namespace ProjectIO
