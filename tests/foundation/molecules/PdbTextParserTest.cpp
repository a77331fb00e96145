#include "ResidueDictionaryBytes.h"

#include "foundation/molecules/PDBStructureSerialisation.h"
#include "foundation/molecules/PdbTextParser.h"
#include "support/FileText.h"
#include "support/LogCapture.h"
#include "support/ScriptedMessageBoxes.h"
#include "support/TempDir.h"
#include "tqframework/tqfilesystem/MemoryFileAppenable.h"
#include "tqframework/tqfilesystem/MemoryFileNoCopy.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace
{
// One ATOM or HETATM record in the format's columns; name and residue exactly as
// they stand in their columns.
std::string AtomLine(const char* record, int serial, const char* name, const char* residue, char chain, int sequence,
                     float x = 1.0f, float y = 2.0f, float z = 3.0f, const char* element = "  ")
{
    char line[96];
    std::snprintf(line, sizeof(line), "%-6s%5d %-4.4s %3.3s %c%4d    %8.3f%8.3f%8.3f  1.00 20.00          %2.2s  ",
                  record, serial, name, residue, chain, sequence, x, y, z, element);
    return line;
}

std::string ConectLine(const std::vector<int>& serials)
{
    std::string line = "CONECT";
    for (int serial : serials)
    {
        char field[8];
        std::snprintf(field, sizeof(field), "%5d", serial);
        line += field;
    }
    return line;
}

std::string Join(const std::vector<std::string>& lines, const std::string& end = "\n")
{
    std::string text;
    for (const std::string& line : lines)
        text += line + end;
    return text;
}

std::string Serialised(const PDBStructure& structure)
{
    auto buffer = std::make_shared<TQ::MemoryFileAppenable>();
    TQSerialisation::SerialisePDBStructure(TQ::FileHandle(buffer, {}), structure);
    return std::string(buffer->GetPointerConst(), buffer->GetSize());
}

class PdbTextParserTest : public ::testing::Test
{
protected:
    // Parses the text as a file; the shown boxes are kept in m_boxes.
    PDBStructure* ParseText(const std::string& text, const std::string& name = "test.pdb")
    {
        m_path = (m_dir / name).string();
        ZvTest::WriteFile(m_path, text);
        return m_parser.Parse(m_path);
    }

    // The texts of the boxes shown, each without the line end the box adds.
    std::vector<std::string> BoxTexts() const
    {
        std::vector<std::string> texts;
        for (const auto& box : m_boxes.Shown())
        {
            texts.push_back(box.text);
            if (!texts.back().empty() && texts.back().back() == '\n')
                texts.back().pop_back();
        }
        return texts;
    }

    ZvTest::TempDir m_dir;
    ZvTest::ScriptedMessageBoxes m_boxes;
    PdbTextParser m_parser;
    std::string m_path;
};

TEST(PdbTextParserInteger, ReadsRightJustifiedFieldsFromTheRight)
{
    const std::pair<const char*, int64_t> cases[] = {
        {"  -12", -12}, {" 12 ", 0}, {"1 2", 2}, {"", 0}, {"    7", 7}, {"99999", 99999}, {"   -", 0}, {"-5", -5},
    };
    for (const auto& [field, expected] : cases)
        EXPECT_EQ(PdbTextParser::ParseInteger(field), expected) << '"' << field << '"';
}

TEST_F(PdbTextParserTest, AnEmptyOrMissingFileIsRefused)
{
    EXPECT_EQ(ParseText(""), nullptr);
    EXPECT_EQ(m_parser.Parse((m_dir / "absent.pdb").string()), nullptr);
    EXPECT_EQ(BoxTexts(), (std::vector<std::string>{"Error parsing \"" + m_path + "\". File size is 0.",
                                                     "Error parsing \"" + (m_dir / "absent.pdb").string() +
                                                         "\". File size is 0."}));
}

TEST_F(PdbTextParserTest, ReadsElementsNamesAndResiduesFromTheirColumns)
{
    struct Case
    {
        std::string line;
        const char* element;
        const char* name;
        const char* residue;
    };
    const Case cases[] = {
        // Calcium left-justified in the name columns, carbon blank-first.
        {AtomLine("HETATM", 1, "CA  ", " CA", 'A', 1), "CA", "CA  ", "CA  "},
        {AtomLine("ATOM", 1, " CA ", "ALA", 'A', 1), "C ", " CA ", "ALA "},
        // The element columns win over the name; one letter in column 78 alone.
        {AtomLine("HETATM", 1, "FE1 ", "HEM", 'A', 1, 0, 0, 0, "FE"), "FE", "FE1 ", "HEM "},
        {AtomLine("ATOM", 1, " CA ", "ALA", 'A', 1, 0, 0, 0, " N"), "N ", " CA ", "ALA "},
        {AtomLine("HETATM", 1, "MG  ", " MG", 'A', 1), "MG", "MG  ", "MG  "},
        {AtomLine("ATOM", 1, " P  ", "  U", 'A', 1), "P ", " P  ", "U   "},
        // Cut after the coordinates: no element columns.
        {AtomLine("ATOM", 1, " O  ", "HOH", 'A', 1).substr(0, 54), "O ", " O  ", "HOH "},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.line);
        PDBStructure* structure = ParseText(c.line + "\n");
        ASSERT_NE(structure, nullptr);
        ASSERT_EQ(structure->chains.size(), 1u);
        const Atom& atom = structure->chains[0].atoms.at(0);
        EXPECT_EQ(std::string(atom.elementCode.data(), 2), c.element);
        EXPECT_EQ(std::string(atom.name.data(), 4), c.name);
        EXPECT_EQ(std::string(atom.residueName.data(), 4), c.residue);
        EXPECT_EQ(std::string(structure->chains[0].residues.at(0).name.data(), 3), std::string(c.residue, 3));
    }
}

