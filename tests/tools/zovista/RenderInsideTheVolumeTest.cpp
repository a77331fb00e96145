#include "SampleVolume.h"
#include "ZovistaProcess.h"

#include "foundation/molecules/PDBStructureSerialisation.h"
#include "foundation/voxels/PNGReader.h"
#include "projectfileio/MetadataPacking.h"
#include "projectfileio/Project.h"
#include "projectfileio/ProjectMeta.h"
#include "projectfileio/ProjectOpening.h"
#include "support/FileText.h"
#include "support/MetadataDatabase.h"
#include "support/TempDir.h"

#include <boost/filesystem/operations.hpp>
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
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

// A converted project of the sample volume, rendered once as it came, to which a test
// adds what should show inside the volume in the next rendering.
class RenderInsideTheVolumeTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        boost::filesystem::create_directories(m_dir / "home");
        std::string error;
        ASSERT_TRUE(WriteSampleVolume(Path("stack.tif"), glm::ivec3(64, 64, 32), 7, error)) << error;
        ASSERT_EQ(Run("convert '" + Path("stack.tif") + "' --out '" + Path("projects") + "' --name Blobs"), 0);
        ASSERT_NO_FATAL_FAILURE(Render("plain.png"));
        EXPECT_EQ(ColouredPixels(Read("plain.png"), 0, 0, kSize.x, kSize.y), 0);
    }

    std::string Path(const std::string& name) const { return (m_dir / name).string(); }
    int Run(const std::string& arguments) { return ZvTest::RunZovista(m_dir.Path(), arguments); }
    void Render(const std::string& picture)
    {
        ASSERT_EQ(Run("render '" + Path("projects/Blobs") + "' --mode mip --size 160x120 --out '" + Path(picture) + "'"),
                  0)
            << ZvTest::ReadFile(m_dir / "log.txt");
    }
    Raster Read(const std::string& picture) const
    {
        PNGReader reader;
        reader.OpenFiles({Path(picture)});
        Raster raster = reader.ReadBlock(glm::ivec3(0), glm::ivec3(kSize, 1), 0);
        EXPECT_TRUE(raster.Valid()) << picture;
        return raster;
    }
    // The coloured pixels lie within the volume's box in the middle of the picture, at
    // least the given number of them.
    void ExpectColourInsideTheBox(const std::string& picture, int atLeast)
    {
        const Raster raster = Read(picture);
        const int inside = ColouredPixels(raster, 50, 30, 110, 90);
        EXPECT_GE(inside, atLeast) << ZvTest::ReadFile(m_dir / "log.txt");
        EXPECT_EQ(ColouredPixels(raster, 0, 0, kSize.x, kSize.y), inside);
    }

    static constexpr glm::ivec2 kSize{160, 120};
    ZvTest::TempDir m_dir;
};

// A structure embedded in a converted project shows in its rendered picture at a
// size that follows the volume, however the project is placed in the room.
TEST_F(RenderInsideTheVolumeTest, AnEmbeddedStructureShowsInside)
{
    // A closed project keeps its metadata packed beside its blocks: unpack, attach the
    // structure, pack again.
    const boost::filesystem::path archive = m_dir / "projects" / "Blobs" / "Blobs.zvm";
    const boost::filesystem::path meta = m_dir / "meta";
    ASSERT_TRUE(ProjectIO::ExtractMetadataArchive(archive, meta));
    {
        ProjectRecords records(meta);
        // Around the volume's centre, the origin of the surfaces' frame; atoms of radius 8
        // in its units are 2.4 units across (radius x 0.3).
        records.Embed("1CUB", AtomCube(glm::vec3(0.0f), 8.0f, 8.0f));
    }
    ASSERT_TRUE(ProjectIO::PackDatabaseFolder(meta, archive, 8));
    ASSERT_NO_FATAL_FAILURE(Render("molecule.png"));
    // Eight balls of a few pixels each: a structure drawn a room scale too small covers
    // no pixel at all.
    ExpectColourInsideTheBox("molecule.png", 8);
}

// A surface imported into a converted project from an OBJ file shows inside the
// volume in its stored colour.
TEST_F(RenderInsideTheVolumeTest, AnImportedSurfaceShowsInside)
{
    const boost::filesystem::path obj = m_dir / "cube.obj";
    {
        std::ofstream file(obj.string());
        // A cube of 16 units around the volume's centre: a surface's own coordinates
        // start at the volume's corner, in voxels of size 1 here.
        file << "v 24 24 8\nv 40 24 8\nv 40 40 8\nv 24 40 8\nv 24 24 24\nv 40 24 24\nv 40 40 24\nv 24 40 24\n"
                "f 1 4 3 2\nf 5 6 7 8\nf 1 2 6 5\nf 2 3 7 6\nf 3 4 8 7\nf 5 8 4 1\n";
    }
    {
        ProjectIO::Project project = ProjectIO::OpenProject(m_dir / "projects" / "Blobs");
        ASSERT_TRUE(project.ImportMeshOBJsSync("default", {obj}));
        ProjectIO::DBAccessor db = project.GetDBAccessor();
        db.Write("default::meshColors::cube.obj", glm::vec3(255.0f, 0.0f, 51.0f));
        project.Close();
    }
    ASSERT_NO_FATAL_FAILURE(Render("surface.png"));
    ExpectColourInsideTheBox("surface.png", 40);
}
} // namespace
