#include "foundation/voxels/DICOMFragments.h"

#include "foundation/voxels/DICOMItemTags.h"
#include "tqframework/tqfilesystem/ByteReader.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <istream>

namespace
{
constexpr uint64_t s_itemHeaderSize = 8;

struct ItemHeader
{
    uint16_t group = 0;
    uint16_t element = 0;
    uint32_t length = 0;
};

// Items are little endian in every transfer syntax that encapsulates pixel data.
bool ReadItemHeader(std::istream& stream, ItemHeader& header)
{
    char bytes[s_itemHeaderSize] = {};
    if (!stream.read(bytes, sizeof(bytes)))
        return false;
    TQ::ByteReader reader(bytes, sizeof(bytes));
    header.group = reader.U16();
    header.element = reader.U16();
    header.length = reader.U32();
    return true;
}

bool IsItem(const ItemHeader& header, uint16_t element)
{
    return header.group == DICOMItemTags::s_group && header.element == element;
}
} // namespace

bool DICOMFragments::Read(std::istream& stream, uint64_t itemsEnd, uint64_t itemsStart, std::string_view signature)
{
    m_offsets.clear();
    m_fragments.clear();
    // position is where the next item starts; every length is checked against what follows it.
    uint64_t position = itemsStart;
    ItemHeader header;
    if (position > itemsEnd || itemsEnd - position < s_itemHeaderSize ||
        !stream.seekg(static_cast<std::streamoff>(position), std::ios::beg) || !ReadItemHeader(stream, header) ||
        !IsItem(header, DICOMItemTags::s_item) || header.length % 4 != 0)
        return false;
    position += s_itemHeaderSize;
    if (header.length > itemsEnd - position)
        return false;
    std::vector<char> table(header.length);
    if (!stream.read(table.data(), static_cast<std::streamsize>(table.size())))
        return false;
    position += header.length;
    TQ::ByteReader entries(table.data(), table.size());
    m_offsets.resize(table.size() / 4);
    for (uint32_t& offset : m_offsets)
        offset = entries.U32();

    std::vector<char> start(signature.size());
    while (position < itemsEnd)
    {
        if (itemsEnd - position < s_itemHeaderSize || !ReadItemHeader(stream, header))
            return false;
        if (IsItem(header, DICOMItemTags::s_sequenceDelimitation))
            break;
        position += s_itemHeaderSize;
        if (!IsItem(header, DICOMItemTags::s_item) || header.length > itemsEnd - position)
            return false;
        Fragment fragment;
        fragment.position = position;
        fragment.length = header.length;
        if (!signature.empty() && header.length >= signature.size())
        {
            if (!stream.read(start.data(), static_cast<std::streamsize>(start.size())))
                return false;
            fragment.opensFrame = std::memcmp(start.data(), signature.data(), signature.size()) == 0;
        }
        m_fragments.push_back(fragment);
        position += header.length;
        if (!stream.seekg(static_cast<std::streamoff>(position), std::ios::beg))
            return false;
    }
    return true;
}

bool DICOMFragments::FrameFragments(int frames, int frame, size_t& first, size_t& last) const
{
    if (m_fragments.empty() || frame < 0 || frame >= std::max(frames, 1))
        return false;
    const size_t count = m_fragments.size();
    if (frames <= 1)
    {
        first = 0;
        last = count;
        return true;
    }
    const size_t wanted = static_cast<size_t>(frames);
    const size_t index = static_cast<size_t>(frame);

    // The offset table counts from the first fragment's item header.
    if (m_offsets.size() == wanted)
    {
        const auto fragmentAt = [&](uint32_t offset) {
            const uint64_t position = m_fragments.front().position + offset;
            const auto found = std::lower_bound(m_fragments.begin(), m_fragments.end(), position,
                                                [](const Fragment& f, uint64_t p) { return f.position < p; });
            return found != m_fragments.end() && found->position == position
                       ? static_cast<size_t>(found - m_fragments.begin())
                       : count;
        };
        std::vector<size_t> starts;
        for (uint32_t offset : m_offsets)
            starts.push_back(fragmentAt(offset));
        const bool fits = starts.front() == 0 && std::find(starts.begin(), starts.end(), count) == starts.end() &&
                          std::adjacent_find(starts.begin(), starts.end(), std::greater_equal<size_t>()) ==
                              starts.end();
        if (fits)
        {
            first = starts[index];
            last = index + 1 < wanted ? starts[index + 1] : count;
            return true;
        }
    }

    if (count == wanted)
    {
        first = index;
        last = index + 1;
        return true;
    }

    std::vector<size_t> starts;
    for (size_t i = 0; i < count; ++i)
        if (m_fragments[i].opensFrame)
            starts.push_back(i);
    if (starts.size() == wanted && starts.front() == 0)
    {
        first = starts[index];
        last = index + 1 < wanted ? starts[index + 1] : count;
        return true;
    }
    return false;
}

bool DICOMFragments::ReadFrame(std::istream& stream, int frames, int frame, std::vector<unsigned char>& bytes) const
{
    bytes.clear();
    size_t first = 0;
    size_t last = 0;
    if (!FrameFragments(frames, frame, first, last))
        return false;
    // Every fragment lies within the stream, so their sum is bounded by its size.
    uint64_t total = 0;
    for (size_t i = first; i < last; ++i)
        total += m_fragments[i].length;
    bytes.resize(static_cast<size_t>(total));
    uint64_t filled = 0;
    for (size_t i = first; i < last; ++i)
    {
        const Fragment& fragment = m_fragments[i];
        stream.clear();
        if (!stream.seekg(static_cast<std::streamoff>(fragment.position), std::ios::beg) ||
            !stream.read(reinterpret_cast<char*>(bytes.data() + filled), fragment.length))
        {
            bytes.clear();
            return false;
        }
        filled += fragment.length;
    }
    return true;
}
