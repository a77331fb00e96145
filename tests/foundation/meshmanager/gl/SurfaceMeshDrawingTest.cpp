#include "../MeshTestDatabase.h"
#include "../SurfaceMeshGeometry.h"

#include "foundation/meshmanager/SurfaceMesh.h"
#include "foundation/voxels/raster/Raster.h"
#include "support/gl/BuiltResourceArchive.h"
#include "support/LogCapture.h"
#include "support/gl/GLTest.h"
#include "tqframework/tqfilesystem/DiskFile.h"
#include "tqframework/tqfilesystem/FileSystem.h"
#include "tqframework/tqfilesystem/ResourceArchiveKey.h"
#include "tqframework/tqfilesystem/ZipReader.h"
#include "tqframework/tqshader/Shader.h"
#include "tqframework/tqshader/ShaderCache.h"
#include "tqframework/tqtexture/TextureManager.h"

#include <epoxy/gl.h>
#include <glm/gtc/type_ptr.hpp>

#include <fstream>
#include <functional>
#include <set>

using ZvTest::Grid;
using ZvTest::MakeRecord;
using ZvTest::Rgba;
using ZvTest::Word;

namespace
{
// The built-in shaders and textures come from the build's data.tq, added once.
void AddResourceArchive()
{
    ASSERT_TRUE(ZvTest::AddBuiltResourceArchive()) << "data.tq is missing from the build folder";
    ShaderCache::GetInstance().SetFolder("shaders/");
    TextureManager::GetInstance().SetSearchPath("Textures/");
}

const uint32_t kBlack = Rgba(0, 0, 0), kWhite = Rgba(255, 255, 255), kRed = Rgba(255, 0, 0),
               kGreen = Rgba(0, 255, 0), kBlue = Rgba(0, 0, 255);

class SurfaceMeshDrawingTest : public ZvTest::GLTest
{
protected:
    void SetUp() override
    {
        GLTest::SetUp();
        AddResourceArchive();
        glDisable(GL_DEPTH_TEST);
        glDisable(GL_BLEND);
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
    }
    void TearDown() override
    {
        glUseProgram(0);
        TQ::Shader::s_currentProgram = TQ::Shader::kNoProgram;
        GLTest::TearDown();
    }

    // The surface program with identity matrices, a white mesh colour and the two
    // layout flags.
    static TQ::Shader& SurfaceProgram(bool hasColor, bool hasTexture)
    {
        TQ::Shader* program = ShaderCache::GetInstance().GetProgram("SurfaceMesh.fs", "SurfaceMesh.vs", "");
        EXPECT_NE(program->GetProgramID(), TQ::Shader::kNoProgram);
        program->Use();
        const glm::mat4 identity(1.0f);
        glUniformMatrix4fv(program->u_W.location, 1, GL_FALSE, glm::value_ptr(identity));
        glUniformMatrix4fv(program->u_WVP.location, 1, GL_FALSE, glm::value_ptr(identity));
        glUniform4f(program->u_color.location, 1, 1, 1, 1);
        glUniform1i(program->GetUniform("u_hasColor").location, hasColor ? 1 : 0);
        glUniform1i(program->GetUniform("u_hasTexture").location, hasTexture ? 1 : 0);
        return *program;
    }

    static TQ::Shader& PaintProgram()
    {
        TQ::Shader* program = ShaderCache::GetInstance().GetComputeProgram("EditMesh.cs");
        EXPECT_NE(program->GetProgramID(), TQ::Shader::kNoProgram);
        return *program;
    }

    // Window pixel of a point in normalised device coordinates.
    static uint32_t PixelAt(float x, float y)
    {
        return ReadPixel(static_cast<int>((x + 1.0f) * 0.5f * kWindowSize),
                         static_cast<int>((y + 1.0f) * 0.5f * kWindowSize));
    }
};

// A material record of solid-colour RGB8 slices.
MeshMaterialRecord SolidSlices(const std::vector<std::array<uint8_t, 3>>& colours, int size)
{
    std::vector<uint8_t> pixels;
    for (const auto& colour : colours)
        for (int p = 0; p < size * size; ++p)
            pixels.insert(pixels.end(), colour.begin(), colour.end());
    MeshMaterialRecord record;
    record.pixelType = Raster::RGB8;
    record.width = size;
    record.height = size;
    record.layers = int32_t(colours.size());
    record.textureData = MeshTexture::Encode(pixels.data(), pixels.size());
    return record;
}
} // namespace

