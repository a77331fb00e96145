// libFuzzer entry point for the PDB text parser: any bytes must be parsed or
// refused with a message, without reading past a line, looping or throwing. The
// input is a file, since the parser reads a path; a small residue dictionary lets
// every completion walk its entries.
#include "FuzzSupport.h"

#include "foundation/molecules/PdbTextParser.h"
#include "foundation/molecules/ResidueDictionary.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace
{
std::shared_ptr<const ResidueDictionary> Dictionary()
{
    // ALA: N bonded to CA, CA to C and CB.
    const std::string data = std::string("N   \1CA  ") + "CA  \2C   CB  ";
    std::string index = std::string("ALA\0", 4) + std::string("\0\0\0\0", 4) + std::string("\2\0\0\0", 4);
    return std::make_shared<ResidueDictionary>(std::vector<char>(data.begin(), data.end()),
                                               std::vector<char>(index.begin(), index.end()));
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    // Refusals are boxes, which without a host are logged and answered at once.
    ZvFuzz::PointUserFoldersAtScratch();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const boost::filesystem::path path = ZvFuzz::Scratch() / "input.pdb";
    ZvFuzz::WriteFile(path, ZvFuzz::Bytes(data, size));
    static PdbTextParser parser;
    static const bool s_dictionarySet = (parser.SetResidueDictionary(Dictionary()), true);
    (void)s_dictionarySet;
    if (PDBStructure* structure = parser.Parse(path.string()))
    {
        // Every residue's atoms are also its chain's.
        size_t chainAtoms = 0;
        size_t residueAtoms = 0;
        for (const Chain& chain : structure->chains)
        {
            chainAtoms += chain.atoms.size();
            for (const Residue& residue : chain.residues)
                residueAtoms += residue.atoms.size();
        }
        if (chainAtoms != residueAtoms)
            __builtin_trap();
    }
    return 0;
}
