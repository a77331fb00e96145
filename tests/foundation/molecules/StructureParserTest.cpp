#include "ResidueDictionaryBytes.h"

#include "foundation/molecules/StructureParser.h"
#include "support/LogCapture.h"
#include "support/TempDir.h"
#include "support/FileText.h"
#include "tqframework/tqfilesystem/FileSystem.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace
{
class TestParser : public StructureParser
{
public:
    PDBStructure* Parse(const std::string&) override { return nullptr; }
};

Atom NamedAtom(const char* name, int64_t serial)
{
    Atom atom;
    std::memcpy(atom.name.data(), name, 4);
    atom.serial = serial;
    return atom;
}

Residue MakeResidue(const char* code, const std::vector<Atom>& atoms)
{
    Residue residue;
    std::memcpy(residue.name.data(), code, 3);
    residue.atoms = atoms;
    return residue;
}

std::vector<std::pair<int64_t, int64_t>> BondSerials(const std::vector<Bond>& bonds)
{
    std::vector<std::pair<int64_t, int64_t>> serials;
    for (const Bond& bond : bonds)
        serials.emplace_back(bond.first.serial, bond.second.serial);
    return serials;
}

TEST(ElementStyles, GiveEachCodeItsOwnStyleAndUnknownCodesTheDefault)
{
    struct Case
    {
        const char* code;
        const char* expectedCode;
        uint32_t red, green, blue;
        float radius;
    };
    const Case cases[] = {
        {"C ", "C ", 35, 35, 35, 0.85f},   {"O ", "O ", 255, 13, 13, 0.76f},  {"N ", "N ", 135, 200, 255, 0.775f},
        {"CA", "CA", 61, 255, 0, 0.9f},    {"FE", "FE", 224, 102, 51, 0.9f},  {"ZN", "ZN", 125, 128, 176, 0.9f},
        {"H ", "H ", 255, 255, 255, 0.6f}, {"MG", "MG", 138, 255, 0, 0.9f},   {"CO", "CO", 240, 144, 160, 0.9f},
        // Codes without a style, mixed case among them, and bytes above 127.
        {"CL", "  ", 0, 204, 0, 0.9f},     {"Fe", "  ", 0, 204, 0, 0.9f},     {"Ca", "  ", 0, 204, 0, 0.9f},
        {"\xC3 ", "  ", 0, 204, 0, 0.9f},  {"C\x9C", "  ", 0, 204, 0, 0.9f},
    };
    TestParser parser;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.code);
        Atom atom;
        parser.GetElementStyle(c.code, atom);
        EXPECT_EQ(std::string(atom.elementCode.data(), 2), c.expectedCode);
        EXPECT_EQ(atom.red, c.red);
        EXPECT_EQ(atom.green, c.green);
        EXPECT_EQ(atom.blue, c.blue);
        EXPECT_FLOAT_EQ(atom.radius, c.radius);
    }
}

TEST(ResidueDictionary, BondsBlankFirstAtomNamesToTheirLeftJustifiedEntries)
{
    TestParser parser;
    parser.SetResidueDictionary(ZvTest::MakeDictionary({
        {"ALA", {{"N", {"CA"}}, {"CA", {"C", "CB"}}, {"OXT", {"C"}}}},
        {"HOH", {{"O", {}}}},
    }));
    // " CA " and "CA  " both answer to CA; an atom the file lacks (OXT) adds nothing.
    Residue residue = MakeResidue("ALA", {NamedAtom(" N  ", 1), NamedAtom(" CA ", 2), NamedAtom(" C  ", 3),
                                          NamedAtom("CB  ", 4)});
    parser.CompleteResidue(residue);
    EXPECT_EQ(BondSerials(residue.bonds), (std::vector<std::pair<int64_t, int64_t>>{{1, 2}, {2, 3}, {2, 4}}));
    EXPECT_EQ(residue.bonds[0].first.name, residue.atoms[0].name);

    Residue water = MakeResidue("HOH", {NamedAtom(" O  ", 9)});
    ZvTest::LogCapture log;
    parser.CompleteResidue(water);
    EXPECT_TRUE(water.bonds.empty());
    EXPECT_EQ(log.Text(), "");
}

