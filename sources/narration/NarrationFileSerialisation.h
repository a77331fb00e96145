#pragma once

#include "narration/NarrationFile.h"

#include <string>
#include <vector>

// The ".zvn" layout, little-endian: format version (16 bits), minimum build (32),
// the project names and the supplementary file paths as string lists, the duration
// (32, signed), then the recorded stream and the preview as blobs. Every failure is
// the std::runtime_error of the primitive that failed ("IO Error. Failed on ...").
namespace TQSerialisation
{
void SerialiseNarrationFile(TQ::FileHandle destination, const NarrationFile& file);
// Reads one record from the source's position. The record's streams receive the
// blobs: each should be an empty growable stream, as in a new record; a null one is
// given a new stream. After the read each stands at the end of its bytes.
void DeserialiseNarrationFile(TQ::FileHandle source, NarrationFile& file);

// A signed 32-bit count, then each string as a signed 32-bit length and its bytes.
void WriteStringList(const TQ::FileHandle& file, const std::vector<std::string>& list);
// Counts and lengths are checked against the bytes left before anything is sized.
void ReadStringList(const TQ::FileHandle& file, std::vector<std::string>& list);

// An unsigned 64-bit size, then the stream's whole content whatever its position.
// A null stream is written as an empty blob.
void WriteBlob(const TQ::FileHandle& file, TQ::FileHandle stream);
// Copies the blob into the stream from its start; an empty blob leaves it as it
// was. A size beyond the bytes left fails as ReadUInt64, before anything is copied.
void ReadBlob(const TQ::FileHandle& file, TQ::FileHandle& stream);
} // namespace TQSerialisation
