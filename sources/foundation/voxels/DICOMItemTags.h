#pragma once

#include <cstdint>

// The tags that frame the items of sequences and of compressed pixel data, in
// group FFFE: an item, the end of an item of undefined length, and the end of a
// sequence of undefined length.
namespace DICOMItemTags
{
constexpr uint16_t s_group = 0xFFFE;
constexpr uint16_t s_item = 0xE000;
constexpr uint16_t s_itemDelimitation = 0xE00D;
constexpr uint16_t s_sequenceDelimitation = 0xE0DD;
} // namespace DICOMItemTags
