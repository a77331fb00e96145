#include "SampleVolume.h"
#include "ZovistaProcess.h"

#include "foundation/molecules/PDBStructureSerialisation.h"
#include "foundation/voxels/PNGReader.h"
#include "projectfileio/MetadataPacking.h"
#include "projectfileio/ProjectMeta.h"
#include "support/FileText.h"
#include "support/MetadataDatabase.h"
#include "support/TempDir.h"

#include <boost/filesystem/operations.hpp>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace
{
// The metadata of a converted project, opened while no program holds it.
class ProjectRecords final : public ProjectMeta
{
public:
    explicit ProjectRecords(const boost::filesystem::path& folder) { ZvTest::OpenMetadataDatabase(m_dbAccessor, folder); }
    std::string GetProjectName() override { return "Blobs"; }

    // Attaches the structure with an embedded copy, as signing a project does.
    void Embed(const std::string& name, const PDBStructure& structure)
    {
        SetPDB("default", name, glm::mat4(1.0f));
        m_dbAccessor.Write("default::embeddedPDBs::" + name, structure);
    }
};

// Eight atoms of one chain on the corners of a cube, large enough to cover a few
// pixels each at the picture's scale. They take the chain's colour, a strong magenta.
PDBStructure AtomCube(const glm::vec3& centre, float half, float radius)
{
    PDBStructure structure;
    structure.chains.emplace_back();
    Chain& chain = structure.chains.back();
    chain.id = {'A', ' '};
    chain.residues.emplace_back();
    Residue& residue = chain.residues.back();
    residue.name = {'G', 'L', 'Y'};
    residue.sequence = 1;
    for (int corner = 0; corner < 8; ++corner)
    {
        Atom atom;
        atom.name = {' ', 'C', 'A', ' '};
        std::copy(residue.name.begin(), residue.name.end(), atom.residueName.begin());
        atom.serial = corner + 1;
        atom.residueSequence = 1;
        atom.x = centre.x + ((corner & 1) ? half : -half);
        atom.y = centre.y + ((corner & 2) ? half : -half);
        atom.z = centre.z + ((corner & 4) ? half : -half);
        atom.chainId = chain.id;
        atom.elementCode = {'C', ' '};
        atom.red = 0;
        atom.green = 255;
        atom.blue = 0;
        atom.radius = radius;
        residue.atoms.push_back(atom);
        chain.atoms.push_back(atom);
    }
    return structure;
}

// Pixels of an RGB picture inside [x0, x1) x [y0, y1) that are clearly coloured:
// neither the grey volume nor the room.
int ColouredPixels(const Raster& picture, int x0, int y0, int x1, int y1)
{
    int coloured = 0;
    for (int y = y0; y < y1; ++y)
    {
        const uint8_t* row = picture.GetScanLinePtr(y, 0, true);
        for (int x = x0; x < x1; ++x)
        {
            const int r = row[3 * x], g = row[3 * x + 1], b = row[3 * x + 2];
            coloured += std::max({r, g, b}) - std::min({r, g, b}) > 60 ? 1 : 0;
        }
    }
    return coloured;
}

// A structure embedded in a converted project shows in its rendered picture at a
// size that follows the volume, however the project is placed in the room.
TEST(RenderMoleculeTest, AnEmbeddedStructureShowsInTheRenderedProject)
{
    ZvTest::TempDir dir;
    const auto path = [&dir](const std::string& name) { return (dir / name).string(); };
    const auto run = [&dir](const std::string& arguments) { return ZvTest::RunZovista(dir.Path(), arguments); };
    boost::filesystem::create_directories(dir / "home");
    std::string error;
    ASSERT_TRUE(WriteSampleVolume(path("stack.tif"), glm::ivec3(64, 64, 32), 7, error)) << error;
    ASSERT_EQ(run("convert '" + path("stack.tif") + "' --out '" + path("projects") + "' --name Blobs"), 0);
    const std::string render = "render '" + path("projects/Blobs") + "' --mode mip --size 160x120 --out ";
    ASSERT_EQ(run(render + "'" + path("plain.png") + "'"), 0) << ZvTest::ReadFile(dir / "log.txt");

    // A closed project keeps its metadata packed beside its blocks: unpack, attach the
    // structure, pack again.
    const boost::filesystem::path archive = dir / "projects" / "Blobs" / "Blobs.zvm";
    const boost::filesystem::path meta = dir / "meta";
    ASSERT_TRUE(ProjectIO::ExtractMetadataArchive(archive, meta));
    {
        ProjectRecords records(meta);
        // Around the volume's centre, the origin of the surfaces' frame; atoms of radius 8
        // in its units are 2.4 units across (radius x 0.3).
        records.Embed("1CUB", AtomCube(glm::vec3(0.0f), 8.0f, 8.0f));
    }
    ASSERT_TRUE(ProjectIO::PackDatabaseFolder(meta, archive, 8));
    ASSERT_EQ(run(render + "'" + path("molecule.png") + "'"), 0) << ZvTest::ReadFile(dir / "log.txt");

    const glm::ivec2 size(160, 120);
    const auto read = [&](const std::string& name) {
        PNGReader reader;
        reader.OpenFiles({path(name)});
        return reader.ReadBlock(glm::ivec3(0), glm::ivec3(size, 1), 0);
    };
    const Raster plain = read("plain.png");
    const Raster molecule = read("molecule.png");
    ASSERT_TRUE(plain.Valid() && molecule.Valid());
    EXPECT_EQ(ColouredPixels(plain, 0, 0, size.x, size.y), 0);
    // Eight balls of a few pixels each, all within the volume's box in the middle of
    // the picture: a structure drawn a room scale too small covers no pixel at all.
    const int inside = ColouredPixels(molecule, 50, 30, 110, 90);
    EXPECT_GE(inside, 8) << ZvTest::ReadFile(dir / "log.txt");
    EXPECT_EQ(ColouredPixels(molecule, 0, 0, size.x, size.y), inside);
}
} // namespace
