#include "CifTestReader.h"

#include "support/FileText.h"
#include "support/TempDir.h"

#include <boost/filesystem/operations.hpp>
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace
{
using Lines = std::vector<std::string>;

std::string ParseFileError(CifParser& parser, const std::string& path)
{
    try
    {
        parser.ParseFile(path);
    }
    catch (const std::runtime_error& error)
    {
        return error.what();
    }
    return "no error";
}

TEST(CifFile, FilesAreReadThroughAReadOnlyMappingAndFailuresNameTheirStep)
{
    ZvTest::TempDir dir;
    ZvTest::CifTestReader reader;
    reader.Record("a", {"b"});
    EXPECT_EQ(ParseFileError(reader, (dir / "missing.cif").string()),
              "opening file for reading: No such file or directory");
    EXPECT_EQ(ParseFileError(reader, dir.Path().string()), "creating file view: No such device");

    // Files of exactly one and two pages end in a value, so the parser reads the
    // byte after the file's end; an empty file holds nothing.
    for (const size_t size : {size_t(4096), size_t(8192), size_t(0)})
    {
        SCOPED_TRACE(size);
        std::string text;
        std::string value;
        if (size > 0)
        {
            text = "data_page\n#" + std::string(size - 40, '-') + "\n_a.b ";
            value = std::string(size - text.size(), 'v');
            text += value;
        }
        ASSERT_EQ(text.size(), size);
        const auto path = dir / ("page" + std::to_string(size) + ".cif");
        ZvTest::WriteFile(path, text);
        reader.m_lines.clear();
        reader.ParseFile(path.string());
        EXPECT_EQ(reader.m_lines, size > 0 ? (Lines{"data_page", "a:" + value}) : Lines{});
        EXPECT_EQ(reader.GetParsedBytes(), static_cast<int64_t>(size));
        EXPECT_EQ(ZvTest::ReadFile(path), text);
    }
}

// Counts the atom_site rows of a structure file and keeps two of their columns.
class AtomCounter : public CifParser
{
public:
    AtomCounter()
    {
        RegisterStylingCategories();
        RegisterCategory("atom_site", [this] {
            std::string name;
            double x = 0.0;
            std::vector<CifColumn> columns{
                CifColumn(GetColumn("label_atom_id", true),
                          CifColumn::RangeCallback([&name](const char* start, const char* end) {
                              name.assign(start, end);
                          })),
                CifColumn(GetColumn("Cartn_x", true),
                          CifColumn::ValueCallback([&x](const char* start) { x = std::strtod(start, nullptr); })),
            };
            while (ParseRow(columns))
            {
                std::ostringstream line;
                line << name << ' ' << x;
                m_atoms.push_back(line.str());
            }
        });
    }

    std::vector<std::string> m_atoms;
};

// Writes a small structure with gemmi in its default style and, with the PDBx
// dictionary declared first, in its aligned style; writes what gemmi reads back as
// one "name x" line per atom.
const char* const s_gemmiScript = R"(import sys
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
for ci, cname in enumerate(['A', 'B', 'C']):
    chain = gemmi.Chain(cname)
    for r in range(1, 41):
        res = gemmi.Residue()
        res.name = ['ALA', 'GLY', 'SER', 'HOH'][r % 4]
        res.seqid = gemmi.SeqId(r, ' ')
        res.entity_type = gemmi.EntityType.Water if res.name == 'HOH' else gemmi.EntityType.Polymer
        for ai, (aname, el) in enumerate([('N', 'N'), ('CA', 'C'), ("O5'", 'O'), ('FE', 'Fe')][: 1 + r % 4]):
            atom = gemmi.Atom()
            atom.name = aname
            atom.element = gemmi.Element(el)
            atom.pos = gemmi.Position(ci * 10 + r * 0.5, -ai * 1.25, r * 0.001)
            res.add_atom(atom)
        chain.add_residue(res)
    model.add_chain(chain)
st.add_model(model)
st.setup_entities()
doc = st.make_mmcif_document()
doc.write_file(folder + '/default.cif')
block = doc[0]
block.set_pair('_audit_conform.dict_name', 'mmcif_pdbx.dic')
block.set_pair('_audit_conform.dict_version', '5.3')
block.move_item(-1, 0)
block.move_item(-1, 0)
doc.write_file(folder + '/aligned.cif', gemmi.cif.Style.Aligned)
with open(folder + '/atoms.txt', 'w') as out:
    for chain in gemmi.read_structure(folder + '/default.cif')[0]:
        for residue in chain:
            for atom in residue:
                out.write('%s %g\n' % (atom.name, atom.pos.x))
)";

TEST(CifFile, DeliversEveryAtomRowThatGemmiReadsFromItsOwnFiles)
{
    ZvTest::TempDir dir;
    ZvTest::WriteFile(dir / "write.py", s_gemmiScript);
    const std::string command = std::string(ZV_PYTHON) + " " + (dir / "write.py").string() + " " + dir.Path().string();
    ASSERT_EQ(std::system(command.c_str()), 0) << command << " failed: python3-gemmi must be installed";

    std::vector<std::string> expected;
    std::ifstream atoms((dir / "atoms.txt").string());
    for (std::string line; std::getline(atoms, line);)
        expected.push_back(line);
    ASSERT_EQ(expected.size(), 300u);

    for (const char* file : {"default.cif", "aligned.cif"})
    {
        SCOPED_TRACE(file);
        AtomCounter counter;
        counter.ParseFile((dir / file).string());
        EXPECT_EQ(counter.m_atoms, expected);
    }
    // The aligned file declares the PDBx layout before its atoms: a row shortened
    // by one byte is refused.
    std::string aligned = ZvTest::ReadFile(dir / "aligned.cif");
    const size_t row = aligned.find("\n1 ", aligned.find("_atom_site.pdbx_PDB_model_num"));
    ASSERT_NE(row, std::string::npos);
    const size_t next = aligned.find('\n', row + 1);
    aligned.erase(aligned.rfind(' ', aligned.find('\n', next + 1)), 1);
    ZvTest::WriteFile(dir / "shortened.cif", aligned);
    AtomCounter counter;
    EXPECT_NE(ParseFileError(counter, (dir / "shortened.cif").string()).find("PDBx/mmCIF styling lost"),
              std::string::npos);
}
} // namespace