TEST_F(SurfaceMeshDrawingTest, VertexColoursAreDrawn)
{
    Grid grid(2, 2, 5, -0.9f, -0.1f, -0.9f, 0.9f, {255, 0, 0});
    grid.Append(Grid(2, 2, 5, 0.1f, 0.9f, -0.9f, 0.9f, {0, 0, 255}));
    SurfaceMesh mesh(MakeRecord(grid.vertices, 5, grid.indices, 2), "colours", nullptr);
    mesh.Upload(true);
    EXPECT_TRUE(mesh.GetVertices().empty());
    EXPECT_TRUE(mesh.UsesShortIndices());

    mesh.Draw(&SurfaceProgram(true, false));
    EXPECT_EQ(PixelAt(-0.5f, 0.0f), kRed);
    EXPECT_EQ(PixelAt(0.5f, 0.0f), kBlue);
    EXPECT_EQ(PixelAt(0.0f, 0.0f), kBlack);
    EXPECT_EQ(PixelAt(0.5f, 0.95f), kBlack);

    // Layout flags taken from a mesh with colours and texture coordinates do not
    // make a position-only mesh read beyond its vertices.
    const Grid plain(2, 2, 4, -0.5f, 0.5f, -0.5f, 0.5f);
    auto source = std::make_shared<SurfaceMesh>(MakeRecord(Grid(2, 2, 7).vertices, 7, plain.indices, 2), "s", nullptr);
    SurfaceMesh copy(MakeRecord(plain.vertices, 4, plain.indices, 2), "copy", nullptr);
    copy.ShareMaterialOf(source);
    EXPECT_TRUE(copy.HasColors());
    copy.Upload(true);
    glClear(GL_COLOR_BUFFER_BIT);
    copy.Draw(&SurfaceProgram(false, false));
    EXPECT_EQ(PixelAt(0.0f, 0.0f), kWhite);
}

TEST_F(SurfaceMeshDrawingTest, EachVertexShowsItsMaterialSlice)
{
    // Three white quads whose vertices name slices 0, 1 and 2.
    Grid grid(2, 2, 7, -0.95f, -0.4f, -0.5f, 0.5f, {255, 255, 255}, 0);
    grid.Append(Grid(2, 2, 7, -0.3f, 0.3f, -0.5f, 0.5f, {255, 255, 255}, 1));
    grid.Append(Grid(2, 2, 7, 0.4f, 0.95f, -0.5f, 0.5f, {255, 255, 255}, 2));
    SurfaceMesh mesh(MakeRecord(grid.vertices, 7, grid.indices, 4), "slices", nullptr);
    mesh.Upload(false);
    EXPECT_FALSE(mesh.UsesShortIndices());
    mesh.CreateMaterialTexture(SolidSlices({{255, 0, 0}, {0, 255, 0}, {0, 0, 255}}, 3));
    ASSERT_NE(mesh.GetMaterialTexture(), nullptr);
    EXPECT_EQ(mesh.GetMaterialLayerCount(), 3.0f);
    EXPECT_TRUE(mesh.HasTexCoords());

    mesh.Draw(&SurfaceProgram(true, true));
    EXPECT_EQ(PixelAt(-0.7f, 0.0f), kRed);
    EXPECT_EQ(PixelAt(0.0f, 0.0f), kGreen);
    EXPECT_EQ(PixelAt(0.7f, 0.0f), kBlue);
    // The material unit is left empty again.
    GLint bound = -1;
    glActiveTexture(GL_TEXTURE0 + SurfaceMesh::kMaterialUnit);
    glGetIntegerv(GL_TEXTURE_BINDING_3D, &bound);
    glActiveTexture(GL_TEXTURE0);
    EXPECT_EQ(bound, 0);

    // A mesh that shares the material draws with it too.
    auto other = std::make_shared<SurfaceMesh>(MakeRecord(grid.vertices, 7, grid.indices, 2), "copy", nullptr);
    other->CreateMaterialTexture(SolidSlices({{0, 0, 255}, {255, 0, 0}, {0, 255, 0}}, 2));
    SurfaceMesh sharing(MakeRecord(grid.vertices, 7, grid.indices, 2), "sharing", nullptr);
    sharing.ShareMaterialOf(other);
    EXPECT_EQ(sharing.GetMaterialTexture(), other->GetMaterialTexture());
    sharing.Upload(true);
    glClear(GL_COLOR_BUFFER_BIT);
    sharing.Draw(&SurfaceProgram(true, true));
    EXPECT_EQ(PixelAt(-0.7f, 0.0f), kBlue);
    EXPECT_EQ(PixelAt(0.0f, 0.0f), kRed);
}

