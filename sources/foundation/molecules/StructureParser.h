#pragma once

#include "foundation/molecules/ElementStyle.h"
#include "foundation/molecules/PDBStructure.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>

class ResidueDictionary;

// The common base of the structure file parsers. It owns the structure being
// built, styles atoms by element, bonds each residue's atoms from the residue
// dictionary, and carries the progress and the cancel flag that another thread
// reads and sets while a parse runs.
class StructureParser
{
public:
    StructureParser();
    virtual ~StructureParser();

    StructureParser(const StructureParser&) = delete;
    StructureParser& operator=(const StructureParser&) = delete;

    // The parser's structure, or null when the file cannot be parsed or the parse
    // was cancelled. The structure stays owned by the parser until its next Parse.
    virtual PDBStructure* Parse(const std::string& path) = 0;

    // Asks a running parse to stop; the parse then returns null.
    void Cancel();

    // Copies the style of a two-character element code (code, colour and radius)
    // into the atom. Codes without a style give two blanks, (0, 204, 0) and 0.9.
    void GetElementStyle(const char* code, Atom& atom) const;
    void AssignElement(Atom& atom, const char* symbol) const { GetElementStyle(symbol, atom); }

    // The 12-byte index entry of a three-character residue name, or null.
    const char* FindResidueEntry(const char* name);
    // Appends the bonds that the dictionary lists between the residue's atoms.
    void CompleteResidue(Residue& residue);

    // Replaces the process-wide residue dictionary for this parser.
    void SetResidueDictionary(std::shared_ptr<const ResidueDictionary> dictionary);

    int32_t GetParsePercentage() const { return m_parsePercentage.load(std::memory_order_relaxed); }

protected:
    void LoadElementStyles();

    std::unique_ptr<PDBStructure> m_structure;
    std::unordered_map<uint32_t, const char*> m_residueCache;
    std::array<const ElementStyle*, 27 * 27> m_elementStyles{};
    // Written by the parsing thread, read by progress queries.
    std::atomic<int32_t> m_parsePercentage{0};
    std::atomic<bool> m_cancelRequested{false};
    // Held while a residue is appended to a chain.
    std::mutex m_mutex;
    std::shared_ptr<const ResidueDictionary> m_dictionary;

public:
    // The names the structure loader and the mmCIF reader use for the same members.
    std::unique_ptr<PDBStructure>& m_molecule = m_structure;
    std::atomic<int32_t>& m_parsingPercentage = m_parsePercentage;
    std::atomic<bool>& m_cancel = m_cancelRequested;
};

using MoleculeParser = StructureParser;