TEST(ResidueDictionary, LogsAMissingResidueAtEveryCompletion)
{
    TestParser parser;
    parser.SetResidueDictionary(ZvTest::MakeDictionary({{"ALA", {{"N", {"CA"}}}}}));
    ZvTest::LogCapture log;
    for (int i = 0; i < 2; ++i)
    {
        Residue residue = MakeResidue("XYZ", {NamedAtom(" N  ", 1), NamedAtom(" CA ", 2)});
        parser.CompleteResidue(residue);
        EXPECT_TRUE(residue.bonds.empty());
    }
    const std::string line = "Residue information for \"XYZ\" not found in HET Dictionary\n";
    const std::string text = log.Text();
    const size_t first = text.find(line);
    ASSERT_NE(first, std::string::npos) << text;
    EXPECT_NE(text.find(line, first + line.size()), std::string::npos) << text;
}

TEST(ResidueDictionary, FindsEveryCodeOfTheIndexAndNothingElse)
{
    TestParser parser;
    parser.SetResidueDictionary(ZvTest::MakeDictionary({{"ALA", {{"N", {"CA"}}}}, {"GLY", {{"N", {"CA"}}}}}));
    EXPECT_NE(parser.FindResidueEntry("ALA"), nullptr);
    EXPECT_NE(parser.FindResidueEntry("GLY"), nullptr);
    EXPECT_NE(parser.FindResidueEntry("ALA"), parser.FindResidueEntry("GLY"));
    for (const char* absent : {"AAA", "BBB", "ZZZ", "GL "})
        EXPECT_EQ(parser.FindResidueEntry(absent), nullptr) << absent;

    parser.SetResidueDictionary(std::make_shared<ResidueDictionary>());
    EXPECT_EQ(parser.FindResidueEntry("ALA"), nullptr);
}

TEST(ResidueDictionary, AnEntryThatRunsPastTheDataIsNotFound)
{
    // ALA's entry is damaged in each case; GLY stays sound.
    auto [data, index] = ZvTest::DictionaryAssets({{"ALA", {{"N", {"CA", "C"}}}}, {"GLY", {{"N", {"CA"}}}}});
    auto setUInt = [](std::vector<char>& bytes, size_t at, uint32_t value) {
        for (int i = 0; i < 4; ++i)
            bytes[at + i] = static_cast<char>(value >> (8 * i) & 0xFF);
    };
    struct Case
    {
        const char* what;
        size_t field;
        uint32_t value;
    };
    const Case cases[] = {
        {"offset past the data", 4, static_cast<uint32_t>(data.size()) + 1},
        {"offset at the last byte", 4, static_cast<uint32_t>(data.size()) - 1},
        {"huge offset", 4, 0xFFFFFFF0u},
        {"more atom entries than the data holds", 8, 1000},
        {"huge atom count", 8, 0xFFFFFFFFu},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        std::vector<char> damaged = index;
        setUInt(damaged, c.field, c.value);
        TestParser parser;
        parser.SetResidueDictionary(std::make_shared<ResidueDictionary>(data, damaged));
        EXPECT_EQ(parser.FindResidueEntry("ALA"), nullptr);
        EXPECT_NE(parser.FindResidueEntry("GLY"), nullptr);
        Residue residue = MakeResidue("ALA", {NamedAtom(" N  ", 1), NamedAtom(" CA ", 2)});
        parser.CompleteResidue(residue);
        EXPECT_TRUE(residue.bonds.empty());
    }
    // A partner count that runs past the end of the data.
    std::vector<char> truncated(data.begin(), data.end() - 1);
    TestParser parser;
    parser.SetResidueDictionary(std::make_shared<ResidueDictionary>(truncated, index));
    EXPECT_NE(parser.FindResidueEntry("ALA"), nullptr);
    EXPECT_EQ(parser.FindResidueEntry("GLY"), nullptr);
}