TEST_F(PdbTextParserTest, ReadsTheFieldsOfAnAtomRecord)
{
    PDBStructure* structure = ParseText(AtomLine("ATOM", 42, " N  ", "GLY", 'Q', -7, 1.5f, -22.25f, 333.125f, " N"));
    ASSERT_NE(structure, nullptr);
    const Atom& atom = structure->chains.at(0).atoms.at(0);
    EXPECT_EQ(atom.serial, 42);
    EXPECT_EQ(atom.residueSequence, -7);
    EXPECT_EQ(atom.chainId, (std::array<char, 2>{'Q', ' '}));
    EXPECT_FLOAT_EQ(atom.x, 1.5f);
    EXPECT_FLOAT_EQ(atom.y, -22.25f);
    EXPECT_FLOAT_EQ(atom.z, 333.125f);
    EXPECT_EQ(atom.red, 135u);
    EXPECT_FLOAT_EQ(atom.radius, 0.775f);
    EXPECT_EQ(structure->chains[0].id, (std::array<char, 2>{'Q', ' '}));
    EXPECT_EQ(structure->chains[0].residues.at(0).sequence, -7);
    EXPECT_TRUE(structure->name.empty());
}

TEST_F(PdbTextParserTest, GroupsAtomsIntoChainsAndResiduesAndCompletesEachResidue)
{
    m_parser.SetResidueDictionary(ZvTest::MakeDictionary({{"ALA", {{"N", {"CA"}}}}, {"GLY", {{"N", {"CA"}}}}}));
    PDBStructure* structure = ParseText(Join({
        "HEADER    SOMETHING",
        AtomLine("ATOM", 1, " N  ", "ALA", 'A', 5),
        AtomLine("ATOM", 2, " CA ", "ALA", 'A', 5),
        AtomLine("ATOM", 3, " N  ", "GLY", 'A', 6),
        AtomLine("ATOM", 4, " CA ", "GLY", 'A', 6),
        AtomLine("ATOM", 5, " N  ", "GLY", 'B', 1),
        AtomLine("ATOM", 6, " CA ", "GLY", 'B', 1),
        "TER",
        // Back to chain A; the name changes but the sequence number does not.
        AtomLine("ATOM", 7, " N  ", "ALA", 'A', 6),
        AtomLine("ATOM", 8, " N  ", "ALA", 'A', 7),
        AtomLine("ATOM", 9, " CA ", "ALA", 'A', 7),
        "END",
    }));
    ASSERT_NE(structure, nullptr);
    ASSERT_EQ(structure->chains.size(), 2u);
    const Chain& a = structure->chains[0];
    const Chain& b = structure->chains[1];
    EXPECT_EQ(a.id[0], 'A');
    EXPECT_EQ(b.id[0], 'B');
    ASSERT_EQ(a.atoms.size(), 7u);
    EXPECT_EQ(a.atoms[4].serial, 7);
    EXPECT_EQ(b.atoms.size(), 2u);

    ASSERT_EQ(a.residues.size(), 3u);
    EXPECT_EQ(a.residues[0].sequence, 5);
    EXPECT_EQ(a.residues[1].sequence, 6);
    EXPECT_EQ(std::string(a.residues[1].name.data(), 3), "GLY");
    EXPECT_EQ(a.residues[1].atoms.size(), 3u);
    EXPECT_EQ(a.residues[2].sequence, 7);
    // Every residue completed once: one N-CA bond each, also in chain B left open
    // while A went on.
    for (const Residue* residue : {&a.residues[0], &a.residues[1], &a.residues[2], &b.residues.at(0)})
    {
        ASSERT_EQ(residue->bonds.size(), 1u) << residue->sequence;
        EXPECT_EQ(residue->bonds[0].first.name[1], 'N');
        EXPECT_EQ(residue->bonds[0].second.name[2], 'A');
    }
}

