#pragma once

#include "tqframework/tqfilesystem/FileHandle.h"

#include <cstddef>
#include <cstdint>
#include <string>

// The counts and texts of the presentation records, failing as the primitives of
// TQSerialisation fail.
namespace TQSerialisation
{
// Reads a signed 32-bit element count and refuses, as a failed ReadInt, one that is
// negative or that the bytes left cannot hold at elementBytes (the smallest stored
// size of one element) each, so that a corrupt count never sizes a container.
int32_t ReadStoredCount(const TQ::FileHandle& file, size_t elementBytes);
// Writes a list's size as the signed 32-bit count; a list too long for it is refused
// as a failed WriteInt rather than stored with a wrong count.
void WriteStoredCount(const TQ::FileHandle& file, size_t count);

// A signed 32-bit byte count, then the bytes.
void WriteText(const TQ::FileHandle& file, const std::string& text);
} // namespace TQSerialisation