TEST_F(SurfaceMeshDrawingTest, MaterialsThatCannotBeMadeDrawWithoutThem)
{
    const Grid grid(2, 2, 7, -0.5f, 0.5f, -0.5f, 0.5f, {0, 255, 0});
    MeshMaterialRecord grey = SolidSlices({{1, 2, 3}}, 4);
    grey.pixelType = Raster::R8;
    grey.width = 6;
    grey.height = 2;
    MeshMaterialRecord wrongSize = SolidSlices({{255, 0, 0}}, 4);
    wrongSize.layers = 2;
    MeshMaterialRecord badBlock = SolidSlices({{255, 0, 0}}, 4);
    badBlock.textureData[4] ^= 0x40; // the stated raw size
    struct Case
    {
        const char* what;
        MeshMaterialRecord record;
        const char* logged;
        bool noise;
    };
    const std::vector<Case> cases = {
        {"no image", MeshMaterialRecord{}, "texture image not found, rendering without material", false},
        {"grey image", grey, "creating texture image for m", true},
        {"image smaller than its size", wrongSize, "Error while decompressing", false},
        {"damaged block", badBlock, "Error while decompressing", false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        SurfaceMesh mesh(MakeRecord(grid.vertices, 7, grid.indices, 2), "m", nullptr);
        mesh.Upload(true);
        ZvTest::LogCapture log;
        mesh.CreateMaterialTexture(c.record);
        EXPECT_TRUE(log.Contains(c.logged)) << log.Text();
        if (c.noise)
        {
            EXPECT_EQ(mesh.GetMaterialTexture(), TextureManager::GetInstance().GetTexture("noise.pvr", false));
            EXPECT_EQ(mesh.GetMaterialLayerCount(), 1.0f);
            EXPECT_TRUE(mesh.HasTexCoords());
        }
        else
        {
            EXPECT_EQ(mesh.GetMaterialTexture(), nullptr);
            EXPECT_FALSE(mesh.HasTexCoords());
        }
        // Each draws its vertex colour, without a GL error.
        glClear(GL_COLOR_BUFFER_BIT);
        mesh.Draw(&SurfaceProgram(true, true));
        EXPECT_EQ(PixelAt(0.0f, 0.0f), kGreen);
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    }
}

namespace
{
// The vertices of the grid inside the sphere, by number.
std::set<uint32_t> InSphere(const Grid& grid, const glm::vec3& centre, float radius)
{
    std::set<uint32_t> inside;
    for (int v = 0; v < grid.VertexCount(); ++v)
        if (glm::distance(grid.Position(size_t(v)), centre) <= radius)
            inside.insert(uint32_t(v));
    return inside;
}

int MarkedInMemory(const SurfaceMesh& mesh)
{
    int marked = 0;
    const size_t stride = size_t(mesh.GetFloatsPerVertex());
    for (size_t v = 0; v < size_t(mesh.GetVertexCount()); ++v)
        marked += ZvTest::SignedBytes(mesh.GetVertices()[v * stride + 3])[3] < 0 ? 1 : 0;
    return marked;
}

// The painted count's buffer.
struct CounterBuffer
{
    GLuint name = 0;
    CounterBuffer() { glGenBuffers(1, &name); }
    ~CounterBuffer() { glDeleteBuffers(1, &name); }
    void Fill(GLuint value)
    {
        glBindBuffer(GL_ATOMIC_COUNTER_BUFFER, name);
        glBufferData(GL_ATOMIC_COUNTER_BUFFER, 4, &value, GL_DYNAMIC_DRAW);
        glBindBuffer(GL_ATOMIC_COUNTER_BUFFER, 0);
    }
    GLuint Value() const
    {
        GLuint value = 0;
        glBindBuffer(GL_ATOMIC_COUNTER_BUFFER, name);
        glGetBufferSubData(GL_ATOMIC_COUNTER_BUFFER, 0, 4, &value);
        glBindBuffer(GL_ATOMIC_COUNTER_BUFFER, 0);
        return value;
    }
};
} // namespace

TEST_F(SurfaceMeshDrawingTest, PaintingHidesTheVerticesInsideTheBrush)
{
    const Grid grid(41, 41, 4);
    SurfaceMesh mesh(MakeRecord(grid.vertices, 4, grid.indices, 2), "painted", nullptr);
    mesh.Upload(true);
    CounterBuffer counter;

    const glm::vec3 centre(0.2f, 0.1f, 0.0f);
    const size_t hidden = InSphere(grid, centre, 0.5f).size();
    ASSERT_GT(hidden, 50u);
    mesh.RequestPaint();
    mesh.PaintVertices(&PaintProgram(), glm::vec4(centre, 0.5f), counter.name, false);
    EXPECT_FALSE(mesh.IsPaintPending());
    EXPECT_EQ(mesh.GetPaintedVertexCount(), int(hidden));
    // The same stroke again hides nothing more.
    mesh.PaintVertices(&PaintProgram(), glm::vec4(centre, 0.5f), counter.name, false);
    EXPECT_EQ(mesh.GetPaintedVertexCount(), int(hidden));

    // Hidden vertices are not drawn; the rest is.
    mesh.Draw(&SurfaceProgram(false, false));
    EXPECT_EQ(PixelAt(centre.x, centre.y), kBlack);
    EXPECT_EQ(PixelAt(-0.8f, -0.8f), kWhite);

    // A negative radius shows vertices again.
    const size_t shown = InSphere(grid, centre, 0.2f).size();
    mesh.PaintVertices(&PaintProgram(), glm::vec4(centre, -0.2f), counter.name, false);
    EXPECT_EQ(mesh.GetPaintedVertexCount(), int(hidden - shown));
    mesh.ReadBackFromGpu(false);
    EXPECT_EQ(MarkedInMemory(mesh), int(hidden - shown));

    mesh.PaintVertices(&PaintProgram(), glm::vec4(centre, 0.5f), counter.name, true);
    EXPECT_EQ(mesh.GetPaintedVertexCount(), 0);
    mesh.ReadBackFromGpu(true);
    EXPECT_EQ(mesh.GetVertices().size(), grid.vertices.size());
    EXPECT_EQ(MarkedInMemory(mesh), 0);
    // A reset with nothing painted leaves the GPU alone.
    counter.Fill(77);
    mesh.PaintVertices(&PaintProgram(), glm::vec4(centre, 0.5f), counter.name, true);
    EXPECT_EQ(counter.Value(), 77u);
    EXPECT_EQ(mesh.GetPaintedVertexCount(), 0);
}

TEST_F(SurfaceMeshDrawingTest, RemovingPaintedVerticesKeepsTheRestInOrder)
{
    // 66,000 vertices with 32-bit indices; the brush takes enough of them to leave
    // fewer than 65,536.
    const Grid grid(330, 200, 5, -1, 1, -1, 1, {200, 100, 50});
    ASSERT_GT(grid.VertexCount(), 65535);
    SurfaceMesh mesh(MakeRecord(grid.vertices, 5, grid.indices, 4), "edited", nullptr);
    mesh.Upload(true);
    EXPECT_FALSE(mesh.UsesShortIndices());
    CounterBuffer counter;
    const glm::vec3 centre(-0.3f, 0.4f, 0.0f);
    const std::set<uint32_t> masked = InSphere(grid, centre, 0.25f);
    ASSERT_GT(grid.VertexCount() - int(masked.size()), 0);
    ASSERT_LT(grid.VertexCount() - int(masked.size()), 65536);
    mesh.PaintVertices(&PaintProgram(), glm::vec4(centre, 0.25f), counter.name, false);
    ASSERT_EQ(mesh.GetPaintedVertexCount(), int(masked.size()));

    mesh.ReadBackFromGpu(false);
    ZvTest::LogCapture log;
    ASSERT_TRUE(mesh.RemovePaintedVertices());
    EXPECT_FALSE(log.Contains("Raw buffer size is wrong")) << log.Text();

    // What should remain, worked out on the CPU.
    std::vector<float> keptVertices;
    std::vector<uint32_t> renumber(size_t(grid.VertexCount()), UINT32_MAX);
    uint32_t next = 0;
    glm::vec3 min(1e30f), max(-1e30f);
    for (uint32_t v = 0; v < uint32_t(grid.VertexCount()); ++v)
    {
        if (masked.count(v))
            continue;
        renumber[v] = next++;
        keptVertices.insert(keptVertices.end(), grid.vertices.begin() + v * 5, grid.vertices.begin() + v * 5 + 5);
        min = glm::min(min, grid.Position(v));
        max = glm::max(max, grid.Position(v));
    }
    std::vector<uint16_t> keptIndices;
    for (size_t t = 0; t < grid.indices.size(); t += 3)
    {
        const uint32_t a = renumber[grid.indices[t]], b = renumber[grid.indices[t + 1]],
                       c = renumber[grid.indices[t + 2]];
        if (a != UINT32_MAX && b != UINT32_MAX && c != UINT32_MAX)
            keptIndices.insert(keptIndices.end(), {uint16_t(a), uint16_t(b), uint16_t(c)});
    }
    EXPECT_EQ(mesh.GetVertexCount(), int(next));
    EXPECT_EQ(mesh.GetPaintedVertexCount(), 0);
    EXPECT_EQ(mesh.GetVertices(), keptVertices);
    EXPECT_TRUE(mesh.GetIndices32().empty());
    EXPECT_EQ(mesh.GetIndices16(), keptIndices);
    EXPECT_EQ(mesh.GetIndexCount(), int(keptIndices.size()));
    EXPECT_EQ(mesh.GetBoundingBox(), std::make_pair(min, max));

    // Uploaded again, the hole stays empty.
    mesh.Upload(false);
    EXPECT_TRUE(mesh.UsesShortIndices());
    mesh.Draw(&SurfaceProgram(true, false));
    EXPECT_EQ(PixelAt(centre.x, centre.y), kBlack);
    EXPECT_EQ(PixelAt(0.6f, -0.6f), Rgba(200, 100, 50));
}

TEST_F(SurfaceMeshDrawingTest, AnImportedObjReopensFromTheProjectAndDrawsTheSame)
{
    ZvTest::TempDir dir;
    const boost::filesystem::path obj = dir / "two.obj";
    {
        std::ofstream file(obj.string());
        file << "v -0.9 -0.9 0 255 0 0\nv -0.1 -0.9 0 255 0 0\nv -0.1 0.9 0 255 0 0\nv -0.9 0.9 0 255 0 0\n"
                "v 0.1 -0.9 0 0 0 255\nv 0.9 -0.9 0 0 0 255\nv 0.9 0.9 0 0 0 255\nv 0.1 0.9 0 0 0 255\n"
                "f 1 2 3 4\nf 5 6 7 8\n";
    }
    // The same surface built in memory draws the reference image.
    Grid grid(2, 2, 5, -0.9f, -0.1f, -0.9f, 0.9f, {255, 0, 0});
    grid.Append(Grid(2, 2, 5, 0.1f, 0.9f, -0.9f, 0.9f, {0, 0, 255}));
    auto reference = std::make_unique<SurfaceMesh>(MakeRecord(grid.vertices, 5, grid.indices, 2), "reference", nullptr);
    reference->Upload(true);
    reference->Draw(&SurfaceProgram(true, false));
    const std::vector<uint8_t> before = ReadPixels(0, 0, kWindowSize, kWindowSize);
    EXPECT_EQ(PixelAt(-0.5f, 0.0f), kRed);
    EXPECT_EQ(PixelAt(0.5f, 0.0f), kBlue);

    {
        ProjectIO::DBAccessor db;
        ZvTest::OpenMetadataDatabase(db, dir / "db");
        db.SetExperiment("default");
        SurfaceMesh import(0, "two.obj", 0);
        ASSERT_TRUE(import.LoadOBJ(obj.string(), db));
        db.Close();
    }
    // Opened again as a project is after a restart.
    ProjectIO::DBAccessor db;
    ZvTest::OpenMetadataDatabase(db, dir / "db");
    db.SetExperiment("default");
    const MeshRecord record = db.Read("default::meshes::two.obj", MeshRecord{});
    SurfaceMesh mesh(record, "two.obj", nullptr);
    ASSERT_FALSE(mesh.IsRecordRefused());
    mesh.Upload(true);
    mesh.CreateMaterialTexture(db.Read("default::meshMaterials::two.obj", MeshMaterialRecord{}));
    glClear(GL_COLOR_BUFFER_BIT);
    mesh.Draw(&SurfaceProgram(mesh.HasColors(), mesh.HasTexCoords()));
    EXPECT_EQ(ReadPixels(0, 0, kWindowSize, kWindowSize), before);
}
