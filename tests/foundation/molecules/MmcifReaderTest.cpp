#include "ResidueDictionaryBytes.h"

#include "foundation/molecules/MmcifReader.h"
#include "foundation/molecules/PdbTextParser.h"
#include "support/FileText.h"
#include "support/ScriptedMessageBoxes.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <array>
#include <cstdlib>
#include <string>
#include <vector>

namespace
{
const char* const kAtomSiteHeader = "loop_\n"
                                    "_atom_site.group_PDB\n"
                                    "_atom_site.id\n"
                                    "_atom_site.type_symbol\n"
                                    "_atom_site.label_atom_id\n"
                                    "_atom_site.label_comp_id\n"
                                    "_atom_site.label_asym_id\n"
                                    "_atom_site.Cartn_x\n"
                                    "_atom_site.Cartn_y\n"
                                    "_atom_site.Cartn_z\n"
                                    "_atom_site.auth_seq_id\n"
                                    "_atom_site.auth_comp_id\n";

const char* const kStructConnHeader = "loop_\n"
                                      "_struct_conn.id\n"
                                      "_struct_conn.conn_type_id\n"
                                      "_struct_conn.ptnr1_label_asym_id\n"
                                      "_struct_conn.ptnr1_label_atom_id\n"
                                      "_struct_conn.ptnr1_auth_seq_id\n"
                                      "_struct_conn.ptnr2_label_asym_id\n"
                                      "_struct_conn.ptnr2_label_atom_id\n"
                                      "_struct_conn.ptnr2_auth_seq_id\n";

// One atom_site row in the column order of kAtomSiteHeader.
std::string AtomRow(int serial, const char* element, const char* name, const char* chain, int sequence,
                    const char* residue, const char* x = "1.5", const char* y = "-2.25", const char* z = "3.125")
{
    char row[160];
    std::snprintf(row, sizeof(row), "ATOM %d %s %s %s %s %s %s %s %d %s\n", serial, element, name, residue, chain, x,
                  y, z, sequence, residue);
    return row;
}

std::string FieldText(const std::array<char, 4>& name)
{
    return std::string(name.data(), 4);
}

class MmcifReaderTest : public ::testing::Test
{
protected:
    PDBStructure* ParseText(const std::string& text)
    {
        m_path = (m_dir / "test.cif").string();
        ZvTest::WriteFile(m_path, text);
        return m_reader.Parse(m_path);
    }