TEST_F(PdbTextParserTest, ConectRecordsAddEachBondOnce)
{
    PDBStructure* structure = ParseText(Join({
        AtomLine("ATOM", 1, " N  ", "ALA", 'A', 1),
        AtomLine("ATOM", 2, " CA ", "ALA", 'A', 1),
        AtomLine("ATOM", 3, " C  ", "ALA", 'A', 1),
        AtomLine("ATOM", 4, " O  ", "ALA", 'A', 1),
        AtomLine("ATOM", 5, " CB ", "ALA", 'B', 1),
        AtomLine("ATOM", 6, " OXT", "ALA", 'B', 1),
        ConectLine({1, 2, 3}),
        ConectLine({2, 1}),
        // An unknown base or partner is skipped; a fifth partner is not read.
        ConectLine({99, 1}),
        ConectLine({4, 98, 5, 2, 3, 6}),
    }));
    ASSERT_NE(structure, nullptr);
    std::vector<std::pair<int64_t, int64_t>> bonds;
    for (const Bond& bond : structure->bonds)
        bonds.emplace_back(bond.first.serial, bond.second.serial);
    EXPECT_EQ(bonds, (std::vector<std::pair<int64_t, int64_t>>{{1, 2}, {1, 3}, {4, 5}, {4, 2}, {4, 3}}));
    EXPECT_EQ(std::string(structure->bonds[2].second.name.data(), 4), " CB ");
    EXPECT_EQ(structure->FindAtomBySerial(0).serial, 0);
    EXPECT_EQ(structure->FindAtomBySerial(6).chainId[0], 'B');
}

