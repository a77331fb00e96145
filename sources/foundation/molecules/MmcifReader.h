#pragma once

#include "foundation/molecules/CifParser.h"
#include "foundation/molecules/StructureParser.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// Reads PDBx/mmCIF structure files (".cif") into the same records as the PDB text
// parser: the atom_site rows become atoms grouped into chains and residues, and the
// struct_conn rows become the structure's explicit bonds. Every other category is
// passed over.
class MmcifReader : public StructureParser, public CifParser
{
public:
    MmcifReader();
    ~MmcifReader() override;

    // The structure, or null when the file cannot be read (a notification names the
    // file and the reason) or the parse was cancelled (no notification).
    PDBStructure* Parse(const std::string& path) override;

    // A decimal number from the start of the text; NaN when it has no mantissa digit
    // or starts with "+".
    static double ReadFloat(const char* text);
    // An optional "-" and decimal digits, saturating at the 64-bit limits; 0 without digits.
    static int64_t ReadInteger(const char* text);

private:
    void ReadAtomSite();
    void ReadStructConn();
    // Matches the connections that are still pending against the atoms read so far.
    void ResolvePendingBonds();
    void CompleteLastResidue(Chain& chain);
    // The column of an auth_ item, or of its label_ item where the file leaves the
    // auth_ item out (some writers do when the two agree); without either the parse
    // fails with the missing auth_ item.
    int32_t ColumnOrLabel(const std::string& authItem, const std::string& labelItem);
    void UpdateProgress();

    int64_t m_fileSize = 0;
    // One entry per struct_conn row: the two partners as atom templates.
    std::vector<Bond> m_pendingBonds;
    // The pending bonds before this index have been resolved once.
    size_t m_resolvedBonds = 0;
    struct PendingNumbers
    {
        // True when the row gave both numberings; label holds the label_seq_id ones.
        bool labelGiven = false;
        std::array<int64_t, 2> label{0, 0};
    };
    // One entry per pending bond.
    std::vector<PendingNumbers> m_pendingNumbers;
    // Whether the last atom rows numbered their residues by label_seq_id.
    bool m_residuesNumberedByLabel = false;
};

// The name under which the structure loader knows the mmCIF reader.
using CifReader = MmcifReader;
