#pragma once

#include "foundation/molecules/StructureParser.h"

#include <string>
#include <string_view>
#include <vector>

// Reads PDB text files (".pdb", ".ent", ".brk"): ATOM and HETATM records become
// atoms grouped into chains and residues, CONECT records the structure's explicit
// bonds; every other record is skipped.
class PdbTextParser : public StructureParser
{
public:
    PdbTextParser() = default;

    PDBStructure* Parse(const std::string& path) override;

    // A right-justified decimal field, read from its right end; a blank ends it.
    static int64_t ParseInteger(std::string_view field);

private:
    void ReadAtomRecord(const std::string& line);
    void ReadBondRecord(const std::string& line);
    // Gives a chain's last residue the bonds of the residue dictionary, unless it
    // has them for all its atoms already.
    void CompleteLastResidue(size_t chainIndex);

    // Index of the chain that the last atom went to, or -1.
    ptrdiff_t m_currentChain = -1;
    // Per chain: its last residue has been completed since its last atom came.
    std::vector<bool> m_lastResidueComplete;
};