TEST_F(PdbTextParserTest, AMalformedAtomRecordNamesItsLine)
{
    const std::string good = AtomLine("ATOM", 1, " N  ", "ALA", 'A', 1);
    std::string blankX = AtomLine("ATOM", 3, " CA ", "ALA", 'A', 1);
    blankX.replace(30, 8, 8, ' ');
    std::string blankZ = AtomLine("HETATM", 3, "ZN  ", " ZN", 'A', 1);
    blankZ.replace(46, 8, 8, ' ');
    std::string huge = AtomLine("ATOM", 3, " CA ", "ALA", 'A', 1);
    huge.replace(38, 8, "   9e+99");
    const std::pair<std::string, const char*> cases[] = {{blankX, "ATOM"}, {blankZ, "HETATM"}, {huge, "ATOM"}};
    for (const auto& [bad, record] : cases)
    {
        SCOPED_TRACE(bad);
        EXPECT_EQ(ParseText(Join({"REMARK", good, bad, good})), nullptr);
        ASSERT_FALSE(BoxTexts().empty());
        EXPECT_EQ(BoxTexts().back(),
                  "Error parsing \"" + m_path + "\".\n" + std::string(record) + " record is malformed on line 3.");
    }
}

TEST_F(PdbTextParserTest, LineEndingsDoNotChangeTheStructure)
{
    m_parser.SetResidueDictionary(ZvTest::MakeDictionary({{"ALA", {{"N", {"CA"}}}}}));
    // Element columns blank, so the carriage return of a CRLF line would stand in
    // column 78 and be read as the element.
    std::vector<std::string> lines;
    for (int i = 0; i < 6; ++i)
        lines.push_back(AtomLine("ATOM", i + 1, i % 2 ? " CA " : " N  ", "ALA", 'A', i / 2).substr(0, 77));
    lines.push_back(ConectLine({1, 3}));

    PDBStructure* structure = ParseText(Join(lines, "\n"), "lf.pdb");
    ASSERT_NE(structure, nullptr);
    EXPECT_EQ(m_parser.GetParsePercentage(), 100);
    const std::string reference = Serialised(*structure);
    EXPECT_EQ(structure->chains.at(0).atoms.size(), 6u);
    EXPECT_EQ(std::string(structure->chains[0].atoms[1].elementCode.data(), 2), "C ");

    for (const std::string end : {"\r\n", "\r"})
    {
        SCOPED_TRACE(end == "\r" ? "CR" : "CRLF");
        structure = ParseText(Join(lines, end), "other.pdb");
        ASSERT_NE(structure, nullptr);
        EXPECT_EQ(Serialised(*structure), reference);
        EXPECT_EQ(m_parser.GetParsePercentage(), 100);
    }
    // Without a final line feed the last line is still read.
    std::string unterminated = Join(lines, "\n");
    unterminated.pop_back();
    structure = ParseText(unterminated, "unterminated.pdb");
    ASSERT_NE(structure, nullptr);
    EXPECT_EQ(Serialised(*structure), reference);
    EXPECT_TRUE(BoxTexts().empty());
}

TEST_F(PdbTextParserTest, ACancelledParseReturnsNullWithoutAMessage)
{
    m_parser.Cancel();
    EXPECT_EQ(ParseText(AtomLine("ATOM", 1, " N  ", "ALA", 'A', 1) + "\n"), nullptr);
    EXPECT_TRUE(BoxTexts().empty());
}

TEST_F(PdbTextParserTest, TheCacheFormatGivesBackTheParsedTree)
{
    m_parser.SetResidueDictionary(ZvTest::MakeDictionary({{"ALA", {{"N", {"CA"}}}}}));
    PDBStructure* structure = ParseText(Join({
        AtomLine("ATOM", 1, " N  ", "ALA", 'A', 1, 1.25f, 2.5f, -3.75f, " N"),
        AtomLine("ATOM", 2, " CA ", "ALA", 'A', 1, 4.0f, 5.0f, 6.0f, " C"),
        AtomLine("HETATM", 3, "ZN  ", " ZN", 'B', 2, 7.0f, 8.0f, 9.0f, "ZN"),
        ConectLine({2, 3}),
    }));
    ASSERT_NE(structure, nullptr);
    const std::string bytes = Serialised(*structure);
    PDBStructure read;
    TQSerialisation::DeserialisePDBStructure(
        TQ::FileHandle(std::make_shared<TQ::MemoryFileNoCopy>(bytes.data(), bytes.size()), {}), read);
    EXPECT_EQ(Serialised(read), bytes);
    ASSERT_EQ(read.chains.size(), 2u);
    EXPECT_EQ(read.chains[0].residues.at(0).bonds.size(), 1u);
    EXPECT_EQ(read.chains[1].atoms.at(0).residueName, (std::array<char, 4>{'Z', 'N', ' ', ' '}));
    EXPECT_EQ(read.bonds.size(), 1u);
    EXPECT_FLOAT_EQ(read.chains[0].atoms[0].z, -3.75f);
}

