#pragma once

#include "presentations/PresentationFile.h"

// The ".zvp" layouts 1 to 3, little-endian, from the handle's position. Failures are
// the std::runtime_error of the primitive that failed; a count or length that the
// bytes left cannot hold is refused before anything is sized. These operations see
// only the plain form: scrambled bodies are undone by their callers.
namespace TQSerialisation
{
void ReadPresentation(const TQ::FileHandle& file, PresentationFile& presentation);
void WritePresentation(const TQ::FileHandle& file, const PresentationFile& presentation);
// The header alone: afterwards the handle stands at the first byte of the body.
void ReadPresentationHeader(const TQ::FileHandle& file, PresentationFile::PresentationFileHeader& header);
void WritePresentationHeader(const TQ::FileHandle& file, const PresentationFile::PresentationFileHeader& header);
} // namespace TQSerialisation
