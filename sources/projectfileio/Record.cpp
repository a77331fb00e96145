#include "projectfileio/Record.h"

#include "tqframework/logging/Logging.h"
#include "tqframework/tqfilesystem/FileHandle.h"

namespace ProjectIO
{
namespace
{
void ReportMissingStart(const TQ::FileHandle& file)
{
    LogMessage(LogError, "Attempt to read header from file at position %llu, but BlockStart marker not found.",
               static_cast<unsigned long long>(file.Tell()));
    ZVLOG_LOCATION();
}
} // namespace

bool Record::ReadHeader(const TQ::FileHandle& file)
{
    uint32_t marker = 0;
    if (!file.ReadUInt(marker) || marker != BlockStart)
    {
        ReportMissingStart(file);
        return false;
    }
    int32_t size = 0, frame = 0, path = 0, kind = 0;
    if (!file.ReadInt(size) || !file.ReadInt(frame) || !file.ReadInt(path) || !file.ReadInt(kind))
    {
        ReportMissingStart(file);
        return false;
    }
    if (!IsValidDataSize(size))
    {
        LogMessage(LogError, "Attempt to read header from file at position %llu, but bad block size %d found.",
                   static_cast<unsigned long long>(file.Tell()), size);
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
    if (!IsValidDataSize(dataSize) || !data)
        return false;
    const bool written = file.WriteUInt(BlockStart) && file.WriteInt(dataSize) && file.WriteInt(timepoint) &&
                         file.WriteInt(pyramidPath) && file.WriteInt(payloadKind) &&
                         file.Write(data.get(), static_cast<size_t>(dataSize)) && file.WriteUInt(BlockEnd);
    if (!written)
        return false;
    file.Flush();
    return true;
}
} // namespace ProjectIO