// A structure written by gemmi with its default settings, and what gemmi reads back.
const char* const s_gemmiPdbScript = R"(
import sys, gemmi
folder = sys.argv[1]
st = gemmi.Structure()
st.cell = gemmi.UnitCell(40, 40, 40, 90, 90, 90)
model = gemmi.Model('1')
names = [('N', 'N'), ('CA', 'C'), ('C', 'C'), ('O', 'O'), ('CB', 'C')]
for ci, chain_name in enumerate(['A', 'B', 'C']):
    chain = gemmi.Chain(chain_name)
    for r in range(1, 8):
        res = gemmi.Residue()
        res.name = ['ALA', 'GLY', 'SER', 'U', 'MG'][r % 5]
        res.seqid = gemmi.SeqId(r, ' ')
        res.het_flag = 'H' if res.name == 'MG' else 'A'
        atoms = [('MG', 'Mg')] if res.name == 'MG' else names
        for ai, (name, element) in enumerate(atoms):
            atom = gemmi.Atom()
            atom.name = name
            atom.element = gemmi.Element(element)
            atom.pos = gemmi.Position(ci * 10 + r * 0.5, -ai * 1.25, r * 0.001 - 50)
            res.add_atom(atom)
        chain.add_residue(res)
    model.add_chain(chain)
st.add_model(model)
st.setup_entities()
st.write_pdb(folder + '/gemmi.pdb')
with open(folder + '/atoms.txt', 'w') as out:
    for chain in gemmi.read_structure(folder + '/gemmi.pdb')[0]:
        for residue in chain:
            for atom in residue:
                out.write('%s %s %d %s %.3f %.3f %.3f\n' % (chain.name, residue.name, residue.seqid.num,
                          atom.element.name.upper(), atom.pos.x, atom.pos.y, atom.pos.z))
)";

TEST_F(PdbTextParserTest, ReadsWhatGemmiWritesAsGemmiReadsIt)
{
    ZvTest::WriteFile(m_dir / "write.py", s_gemmiPdbScript);
    const std::string command =
        std::string(ZV_PYTHON) + " " + (m_dir / "write.py").string() + " " + m_dir.Path().string();
    ASSERT_EQ(std::system(command.c_str()), 0) << command << " failed: python3-gemmi must be installed";

    std::vector<std::string> expected;
    std::ifstream atoms((m_dir / "atoms.txt").string());
    for (std::string line; std::getline(atoms, line);)
        expected.push_back(line);
    ASSERT_EQ(expected.size(), 3u * (5 * 6 + 1));

    PDBStructure* structure = m_parser.Parse((m_dir / "gemmi.pdb").string());
    ASSERT_NE(structure, nullptr);
    std::vector<std::string> read;
    for (const Chain& chain : structure->chains)
        for (const Residue& residue : chain.residues)
            for (const Atom& atom : residue.atoms)
            {
                std::string residueName(residue.name.data(), 3);
                residueName.erase(residueName.find_last_not_of(' ') + 1);
                std::string element(atom.elementCode.data(), 2);
                element.erase(element.find_last_not_of(' ') + 1);
                char line[128];
                std::snprintf(line, sizeof(line), "%c %s %d %s %.3f %.3f %.3f", chain.id[0], residueName.c_str(),
                              static_cast<int>(residue.sequence), element.c_str(), atom.x, atom.y, atom.z);
                read.push_back(line);
            }
    EXPECT_EQ(read, expected);
    EXPECT_TRUE(BoxTexts().empty());
}
} // namespace
