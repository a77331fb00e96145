#include "foundation/voxels/CZISegment.h"

#include <pugixml.hpp>

#include <cstdio>
#include <cstring>
#include <vector>

namespace
{
// The metadata segment's fixed part after the header; its first field is the XML size.
constexpr size_t kMetadataHeaderSize = 256;
} // namespace

CziSegmentKind GetSegmentKind(const char* id)
{
    if (memchr(id, 0, kCziSegmentIdSize) == nullptr)
        return CziSegmentKind::Unknown;
    if (std::strcmp(id, "ZISRAWSUBBLOCK") == 0)
        return CziSegmentKind::SubBlock;
    if (std::strcmp(id, "ZISRAWATTACH") == 0)
        return CziSegmentKind::Attachment;
    if (std::strcmp(id, "ZISRAWATTDIR") == 0)
        return CziSegmentKind::AttachmentDirectory;
    if (std::strcmp(id, "ZISRAWDIRECTORY") == 0)
        return CziSegmentKind::Directory;
    if (std::memcmp(id, "DELETED", 8) == 0)
        return CziSegmentKind::Deleted;
    if (std::strcmp(id, "ZISRAWMETADATA") == 0)
        return CziSegmentKind::Metadata;
    if (std::strcmp(id, "ZISRAWFILE") == 0)
        return CziSegmentKind::File;
    return CziSegmentKind::Unknown;
}

std::shared_ptr<pugi::xml_document> ReadMetadataSegment(TQ::FileHandle file, uint64_t position)
{
    auto document = std::make_shared<pugi::xml_document>();
    file.Seek(position);
    char header[kCziSegmentHeaderSize] = {};
    file.Read(header, sizeof(header));
    if (GetSegmentKind(header) != CziSegmentKind::Metadata)
    {
        std::fputs("WARNING: wrong metadata position.", stdout);
        std::fflush(stdout);
    }

    char metadataHeader[kMetadataHeaderSize] = {};
    if (!file.Read(metadataHeader, sizeof(metadataHeader)))
        return document;
    int32_t xmlSize = 0;
    std::memcpy(&xmlSize, metadataHeader, sizeof(xmlSize));
    if (xmlSize <= 0 || static_cast<size_t>(xmlSize) > file.GetRemaining())
        return document;

    std::vector<char> xml(static_cast<size_t>(xmlSize));
    if (!file.Read(xml.data(), xml.size()))
        return document;
    document->load_buffer(xml.data(), xml.size(), pugi::parse_default, pugi::encoding_auto);
    return document;
}
