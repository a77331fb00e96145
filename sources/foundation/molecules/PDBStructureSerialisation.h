#pragma once

#include "foundation/molecules/PDBStructure.h"
#include "tqframework/tqfilesystem/TQSerialisation.h"

// The structure cache form: the file that the downloader keeps per structure and
// the copy that a project embeds. Every record starts with a version word (always
// written as 1, ignored when read); counts are int32 and are checked against the
// bytes left before a list is sized. Display state is neither written nor read.
namespace TQSerialisation
{
void SerialisePDBStructure(const TQ::FileHandle& file, const PDBStructure& structure);
// Fills the structure's name, chains and bonds; a short read throws and leaves it
// partly filled.
void DeserialisePDBStructure(const TQ::FileHandle& file, PDBStructure& structure);

void Transfer(Stream& stream, Atom& value);
void Transfer(Stream& stream, Bond& value);
void Transfer(Stream& stream, Residue& value);
void Transfer(Stream& stream, Chain& value);
void Transfer(Stream& stream, PDBStructure& value);
} // namespace TQSerialisation