TEST(ResidueDictionary, ACancelDuringCompletionKeepsTheBondsFoundSoFar)
{
    // Many atoms, each bonded to the next: the full completion takes a while.
    constexpr int kAtoms = 998; // names up to four characters
    ZvTest::DictionaryResidue chain{"LNG", {}};
    std::vector<Atom> atoms;
    for (int i = 0; i < kAtoms; ++i)
    {
        const std::string name = "A" + std::to_string(i);
        chain.atoms.push_back({name, {"A" + std::to_string(i + 1)}});
        atoms.push_back(NamedAtom((name + "    ").substr(0, 4).c_str(), i + 1));
    }
    const auto dictionary = ZvTest::MakeDictionary({chain});

    TestParser whole;
    whole.SetResidueDictionary(dictionary);
    Residue complete = MakeResidue("LNG", atoms);
    whole.CompleteResidue(complete);
    ASSERT_EQ(complete.bonds.size(), size_t(kAtoms - 1));

    TestParser parser;
    parser.SetResidueDictionary(dictionary);
    ASSERT_NE(parser.FindResidueEntry("LNG"), nullptr);
    Residue residue = MakeResidue("LNG", atoms);
    std::thread worker([&] { parser.CompleteResidue(residue); });
    parser.Cancel();
    worker.join();
    // Whenever the cancel arrived, the bonds kept are the first ones, whole.
    ASSERT_LE(residue.bonds.size(), complete.bonds.size());
    for (size_t i = 0; i < residue.bonds.size(); ++i)
        EXPECT_EQ(BondSerials({residue.bonds[i]}), BondSerials({complete.bonds[i]}));

    // Cancelled before it starts, a completion adds nothing.
    Residue untouched = MakeResidue("LNG", atoms);
    parser.CompleteResidue(untouched);
    EXPECT_TRUE(untouched.bonds.empty());
}

TEST(ResidueDictionary, TheGeneratedAssetsLoadFromTheResources)
{
    {
        ZvTest::LogCapture log;
        EXPECT_EQ(ResidueDictionary::Load()->GetEntryCount(), 0u);
        EXPECT_NE(log.Text().find("residue dictionary could not be read"), std::string::npos) << log.Text();
    }
    TQ::FileSystem::AddResourcesSearchPath(ZV_RESIDUE_ASSETS);
    TestParser parser;
    parser.SetResidueDictionary(ResidueDictionary::Load());

    // Alanine as a PDB file names its atoms: the backbone, the carbonyl oxygen and CB.
    Residue alanine = MakeResidue("ALA", {NamedAtom(" N  ", 1), NamedAtom(" CA ", 2), NamedAtom(" C  ", 3),
                                          NamedAtom(" O  ", 4), NamedAtom(" CB ", 5)});
    parser.CompleteResidue(alanine);
    EXPECT_EQ(BondSerials(alanine.bonds), (std::vector<std::pair<int64_t, int64_t>>{{1, 2}, {2, 3}, {2, 5}, {3, 4}}));

    ZvTest::LogCapture log;
    for (const char* code : {"ALA", "ARG", "ASN", "ASP", "CYS", "GLN", "GLU", "GLY", "HIS", "ILE", "LEU", "LYS", "MET",
                             "PHE", "PRO", "SER", "THR", "TRP", "TYR", "VAL", "A  ", "C  ", "G  ", "U  ", "DA ", "DC ",
                             "DG ", "DT ", "HOH"})
    {
        Residue residue = MakeResidue(code, {});
        parser.CompleteResidue(residue);
    }
    EXPECT_EQ(log.Text(), "");
}
} // namespace
