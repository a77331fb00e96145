#pragma once

#include "tqframework/tqfilesystem/FileHandle.h"

#include <cstdint>
#include <memory>

namespace pugi
{
class xml_document;
}

// The segments of a Zeiss CZI file. Every segment opens with a 32-byte header:
// a 16-byte ASCII id padded with zero bytes, then the allocated and the used size
// (64-bit each, not needed for reading).
enum class CziSegmentKind : int32_t
{
    File = 0,                // "ZISRAWFILE"
    Directory = 1,           // "ZISRAWDIRECTORY"
    SubBlock = 2,            // "ZISRAWSUBBLOCK"
    Metadata = 3,            // "ZISRAWMETADATA"
    Attachment = 4,          // "ZISRAWATTACH"
    AttachmentDirectory = 5, // "ZISRAWATTDIR"
    Deleted = 6,             // "DELETED"
    Unknown = 7,             // any other id
};

// The older name of the same kinds, used by the reader's callers.
using CZISegmentType = CziSegmentKind;

constexpr size_t kCziSegmentHeaderSize = 32;
constexpr size_t kCziSegmentIdSize = 16;

// The kind named by a 16-byte id field, compared as a zero-terminated text; an id
// that fills all 16 bytes without a terminator is Unknown.
CziSegmentKind GetSegmentKind(const char* id);
inline CZISegmentType GetCZISegmentType(const char* id)
{
    return GetSegmentKind(id);
}

// The XML metadata document of the segment at the position. A wrong segment id is
// reported on standard output and the segment read as metadata all the same. A
// document that does not parse, and an XML size that is negative or reaches past
// the end of the file, give an empty document.
std::shared_ptr<pugi::xml_document> ReadMetadataSegment(TQ::FileHandle file, uint64_t position);
inline std::shared_ptr<pugi::xml_document> ReadCZIMetadata(TQ::FileHandle file, uint64_t position)
{
    return ReadMetadataSegment(std::move(file), position);
}
