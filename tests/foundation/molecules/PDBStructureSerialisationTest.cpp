#include "foundation/molecules/PDBStructureSerialisation.h"
#include "tqframework/tqfilesystem/MemoryFileAppenable.h"
#include "tqframework/tqfilesystem/MemoryFileNoCopy.h"

#include <glm/vec3.hpp>
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <stdexcept>
#include <string>

namespace
{
std::string Write(const PDBStructure& structure)
{
    auto buffer = std::make_shared<TQ::MemoryFileAppenable>();
    TQSerialisation::SerialisePDBStructure(TQ::FileHandle(buffer, {}), structure);
    return std::string(buffer->GetPointerConst(), buffer->GetSize());
}

PDBStructure Read(const std::string& bytes)
{
    PDBStructure structure;
    TQSerialisation::DeserialisePDBStructure(
        TQ::FileHandle(std::make_shared<TQ::MemoryFileNoCopy>(bytes.data(), bytes.size()), {}), structure);
    return structure;
}

Atom MakeAtom(const char* name, const char* residue, int64_t serial, const char* element)
{
    Atom atom;
    std::memcpy(atom.name.data(), name, 4);
    std::memcpy(atom.residueName.data(), residue, 4);
    atom.serial = serial;
    atom.residueSequence = 12;
    atom.x = 1.5f;
    atom.y = -2.0f;
    atom.z = 3.25f;
    atom.chainId = {'B', ' '};
    std::memcpy(atom.elementCode.data(), element, 2);
    atom.red = 144;
    atom.green = 144;
    atom.blue = 144;
    atom.radius = 0.7f;
    return atom;
}

void ExpectSameAtom(const Atom& a, const Atom& b)
{
    EXPECT_EQ(a.name, b.name);
    EXPECT_EQ(a.residueName, b.residueName);
    EXPECT_EQ(a.serial, b.serial);
    EXPECT_EQ(a.residueSequence, b.residueSequence);
    EXPECT_EQ(glm::vec3(a.x, a.y, a.z), glm::vec3(b.x, b.y, b.z));
    EXPECT_EQ(a.chainId, b.chainId);
    EXPECT_EQ(a.elementCode, b.elementCode);
    EXPECT_EQ(glm::uvec3(a.red, a.green, a.blue), glm::uvec3(b.red, b.green, b.blue));
    EXPECT_EQ(a.radius, b.radius);
}
} // namespace

TEST(PDBStructureSerialisation, AnEmptyStructureIsItsHeaderAndTwoZeroCounts)
{
    PDBStructure structure;
    structure.name = "1ABC";
    const std::string bytes = Write(structure);
    const std::string expected("\x01\x00\x00\x00\x04\x00\x00\x00" "1ABC" "\x00\x00\x00\x00\x00\x00\x00\x00", 20);
    EXPECT_EQ(bytes, expected);
}

TEST(PDBStructureSerialisation, AtomRecordsAre63BytesAndKeepThreeResidueLetters)
{
    PDBStructure structure;
    structure.bonds.push_back({MakeAtom(" CA ", "ALA ", 1, "C "), MakeAtom(" N  ", "ALA ", 2, "N ")});
    const std::string bytes = Write(structure);
    // Header (4 + 4), no chains (4), one bond (4 + 4 + 2 x 63).
    ASSERT_EQ(bytes.size(), 12u + 4u + 130u);
    const std::string atom = bytes.substr(12 + 4 + 4, 63);
    EXPECT_EQ(atom.substr(4, 4), " CA ");
    EXPECT_EQ(atom.substr(8, 3), "ALA");
    EXPECT_EQ(atom.substr(11, 8), std::string("\x01\x00\x00\x00\x00\x00\x00\x00", 8));
    EXPECT_EQ(atom.substr(39, 2), "B ");
    EXPECT_EQ(atom.substr(41, 4), std::string("\x01\x00\x00\x00", 4));
    EXPECT_EQ(atom.substr(45, 2), "C ");

    // A residue name with a fourth letter reads back with the blank in its place.
    structure.bonds[0].first.residueName = {'A', 'L', 'A', 'X'};
    const PDBStructure back = Read(Write(structure));
    EXPECT_EQ(back.bonds.at(0).first.residueName, (std::array<char, 4>{'A', 'L', 'A', ' '}));
}

TEST(PDBStructureSerialisation, RoundTripKeepsTheFileDataAndDropsDisplayState)
{
    PDBStructure structure;
    structure.name = "4HHB";
    Chain chain;
    chain.id = {'A', ' '};
    Residue residue;
    residue.name = {'G', 'L', 'Y'};
    residue.sequence = -5;
    residue.atoms = {MakeAtom(" CA ", "GLY ", 10, "C "), MakeAtom("FE  ", "HEM ", 11, "FE")};
    residue.bonds.push_back({residue.atoms[0], residue.atoms[1]});
    chain.atoms = residue.atoms;
    chain.residues = {residue, Residue()};
    structure.chains = {chain};
    structure.bonds.push_back({residue.atoms[1], residue.atoms[0]});
    structure.selected = true;
    structure.infoText = "hovered atom";
    structure.activeAtom = residue.atoms[0];

    const PDBStructure back = Read(Write(structure));
    EXPECT_EQ(back.name, "4HHB");
    ASSERT_EQ(back.chains.size(), 1u);
    EXPECT_EQ(back.chains[0].id, chain.id);
    ASSERT_EQ(back.chains[0].atoms.size(), 2u);
    ExpectSameAtom(back.chains[0].atoms[1], chain.atoms[1]);
    ASSERT_EQ(back.chains[0].residues.size(), 2u);
    const Residue& r = back.chains[0].residues[0];
    EXPECT_EQ(r.name, residue.name);
    EXPECT_EQ(r.sequence, -5);
    ASSERT_EQ(r.atoms.size(), 2u);
    ExpectSameAtom(r.atoms[0], residue.atoms[0]);
    ASSERT_EQ(r.bonds.size(), 1u);
    EXPECT_EQ(r.bonds[0].first.serial, 10);
    EXPECT_EQ(r.bonds[0].second.serial, 11);
    EXPECT_EQ(back.chains[0].residues[1].name, (std::array<char, 3>{' ', ' ', ' '}));
    ASSERT_EQ(back.bonds.size(), 1u);
    EXPECT_EQ(back.bonds[0].first.serial, 11);
    EXPECT_FALSE(back.selected);
    EXPECT_TRUE(back.infoText.empty());
    EXPECT_EQ(back.activeAtom.serial, 0);
    EXPECT_EQ(back.chains[0].atoms[0].interactiveObject, nullptr);
}

TEST(PDBStructureSerialisation, DamagedInputThrowsInsteadOfSizingLists)
{
    PDBStructure structure;
    structure.name = "X";
    structure.chains.resize(1);
    const std::string bytes = Write(structure);

    // Cut short anywhere: the read names itself.
    for (size_t length = 0; length < bytes.size(); ++length)
        EXPECT_THROW(Read(bytes.substr(0, length)), std::runtime_error) << length;

    // A huge or negative chain count is refused before any list is sized.
    for (int32_t count : {0x7FFFFFFF, -1})
    {
        std::string damaged = bytes;
        std::memcpy(&damaged[9], &count, 4);
        EXPECT_THROW(Read(damaged), std::runtime_error) << count;
    }
}