    std::vector<std::string> BoxTexts() const
    {
        std::vector<std::string> texts;
        // Each without the line end that the box adds.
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
    MmcifReader m_reader;
    std::string m_path;
};

TEST(MmcifReaderNumbers, ReadsDecimalsAndIntegersFromTheStartOfTheText)
{
    const std::pair<const char*, double> floats[] = {
        {"-12.345 ", -12.345}, {"1.5e3", 1500.0},  {"1.5E-2\n", 0.015}, {"7", 7.0},   {".5", 0.5},
        {"2.5e+1", 25.0},      {"1e12", 1e12},     {"-0.001x", -0.001}, {"3.0'", 3.0}, {"1e-12", 1e-12},
        // More digits than a 64-bit mantissa holds keep their magnitude.
        {"123456789012345678901234.5", 1.2345678901234568e23},
    };
    for (const auto& [text, expected] : floats)
        EXPECT_DOUBLE_EQ(MmcifReader::ReadFloat(text), expected) << text;
    for (const char* text : {"?", ".", "+1.0", "", "e5", "-"})
        EXPECT_TRUE(std::isnan(MmcifReader::ReadFloat(text))) << '"' << text << '"';

    const std::pair<const char*, int64_t> integers[] = {
        {"42 ", 42},
        {"-7\n", -7},
        {"?", 0},
        {".", 0},
        {"12a3", 12},
        {"99999999999", 99999999999},
        {"99999999999999999999999", INT64_MAX},
        {"-99999999999999999999999", -INT64_MAX},
    };
    for (const auto& [text, expected] : integers)
        EXPECT_EQ(MmcifReader::ReadInteger(text), expected) << text;
}

TEST_F(MmcifReaderTest, GroupsRowsIntoChainsAndResiduesAndCompletesResidues)
{
    m_reader.SetResidueDictionary(ZvTest::MakeDictionary({{"ALA", {{"N", {"CA"}}}}, {"GLY", {{"N", {"CA"}}}}}));
    PDBStructure* structure = ParseText(std::string("data_test\n") + kAtomSiteHeader +
                                        AtomRow(1, "N", "N", "A", 5, "ALA") + AtomRow(2, "C", "CA", "A", 5, "ALA") +
                                        AtomRow(3, "N", "N", "A", 6, "GLY", "?", "1e1", "-0.5") +
                                        AtomRow(4, "C", "CA", "A", 6, "GLY") + AtomRow(5, "FE", "FE", "B", 1, "HEM") +
                                        "#\n");
    ASSERT_NE(structure, nullptr) << testing::PrintToString(BoxTexts());
    ASSERT_EQ(structure->chains.size(), 2u);
    const Chain& a = structure->chains[0];
    const Chain& b = structure->chains[1];
    EXPECT_EQ(a.id, (std::array<char, 2>{'A', ' '}));
    ASSERT_EQ(a.residues.size(), 2u);
    EXPECT_EQ(a.atoms.size(), 4u);
    EXPECT_EQ(a.residues[0].sequence, 5);
    EXPECT_EQ(std::string(a.residues[1].name.data(), 3), "GLY");
    EXPECT_EQ(a.residues[1].atoms.size(), 2u);
    for (const Residue* residue : {&a.residues[0], &a.residues[1]})
        EXPECT_EQ(residue->bonds.size(), 1u) << residue->sequence;
    ASSERT_EQ(b.residues.size(), 1u);
    EXPECT_TRUE(b.residues[0].bonds.empty()); // not in the dictionary

    const Atom& ca = a.atoms[1];
    EXPECT_EQ(ca.serial, 2);
    EXPECT_EQ(FieldText(ca.name), "CA  ");
    EXPECT_EQ(FieldText(ca.residueName), "ALA ");
    EXPECT_EQ(std::string(ca.elementCode.data(), 2), "C ");
    EXPECT_FLOAT_EQ(ca.x, 1.5f);
    EXPECT_FLOAT_EQ(ca.y, -2.25f);
    EXPECT_FLOAT_EQ(ca.z, 3.125f);
    const Atom& n = a.atoms[2];
    EXPECT_TRUE(std::isnan(n.x));
    EXPECT_FLOAT_EQ(n.y, 10.0f);
    EXPECT_EQ(std::string(b.atoms[0].elementCode.data(), 2), "FE");
    EXPECT_EQ(b.atoms[0].red, 224u);
    // Progress is taken before each row's end, so the last row leaves it below 100.
    EXPECT_GT(m_reader.GetParsePercentage(), 80);
    EXPECT_TRUE(BoxTexts().empty());
}

TEST_F(MmcifReaderTest, RowsThatReturnToAChainJoinItAndLongChainIdsAreCut)
{
    m_reader.SetResidueDictionary(ZvTest::MakeDictionary({{"ALA", {{"N", {"CA"}}}}}));
    PDBStructure* structure = ParseText(
        std::string("data_test\n") + kAtomSiteHeader + AtomRow(1, "N", "N", "AAA", 1, "ALA") +
        AtomRow(2, "N", "N", "B", 1, "ALA") + AtomRow(3, "C", "CA", "B", 1, "ALA") +
        // Back to the first chain under another long id cut to the same two characters.
        AtomRow(4, "C", "CA", "AAB", 1, "ALA") + AtomRow(5, "N", "N", "AAB", 2, "ALA") +
        AtomRow(6, "C", "CA", "AA", 2, "ALA"));
    ASSERT_NE(structure, nullptr) << testing::PrintToString(BoxTexts());
    ASSERT_EQ(structure->chains.size(), 2u);
    const Chain& a = structure->chains[0];
    EXPECT_EQ(a.id, (std::array<char, 2>{'A', 'A'}));
    ASSERT_EQ(a.residues.size(), 2u);
    EXPECT_EQ(a.atoms.size(), 4u);
    EXPECT_EQ(a.residues[0].atoms.size(), 2u);
    // Residue 1 of AA was completed when B started and again when residue 2 began:
    // its dictionary bond is there once.
    EXPECT_EQ(a.residues[0].bonds.size(), 1u);
    EXPECT_EQ(a.residues[1].bonds.size(), 1u);
    // Chain B was left for a chain that existed: its last residue stays open.
    EXPECT_TRUE(structure->chains[1].residues.at(0).bonds.empty());
}

// struct_conn rows before and after the atoms, a partner that is not among them and
// an atom whose id is 0; a second data block with atoms of its own.
TEST_F(MmcifReaderTest, ConnectionsBecomeBondsWhereverTheyStand)
{
    const std::string atoms = std::string(kAtomSiteHeader) + AtomRow(10, "S", "SG", "A", 3, "CYS") +
                              AtomRow(0, "S", "SG", "A", 4, "CYS") + AtomRow(12, "S", "SG", "B", 7, "CYS") +
                              AtomRow(13, "O", "O", "C", 1, "HOH");
    const std::string before = std::string(kStructConnHeader) + "disulf1 disulf A SG 3 B SG 7\n" +
                               "disulf2 disulf A SG 4 B SG 7\n"   // id 0
                               "metalc1 metalc A SG 3 D O 99\n"; // missing water
    const std::string after = std::string(kStructConnHeader) + "hydrog1 hydrog B SG 7 C O 1\n" +
                              "hydrog2 hydrog C O 1 A SG 3\n";
    struct Case
    {
        const char* what;
        std::string text;
        std::vector<std::pair<int64_t, int64_t>> bonds;
    };
    const Case cases[] = {
        {"before", "data_a\n" + before + atoms, {{10, 12}}},
        {"after", "data_a\n" + atoms + after, {{12, 13}, {13, 10}}},
        {"both", "data_a\n" + before + atoms + after, {{10, 12}, {12, 13}, {13, 10}}},
        // A later block's atoms join the molecule; bonds resolved before stay single.
        {"two blocks",
         "data_a\n" + before + atoms + "data_b\n" + kAtomSiteHeader + AtomRow(20, "O", "O", "D", 99, "HOH"),
         {{10, 12}}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        PDBStructure* structure = ParseText(c.text);
        ASSERT_NE(structure, nullptr) << testing::PrintToString(BoxTexts());
        std::vector<std::pair<int64_t, int64_t>> bonds;
        for (const Bond& bond : structure->bonds)
            bonds.emplace_back(bond.first.serial, bond.second.serial);
        EXPECT_EQ(bonds, c.bonds);
    }
}

TEST_F(MmcifReaderTest, FailuresNameTheFileAndTheReasonAndCancellingIsSilent)
{
    std::string header = kAtomSiteHeader;
    header.erase(header.find("_atom_site.type_symbol\n"), 23);
    // Line 1 is the block and the loop's names take lines 2 to 12: the error names
    // the first row, line 13.
    EXPECT_EQ(ParseText("data_x\n" + header + "ATOM 1 N ALA A 1 2 3 5 ALA\n"), nullptr);
    EXPECT_EQ(ParseText("data_x\n_atom_site.id 'unterminated\n"), nullptr);
    EXPECT_EQ(m_reader.Parse((m_dir / "absent.cif").string()), nullptr);
    EXPECT_EQ(ParseText(""), nullptr);
    const std::vector<std::string> texts = BoxTexts();
    ASSERT_EQ(texts.size(), 4u);
    EXPECT_EQ(texts[0], "Error parsing \"" + m_path + "\".\nMissing column 'type_symbol' near line 13.");
    EXPECT_EQ(texts[1].rfind("Error parsing \"" + m_path + "\".\n", 0), 0u) << texts[1];
    EXPECT_EQ(texts[2], "Error parsing \"" + (m_dir / "absent.cif").string() +
                            "\".\nopening file for reading: No such file or directory.");
    EXPECT_EQ(texts[3], "Error parsing \"" + m_path + "\".\nFile size is 0.");

    // A cancel that arrives before the atom rows: no structure and no notification.
    m_reader.RegisterCategory("zz_cancel", [this] { m_reader.Cancel(); });
    EXPECT_EQ(ParseText("data_x\n_zz_cancel.now 1\n" + std::string(kAtomSiteHeader) +
                        AtomRow(1, "C", "C", "A", 1, "ALA")),
              nullptr);
    EXPECT_EQ(BoxTexts().size(), 4u);
}

// One structure that gemmi writes as PDB text and as mmCIF; the mmCIF file gets the
// auth_comp_id column, which the archive's files carry and gemmi 0.5 leaves out,
// copied from label_comp_id with gemmi's CIF functions.
const char* const s_twinFilesScript = R"(import sys
try:
    import gemmi
except ImportError:
    sys.exit('python3-gemmi is missing: scripts/setup installs it')
folder = sys.argv[1]
st = gemmi.Structure()
st.name = 'ZTST'
st.cell = gemmi.UnitCell(40, 50, 60, 90, 90, 90)
st.spacegroup_hm = 'P 1'
model = gemmi.Model('1')
for ci, cname in enumerate(['A', 'B']):
    chain = gemmi.Chain(cname)
    for r in range(1, 13):
        res = gemmi.Residue()
        res.name = ['ALA', 'GLY', 'HEM', 'HOH'][r % 4]
        res.seqid = gemmi.SeqId(r - 3, ' ')
        res.entity_type = gemmi.EntityType.Polymer if r % 4 < 2 else gemmi.EntityType.NonPolymer
        for ai, (aname, el) in enumerate([('N', 'N'), ('CA', 'C'), ("O5'", 'O'), ('FE', 'Fe')][: 1 + r % 4]):
            atom = gemmi.Atom()
            atom.name = aname
            atom.element = gemmi.Element(el)
            atom.pos = gemmi.Position(ci * 10.125 + r * 0.5, -ai * 1.25, r * 0.001 - 3)
            res.add_atom(atom)
        chain.add_residue(res)
    model.add_chain(chain)
st.add_model(model)
st.setup_entities()
for chain in st[0]:
    for res in chain:
        res.subchain = chain.name
st.write_pdb(folder + '/s.pdb', ter_records=False)
doc = st.make_mmcif_document()
atoms = doc[0].get_mmcif_category('_atom_site.', raw=True)
atoms['auth_comp_id'] = list(atoms['label_comp_id'])
doc[0].set_mmcif_category('_atom_site.', atoms, raw=True)
doc.write_file(folder + '/s.cif')
)";

std::string Trimmed(const char* text, size_t size)
{
    std::string s(text, size);
    s.erase(0, s.find_first_not_of(' '));
    s.erase(s.find_last_not_of(' ') + 1);
    return s;
}

TEST(MmcifReaderGemmi, ReadsTheSameStructureAsThePdbTextOfGemmi)
{
    ZvTest::TempDir dir;
    ZvTest::ScriptedMessageBoxes boxes;
    ZvTest::WriteFile(dir / "write.py", s_twinFilesScript);
    const std::string command = std::string(ZV_PYTHON) + " " + (dir / "write.py").string() + " " + dir.Path().string();
    ASSERT_EQ(std::system(command.c_str()), 0) << command << " failed: python3-gemmi must be installed";

    PdbTextParser pdbParser;
    MmcifReader cifReader;
    const PDBStructure* pdb = pdbParser.Parse((dir / "s.pdb").string());
    const PDBStructure* cif = cifReader.Parse((dir / "s.cif").string());
    ASSERT_NE(pdb, nullptr);
    ASSERT_NE(cif, nullptr) << ZvTest::ReadFile(dir / "s.cif");
    ASSERT_EQ(cif->chains.size(), 2u);
    ASSERT_EQ(pdb->chains.size(), cif->chains.size());
    size_t atomCount = 0;
    for (size_t c = 0; c < cif->chains.size(); ++c)
    {
        const Chain& p = pdb->chains[c];
        const Chain& m = cif->chains[c];
        EXPECT_EQ(p.id, m.id);
        ASSERT_EQ(p.residues.size(), m.residues.size());
        for (size_t r = 0; r < m.residues.size(); ++r)
        {
            EXPECT_EQ(p.residues[r].sequence, m.residues[r].sequence);
            EXPECT_EQ(p.residues[r].name, m.residues[r].name);
            EXPECT_EQ(p.residues[r].atoms.size(), m.residues[r].atoms.size());
        }
        ASSERT_EQ(p.atoms.size(), m.atoms.size());
        for (size_t i = 0; i < m.atoms.size(); ++i, ++atomCount)
        {
            const Atom& pa = p.atoms[i];
            const Atom& ma = m.atoms[i];
            SCOPED_TRACE(ma.serial);
            EXPECT_EQ(pa.serial, ma.serial);
            // The PDB columns put most names blank-first; mmCIF names stand alone.
            EXPECT_EQ(Trimmed(pa.name.data(), 4), Trimmed(ma.name.data(), 4));
            EXPECT_EQ(pa.residueName, ma.residueName);
            EXPECT_EQ(pa.elementCode, ma.elementCode);
            EXPECT_FLOAT_EQ(pa.x, ma.x);
            EXPECT_FLOAT_EQ(pa.y, ma.y);
            EXPECT_FLOAT_EQ(pa.z, ma.z);
        }
    }
    EXPECT_EQ(atomCount, 60u);
    EXPECT_TRUE(boxes.Shown().empty());
}
// gemmi writes atom_site without auth_comp_id and auth_atom_id (they equal their
// label items); other writers leave out every auth_ item. The label items stand in.
const char* const s_labelFilesScript = R"(import sys
try:
    import gemmi
except ImportError:
    sys.exit('python3-gemmi is missing: scripts/setup installs it')
folder = sys.argv[1]
st = gemmi.Structure()
st.name = 'ZLBL'
st.cell = gemmi.UnitCell(40, 50, 60, 90, 90, 90)
st.spacegroup_hm = 'P 1'
model = gemmi.Model('1')
for ci, cname in enumerate(['A', 'B']):
    chain = gemmi.Chain(cname)
    for r in range(1, 9):
        res = gemmi.Residue()
        res.name = ['ALA', 'GLY', 'SER'][r % 3]
        res.seqid = gemmi.SeqId(r + 10, ' ')
        res.entity_type = gemmi.EntityType.Polymer
        for ai, (aname, el) in enumerate([('N', 'N'), ('CA', 'C'), ('C', 'C'), ('O', 'O')]):
            atom = gemmi.Atom()
            atom.name = aname
            atom.element = gemmi.Element(el)
            atom.pos = gemmi.Position(ci * 7.5 + r * 1.25 + ai * 0.5, r * 0.75 - ai, ci - r * 0.125)
            res.add_atom(atom)
        chain.add_residue(res)
    model.add_chain(chain)
st.add_model(model)
st.setup_entities()
for chain in st[0]:
    for res in chain:
        res.subchain = chain.name
st.assign_label_seq_id(True)
doc = st.make_mmcif_document()
# One connection in both numberings (gemmi 0.5 writes none of its own).
block = doc[0]
first, second = st[0]['A']['12'][0], st[0]['B']['15'][0]
block.set_mmcif_category('_struct_conn.', {
    'id': ['covale1'], 'conn_type_id': ['covale'],
    'ptnr1_label_asym_id': ['A'], 'ptnr1_label_comp_id': [first.name], 'ptnr1_label_seq_id': [str(first.label_seq)],
    'ptnr1_label_atom_id': ['CA'], 'ptnr1_auth_seq_id': ['12'],
    'ptnr2_label_asym_id': ['B'], 'ptnr2_label_comp_id': [second.name], 'ptnr2_label_seq_id': [str(second.label_seq)],
    'ptnr2_label_atom_id': ['O'], 'ptnr2_auth_seq_id': ['15']})
doc.write_file(folder + '/gemmi.cif')

# gemmi's own reading of its file: atoms, residues and the centroid.
back = gemmi.read_structure(folder + '/gemmi.cif')
atoms = [a.pos for ch in back[0] for res in ch for a in res]
centre = [sum(p.x for p in atoms) / len(atoms), sum(p.y for p in atoms) / len(atoms), sum(p.z for p in atoms) / len(atoms)]
with open(folder + '/gemmi.txt', 'w') as out:
    out.write('%d %d %r %r %r\n' % (len(atoms), sum(len(ch) for ch in back[0]), *centre))


# The same file with every auth_ item of atom_site dropped, and items besides.
def without(items, name):
    block = gemmi.cif.read(folder + '/gemmi.cif')[0]
    table = block.get_mmcif_category('_atom_site.', raw=True)
    for key in [k for k in table if k in items or k.startswith('auth_')]:
        del table[key]
    block.set_mmcif_category('_atom_site.', table, raw=True)
    out = gemmi.cif.Document()
    out.add_copied_block(block)
    out.write_file(folder + '/' + name)


without([], 'labels.cif')
without(['label_comp_id'], 'nocomp.cif')
without(['label_seq_id'], 'noseq.cif')
)";

TEST(MmcifReaderGemmi, LabelItemsStandInForAbsentAuthItems)
{
    ZvTest::TempDir dir;
    ZvTest::ScriptedMessageBoxes boxes;
    ZvTest::WriteFile(dir / "write.py", s_labelFilesScript);
    const std::string command = std::string(ZV_PYTHON) + " " + (dir / "write.py").string() + " " + dir.Path().string();
    ASSERT_EQ(std::system(command.c_str()), 0) << command << " failed: python3-gemmi must be installed";
    size_t gemmiAtoms = 0, gemmiResidues = 0;
    double gemmiCentre[3] = {};
    ASSERT_EQ(std::sscanf(ZvTest::ReadFile(dir / "gemmi.txt").c_str(), "%zu %zu %lf %lf %lf", &gemmiAtoms,
                          &gemmiResidues, &gemmiCentre[0], &gemmiCentre[1], &gemmiCentre[2]),
              5);

    // gemmi's file numbers residues by auth_seq_id, the other by label_seq_id; the
    // connection is found in the numbering the atom rows use.
    for (const char* name : {"gemmi.cif", "labels.cif"})
    {
        SCOPED_TRACE(name);
        MmcifReader reader;
        const PDBStructure* structure = reader.Parse((dir / name).string());
        ASSERT_NE(structure, nullptr) << ZvTest::ReadFile(dir / name);
        size_t atoms = 0, residues = 0;
        double centre[3] = {};
        for (const Chain& chain : structure->chains)
        {
            residues += chain.residues.size();
            for (const Atom& atom : chain.atoms)
            {
                ++atoms;
                centre[0] += atom.x;
                centre[1] += atom.y;
                centre[2] += atom.z;
            }
        }
        EXPECT_EQ(atoms, gemmiAtoms);
        EXPECT_EQ(residues, gemmiResidues);
        ASSERT_GT(atoms, 0u);
        for (int k = 0; k < 3; ++k)
            EXPECT_NEAR(centre[k] / double(atoms), gemmiCentre[k], 1e-4) << k;
        EXPECT_EQ(std::string(structure->chains[0].residues[1].name.data(), 3), "SER");
        ASSERT_EQ(structure->bonds.size(), 1u);
        EXPECT_EQ(Trimmed(structure->bonds[0].first.name.data(), 4), "CA");
        EXPECT_EQ(structure->bonds[0].first.chainId[0], 'A');
        EXPECT_EQ(Trimmed(structure->bonds[0].second.name.data(), 4), "O");
        EXPECT_EQ(structure->bonds[0].second.chainId[0], 'B');
    }
    EXPECT_TRUE(boxes.Shown().empty());

    // Without either item of a pair the file is refused, naming the auth_ item.
    for (const auto& [name, item] : {std::pair<const char*, const char*>{"nocomp.cif", "auth_comp_id"},
                                     std::pair<const char*, const char*>{"noseq.cif", "auth_seq_id"}})
    {
        MmcifReader reader;
        EXPECT_EQ(reader.Parse((dir / name).string()), nullptr) << name;
        const auto shown = boxes.Shown();
        ASSERT_FALSE(shown.empty()) << name;
        EXPECT_NE(shown.back().text.find(std::string("Missing column '") + item + "'"), std::string::npos)
            << shown.back().text;
    }
}
} // namespace
