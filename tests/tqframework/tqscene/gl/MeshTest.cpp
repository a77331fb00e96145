#include "tqframework/profiler/FrameStatistics.h"
#include "tqframework/tqfilesystem/DiskFile.h"
#include "tqframework/tqfilesystem/FileSystem.h"
#include "tqframework/tqfilesystem/MemoryFile.h"
#include "tqframework/tqfilesystem/ResourceArchiveKey.h"
#include "tqframework/tqfilesystem/ZipReader.h"
#include "tqframework/tqmaterials/MaterialFactory.h"
#include "tqframework/tqscene/Mesh.h"
#include "tqframework/tqshader/Shader.h"
#include "tqframework/tqshader/ShaderCache.h"

#include "support/gl/BuiltResourceArchive.h"
#include "support/LogCapture.h"
#include "support/MemoryFiles.h"
#include "support/gl/GLTest.h"

#include <epoxy/gl.h>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

#include <cstring>
#include <vector>

using ZvTest::TextHandle;

using TQ::Shader;

namespace
{
// Built-in shaders and materials come from the build's data.tq, added once.
void AddResourceArchive()
{
    ASSERT_TRUE(ZvTest::AddBuiltResourceArchive()) << "data.tq is missing from the build folder";
    ShaderCache::GetInstance().SetFolder("shaders/");
}

// A square of side 0.4 around the origin: positions, then texture coordinates.
std::unique_ptr<TQ::Mesh> MakeSquare(bool withUv)
{
    const float corners[4][2] = {{-0.2f, -0.2f}, {0.2f, -0.2f}, {0.2f, 0.2f}, {-0.2f, 0.2f}};
    const float uvs[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    auto mesh = std::make_unique<TQ::Mesh>();
    mesh->m_stride = withUv ? 20 : 12;
    mesh->m_positionOffset = 0;
    mesh->m_uvOffset = withUv ? 12 : -1;
    mesh->m_verticesCount = 4;
    mesh->m_rawVertices = new uint8_t[4 * mesh->m_stride];
    for (int v = 0; v < 4; ++v)
    {
        const float position[3] = {corners[v][0], corners[v][1], 0.0f};
        std::memcpy(mesh->m_rawVertices + v * mesh->m_stride, position, 12);
        if (withUv)
            std::memcpy(mesh->m_rawVertices + v * mesh->m_stride + 12, uvs[v], 8);
    }
    mesh->m_indicesCount = 6;
    mesh->m_rawShortIndices = new uint16_t[6]{0, 1, 2, 0, 2, 3};
    return mesh;
}

class MeshTest : public ZvTest::GLTest
{
protected:
    void SetUp() override
    {
        GLTest::SetUp();
        AddResourceArchive();
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
    }
    void TearDown() override
    {
        glUseProgram(0);
        Shader::s_currentProgram = Shader::kNoProgram;
        GLTest::TearDown();
    }

    // The built-in instanced vertex stage with a fragment stage that shows the
    // instance colour.
    Shader& ColourProgram()
    {
        if (m_colour.GetProgramID() == Shader::kNoProgram)
        {
            const TQ::FileHandle vertex = TQ::FileSystem::OpenFile("shaders/Mesh.vs");
            m_colour.Build("", "instance colours", vertex, TextHandle(R"(#version 450 compatibility
in vec4 v_color;
out vec4 o_colour;
void main() { o_colour = v_color; }
)"), TQ::FileHandle());
        }
        return m_colour;
    }

    static void SetViewProjection(Shader& shader)
    {
        const glm::mat4 identity(1.0f);
        glUniformMatrix4fv(shader.u_VP.location, 1, GL_FALSE, glm::value_ptr(identity));
    }

    // Window pixel of a point in normalised device coordinates.
    static uint32_t PixelAt(float x, float y)
    {
        return ReadPixel(static_cast<int>((x + 1.0f) * 0.5f * kWindowSize),
                         static_cast<int>((y + 1.0f) * 0.5f * kWindowSize));
    }

    Shader m_colour;
};

const glm::vec4 kRed(1, 0, 0, 1), kGreen(0, 1, 0, 1), kBlue(0, 0, 1, 1), kWhite(1, 1, 1, 1);
} // namespace

TEST_F(MeshTest, ThreeInstancesDrawInOneCallEachInItsOwnColour)
{
    Shader& shader = ColourProgram();
    ASSERT_NE(shader.GetProgramID(), Shader::kNoProgram);
    std::unique_ptr<TQ::Mesh> mesh = MakeSquare(false);
    mesh->Upload(true);
    EXPECT_EQ(mesh->m_rawShortIndices, nullptr);
    const glm::mat4 matrices[3] = {glm::translate(glm::mat4(1.0f), glm::vec3(-0.6f, 0, 0)), glm::mat4(1.0f),
                                   glm::translate(glm::mat4(1.0f), glm::vec3(0.6f, 0, 0))};
    const glm::vec4 colours[3] = {kRed, kGreen, kBlue};
    mesh->SetInstanceCount(3);
    mesh->SetInstanceMatrices(matrices);
    mesh->SetInstanceColors(colours);
    mesh->UploadInstanceMatrices();
    mesh->UploadInstanceColors();

    FrameStatistics& statistics = FrameStatistics::GetInstance();
    statistics.Update(0.0f);
    shader.Use();
    SetViewProjection(shader);
    mesh->Draw(&shader);
    statistics.Update(0.0f);
    EXPECT_EQ(statistics.GetLastDrawCalls(), 1);
    EXPECT_EQ(statistics.GetLastTriangles(), 6);

    EXPECT_EQ(PixelAt(-0.6f, 0), ZvTest::Rgba(255, 0, 0));
    EXPECT_EQ(PixelAt(0, 0), ZvTest::Rgba(0, 255, 0));
    EXPECT_EQ(PixelAt(0.6f, 0), ZvTest::Rgba(0, 0, 255));
    EXPECT_EQ(PixelAt(-0.3f, 0), ZvTest::Rgba(0, 0, 0));
}

TEST_F(MeshTest, EachMeshDrawsWithItsOwnInstanceData)
{
    Shader& shader = ColourProgram();
    // Both meshes upload before either draws: the second upload leaves its own
    // instance textures bound.
    std::unique_ptr<TQ::Mesh> low = MakeSquare(false);
    std::unique_ptr<TQ::Mesh> high = MakeSquare(false);
    const glm::mat4 lowMatrices[2] = {glm::translate(glm::mat4(1.0f), glm::vec3(-0.5f, -0.5f, 0)),
                                      glm::translate(glm::mat4(1.0f), glm::vec3(0.5f, -0.5f, 0))};
    const glm::vec4 lowColours[2] = {kRed, kGreen};
    const glm::mat4 highMatrix = glm::translate(glm::mat4(1.0f), glm::vec3(0, 0.5f, 0));
    for (auto& [mesh, count, matrices, colours] :
         {std::tuple{low.get(), 2, lowMatrices, lowColours}, std::tuple{high.get(), 1, &highMatrix, &kBlue}})
    {
        mesh->Upload(false);
        mesh->SetInstanceCount(count);
        mesh->SetInstanceMatrices(matrices);
        mesh->SetInstanceColors(colours);
        mesh->UploadInstanceMatrices();
        mesh->UploadInstanceColors();
    }
    shader.Use();
    SetViewProjection(shader);
    low->Draw(&shader);
    high->Draw(&shader);
    EXPECT_EQ(PixelAt(-0.5f, -0.5f), ZvTest::Rgba(255, 0, 0));
    EXPECT_EQ(PixelAt(0.5f, -0.5f), ZvTest::Rgba(0, 255, 0));
    EXPECT_EQ(PixelAt(0, 0.5f), ZvTest::Rgba(0, 0, 255));
}

TEST_F(MeshTest, TexturedMaterialDrawsInstancedMeshes)
{
    ZvTest::LogCapture log;
    MaterialFactory factory;
    const TQ::MaterialPtr unlit = factory.FindMaterial("UnlitTexture");
    ASSERT_NE(unlit, nullptr) << log.Text();
    TQ::MaterialInstancePtr instance = unlit->CreateInstance("textured");

    // A 2x1 texture: yellow on the left, cyan on the right, on unit 0.
    TQ::TexturePtr texture = TQ::Texture::Create();
    texture->Bind(0);
    const uint8_t texels[8] = {255, 255, 0, 255, 0, 255, 255, 255};
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 2, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    texture->Unbind();
    instance->GetTextures().push_back(texture);

    std::unique_ptr<TQ::Mesh> mesh = MakeSquare(true);
    mesh->Upload(true);
    const glm::mat4 matrices[2] = {glm::translate(glm::mat4(1.0f), glm::vec3(-0.5f, 0, 0)),
                                   glm::translate(glm::mat4(1.0f), glm::vec3(0.5f, 0, 0))};
    const glm::vec4 colours[2] = {kWhite, kRed};
    mesh->SetInstanceCount(2);
    mesh->SetInstanceMatrices(matrices);
    mesh->SetInstanceColors(colours);
    mesh->UploadInstanceMatrices();
    mesh->UploadInstanceColors();

    instance->Apply();
    Shader* shader = instance->GetShader();
    SetViewProjection(*shader);
    mesh->Draw(shader);
    instance->Unbind();
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));

    // Texture colour times instance colour, left and right half of each square.
    EXPECT_EQ(PixelAt(-0.6f, 0), ZvTest::Rgba(255, 255, 0));
    EXPECT_EQ(PixelAt(-0.4f, 0), ZvTest::Rgba(0, 255, 255));
    EXPECT_EQ(PixelAt(0.4f, 0), ZvTest::Rgba(255, 0, 0));
    EXPECT_EQ(PixelAt(0.6f, 0), ZvTest::Rgba(0, 0, 0));
}
