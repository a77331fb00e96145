#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

namespace TQ
{
class FileHandle;
}

namespace ProjectIO
{
// One framed block in a block or mask file:
//   "fvgu" | dataSize | timepoint | pyramidPath | payloadKind | payload | "ixhF"
// The framing is never scrambled; the payload may be.
class Record
{
public:
    static constexpr uint32_t BlockStart = 0x75677666; // "fvgu"
    static constexpr uint32_t BlockEnd = 0x46687869;   // "ixhF"
    static constexpr int32_t kMaxDataSize = 1 << 30;

    static constexpr size_t kHeaderLength = 20;
    static constexpr size_t kFramingLength = 24;

    std::shared_ptr<char[]> data;
    int32_t dataSize = 0;
    // A payload written in two parts: data holds its first dataSize - bodySize bytes
    // and body the rest, so that a block stored raw is written from the block's own
    // bytes. Only the writer sets it; a record read from a file is always whole.
    std::shared_ptr<const uint8_t> body;
    int32_t bodySize = 0;
    int32_t timepoint = 0;
    int32_t pyramidPath = 0;
    int32_t payloadKind = 0;

    // Reads the start marker and the four integers at the file position. A missing
    // marker, a payload size outside 1 to 2^30 or a header cut short by the end of
    // the file logs and returns false; it never throws.
    bool ReadHeader(const TQ::FileHandle& file);
    // Reads dataSize payload bytes and the end marker. False when the payload is
    // short, the end marker differs or the size was never validated.
    bool ReadData(const TQ::FileHandle& file);
    // Writes the framing and the payload, then flushes.
    bool Write(TQ::FileHandle& file) const;

    static bool IsValidDataSize(int64_t size) { return size >= 1 && size <= kMaxDataSize; }
};
} // namespace ProjectIO
