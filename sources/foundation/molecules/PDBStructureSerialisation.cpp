#include "foundation/molecules/PDBStructureSerialisation.h"

#include <cstddef>

namespace TQSerialisation
{
namespace
{
constexpr uint32_t kRecordVersion = 1;

void TransferVersion(Stream& stream)
{
    uint32_t version = kRecordVersion;
    Transfer(stream, version);
}

// The first count characters of a blank-padded field.
template <size_t N>
void TransferChars(Stream& stream, std::array<char, N>& chars, size_t count)
{
    for (size_t i = 0; i < count; ++i)
        Transfer(stream, chars[i]);
}
} // namespace

void Transfer(Stream& stream, Atom& value)
{
    TransferVersion(stream);
    TransferChars(stream, value.name, 4);
    // Only three characters of the residue name are stored; the fourth reads back blank.
    TransferChars(stream, value.residueName, 3);
    if (stream.IsReading())
        value.residueName[3] = ' ';
    Transfer(stream, value.serial);
    Transfer(stream, value.residueSequence);
    Transfer(stream, value.x);
    Transfer(stream, value.y);
    Transfer(stream, value.z);
    TransferChars(stream, value.chainId, 2);
    TransferVersion(stream);
    TransferChars(stream, value.elementCode, 2);
    Transfer(stream, value.red);
    Transfer(stream, value.green);
    Transfer(stream, value.blue);
    Transfer(stream, value.radius);
}

void Transfer(Stream& stream, Bond& value)
{
    TransferVersion(stream);
    Transfer(stream, value.first);
    Transfer(stream, value.second);
}

void Transfer(Stream& stream, Residue& value)
{
    TransferVersion(stream);
    TransferChars(stream, value.name, 3);
    Transfer(stream, value.sequence);
    Transfer(stream, value.bonds);
    Transfer(stream, value.atoms);
}

void Transfer(Stream& stream, Chain& value)
{
    TransferVersion(stream);
    TransferChars(stream, value.id, 2);
    Transfer(stream, value.atoms);
    Transfer(stream, value.residues);
}

void Transfer(Stream& stream, PDBStructure& value)
{
    TransferVersion(stream);
    Transfer(stream, value.name);
    Transfer(stream, value.chains);
    Transfer(stream, value.bonds);
}

void SerialisePDBStructure(const TQ::FileHandle& file, const PDBStructure& structure)
{
    Serialise(file, structure);
}

void DeserialisePDBStructure(const TQ::FileHandle& file, PDBStructure& structure)
{
    Deserialise(file, structure);
}
} // namespace TQSerialisation
