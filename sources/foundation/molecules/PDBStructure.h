#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class InteractiveObject;

// A macromolecular structure as the parsers fill it and the structure cache stores
// it. Text fields are blank-padded characters without a terminator; a default
// record has blanks in every text field and zero in every number.

struct Atom
{
    std::array<char, 4> name{' ', ' ', ' ', ' '};        // as in the file's atom-name columns (" CA ")
    std::array<char, 4> residueName{' ', ' ', ' ', ' '}; // three characters, the fourth stays blank
    int64_t serial = 0;
    int64_t residueSequence = 0;
    float x = 0.0f; // Ångström, as in the file
    float y = 0.0f;
    float z = 0.0f;
    std::array<char, 2> chainId{' ', ' '};
    std::array<char, 2> elementCode{' ', ' '}; // upper case, blank-padded ("C ", "FE")
    uint32_t red = 0;                          // display colour 0..255 of the element style
    uint32_t green = 0;
    uint32_t blue = 0;
    float radius = 0.0f; // relative display radius
    // The picking handle of the structure manager; never stored.
    std::shared_ptr<InteractiveObject> interactiveObject;
};

// Atoms by value; a bond is identified by the pair of serials.
struct Bond
{
    Atom first;
    Atom second;
};

struct Residue
{
    std::array<char, 3> name{' ', ' ', ' '};
    int64_t sequence = 0;
    std::vector<Bond> bonds; // between atoms of this residue
    std::vector<Atom> atoms; // in file order; carry the picking handles
};

// Every atom is held twice: in its chain's list (drawing, counting) and in its
// residue's list (picking).
struct Chain
{
    std::array<char, 2> id{' ', ' '};
    std::vector<Atom> atoms;
    std::vector<Residue> residues;
};

struct PDBStructure
{
    std::string name;
    std::vector<Chain> chains;
    std::vector<Bond> bonds; // explicit bonds of the file

    // A copy of the first atom with this serial over the chains in order, or a
    // default atom (serial 0) when there is none or the serial is 0.
    Atom FindAtomBySerial(int64_t serial) const;

    // Display state of the structure manager; not stored.
    Atom activeAtom;
    Residue activeResidue;
    bool selected = false;
    bool hovered = false;
    std::string infoText;
};

// The names the structure loader and the mmCIF reader use for the same records.
using Molecule = PDBStructure;
using MoleculeChain = Chain;
using MoleculeResidue = Residue;
using MoleculeAtom = Atom;
using MoleculeBond = Bond;
