#include "tqframework/tqfilesystem/DiskFile.h"
#include "tqframework/tqfilesystem/FileSystem.h"
#include "tqframework/tqfilesystem/MemoryFile.h"
#include "tqframework/tqfilesystem/ResourceArchiveKey.h"
#include "tqframework/tqfilesystem/ZipReader.h"
#include "tqframework/tqmaterials/MaterialFactory.h"
#include "tqframework/tqshader/ShaderCache.h"

#include "support/LogCapture.h"
#include "support/MemoryFiles.h"
#include "support/gl/GLTest.h"
#include "support/gl/ResourceFolder.h"

#include <epoxy/gl.h>
#include <pugixml.hpp>

#include <string>

using ZvTest::TextHandle;

using TQ::Shader;

namespace
{
// A triangle that covers the viewport, with no vertex attributes.
const char* kCoverVertex = R"(#version 450 compatibility
void main()
{
    vec2 corner = vec2(float((gl_VertexID & 1) << 2) - 1.0, float((gl_VertexID & 2) << 1) - 1.0);
    gl_Position = vec4(corner, 0.0, 1.0);
}
)";

class MaterialTest : public ZvTest::GLTest
{
protected:
    void TearDown() override
    {
        glUseProgram(0);
        Shader::s_currentProgram = Shader::kNoProgram;
        GLTest::TearDown();
    }

    // Applies the instance and covers the viewport's rectangle with it.
    static void DrawInto(TQ::MaterialInstance& instance, int x, int y, int width, int height)
    {
        glViewport(x, y, width, height);
        instance.Apply();
        glDrawArrays(GL_TRIANGLES, 0, 3);
        instance.Unbind();
        glViewport(0, 0, kWindowSize, kWindowSize);
    }
};
} // namespace

TEST_F(MaterialTest, SlotOffsetsFollowUniformNamesAndInstancesStartFromTheDefaults)
{
    const std::string fragment = R"(#version 450 compatibility
uniform vec3 u_b;
uniform mat4 u_a;
uniform float u_c;
uniform float u_arr[2];
uniform samplerCube u_cube;
uniform sampler2D u_d;
uniform vec4 u_e;
out vec4 o_colour;
void main()
{
    o_colour = u_a * vec4(u_b, u_c + u_arr[1]) + u_e + texture(u_d, vec2(0.5)) + texture(u_cube, vec3(1.0));
}
)";
    Shader shader;
    shader.Build("", "offsets", TextHandle(kCoverVertex), TextHandle(fragment), TQ::FileHandle());
    ASSERT_NE(shader.GetProgramID(), Shader::kNoProgram);
    TQ::MaterialPtr material = TQ::MaterialLibrary::GetInstance().CreateMaterial("offsets", &shader);

    struct Expected
    {
        const char* name;
        uint32_t offset;
    };
    // Name order; "u_arr[0]" is one float slot and the cube sampler takes none.
    const Expected expected[] = {{"u_a", 0}, {"u_arr[0]", 16}, {"u_b", 17}, {"u_c", 20},
                                 {"u_cube", 21}, {"u_d", 21}, {"u_e", 22}};
    ASSERT_EQ(material->GetParameterCount(), std::size(expected));
    for (size_t i = 0; i < std::size(expected); ++i)
    {
        EXPECT_EQ(material->FindParameterIndex(expected[i].name), static_cast<int>(i)) << expected[i].name;
        EXPECT_EQ(material->GetParameter(static_cast<int>(i))->GetOffset(), expected[i].offset) << expected[i].name;
        EXPECT_FALSE(material->GetParameter(static_cast<int>(i))->IsGlobal());
    }
    EXPECT_EQ(material->GetSlotCount(), 26u);
    EXPECT_EQ(material->FindParameterIndex("u_missing"), -1);

    pugi::xml_document document;
    document.load_string(R"(<material><parameter name="u_b" type="vec3" value="1 2 3"/>
        <parameter name="u_missing" type="float" value="7"/></material>)");
    material->LoadFromXml(document.child("material"));
    TQ::MaterialInstancePtr instance = material->CreateInstance("first");
    EXPECT_EQ(instance->GetMaterial(), material);
    const std::vector<uint32_t> before(instance->GetValues(), instance->GetValues() + material->GetSlotCount());
    EXPECT_EQ(before, material->GetDefaultValues());
    float b[3];
    std::memcpy(b, instance->GetValues() + 17, 12);
    EXPECT_EQ(b[2], 3.0f);

    instance->SetVec3("u_missing", glm::vec3(5.0f));
    EXPECT_EQ(std::vector<uint32_t>(instance->GetValues(), instance->GetValues() + material->GetSlotCount()), before);
}

TEST_F(MaterialTest, SharedGlobalSetOnceChangesBothDraws)
{
    // The two programs place the shared uniform at different locations.
    ZvTest::ResourceFolder resources;
    resources.Write("shaders/cover.vs", kCoverVertex);
    resources.Write("shaders/globalA.fs", R"(#version 450 compatibility
layout(location = 2) uniform vec4 u_sharedTint;
out vec4 o_colour;
void main() { o_colour = u_sharedTint; }
)");
    resources.Write("shaders/globalB.fs", R"(#version 450 compatibility
uniform float u_own;
layout(location = 9) uniform vec4 u_sharedTint;
out vec4 o_colour;
void main() { o_colour = u_sharedTint * u_own; }
)");
    ShaderCache::GetInstance().SetFolder("shaders/");
    pugi::xml_document document;
    document.load_string(R"(<materials>
        <material name="GlobalA"><shader fs="globalA.fs" vs="cover.vs"/>
            <parameter name="u_sharedTint" type="vec4" value="0 1 0 1" global="true"/></material>
        <material name="GlobalB"><shader fs="globalB.fs" vs="cover.vs"/>
            <parameter name="u_own" type="float" value="1"/>
            <parameter name="u_sharedTint" type="vec4" value="0 0 1 1" global="yes"/></material>
    </materials>)");
    TQ::MaterialLibrary& library = TQ::MaterialLibrary::GetInstance();
    const size_t slotsBefore = library.GetGlobalSlotCount();
    TQ::MaterialPtr a = library.LoadMaterial(document.child("materials").child("material"));
    TQ::MaterialPtr b = library.LoadMaterial(document.child("materials").child("material").next_sibling());
    ASSERT_NE(a->GetShader()->GetProgramID(), Shader::kNoProgram);
    ASSERT_NE(b->GetShader()->GetProgramID(), Shader::kNoProgram);

    // One set of slots; each material keeps its program's own location.
    EXPECT_EQ(library.GetGlobalSlotCount(), slotsBefore + 4);
    const TQ::Parameter* sharedA = a->FindParameter("u_sharedTint");
    const TQ::Parameter* sharedB = b->FindParameter("u_sharedTint");
    EXPECT_TRUE(sharedA->IsGlobal());
    EXPECT_TRUE(sharedB->IsGlobal());
    EXPECT_EQ(sharedA->GetOffset(), sharedB->GetOffset());
    EXPECT_EQ(sharedA->GetLocation(), 2);
    EXPECT_EQ(sharedB->GetLocation(), 9);

    TQ::MaterialInstancePtr drawA = a->CreateInstance("a");
    TQ::MaterialInstancePtr drawB = b->CreateInstance("b");
    // The description's value went into the defaults; the global buffer starts at zero.
    glClearColor(0.5f, 0.5f, 0.5f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    DrawInto(*drawA, 0, 0, kWindowSize / 2, kWindowSize);
    DrawInto(*drawB, kWindowSize / 2, 0, kWindowSize / 2, kWindowSize);
    EXPECT_EQ(ReadPixel(10, 10), ZvTest::Rgba(0, 0, 0, 0));
    EXPECT_EQ(ReadPixel(kWindowSize - 10, 10), ZvTest::Rgba(0, 0, 0, 0));

    for (const glm::vec4& tint : {glm::vec4(1, 0, 0, 1), glm::vec4(0, 1, 1, 1)})
    {
        library.FindGlobal("u_sharedTint")->SetVec4(library.GetGlobalValues(), tint);
        DrawInto(*drawA, 0, 0, kWindowSize / 2, kWindowSize);
        DrawInto(*drawB, kWindowSize / 2, 0, kWindowSize / 2, kWindowSize);
        const uint32_t expected = ZvTest::Rgba(uint8_t(tint.r * 255), uint8_t(tint.g * 255), uint8_t(tint.b * 255));
        EXPECT_EQ(ReadPixel(10, 10), expected);
        EXPECT_EQ(ReadPixel(kWindowSize - 10, 10), expected);
    }
    glClearColor(0, 0, 0, 0);
}

TEST_F(MaterialTest, KindMissingFromTheListGivesNullAndALogLine)
{
    ZvTest::ResourceFolder resources;
    resources.Write("shaders/missingKind.vs", kCoverVertex);
    resources.Write("shaders/missingKind.fs",
                    "#version 450 compatibility\nout vec4 o_colour;\nvoid main() { o_colour = vec4(1.0); }\n");
    resources.Write("MissingKind.xml", R"(<materials>
        <material name="LitColor"><shader fs="missingKind.fs" vs="missingKind.vs"/></material></materials>)");
    ShaderCache::GetInstance().SetFolder("shaders/");

    ZvTest::LogCapture log;
    MaterialFactory factory("MissingKind.xml");
    EXPECT_TRUE(log.Contains("I: Reading material list: MissingKind.xml")) << log.Text();
    ModelMaterialDesc glass;
    glass.params[ModelMaterialDesc::Transparency].kind = ModelMaterialParam::ColorOrValue;
    glass.params[ModelMaterialDesc::Transparency].value = 0.9f;
    EXPECT_EQ(factory.CreateMaterial(glass, "model"), nullptr);
    EXPECT_TRUE(log.Contains("GlassDisplay")) << log.Text();

    TQ::MaterialInstancePtr color = factory.CreateMaterial(ModelMaterialDesc{}, "model");
    ASSERT_NE(color, nullptr);
    EXPECT_EQ(color->GetName(), "MaterialFactoryLitColor");

    ZvTest::LogCapture missing;
    MaterialFactory empty("NoSuchList.xml");
    EXPECT_TRUE(missing.Contains("E: Missing file: NoSuchList.xml")) << missing.Text();
    EXPECT_EQ(empty.CreateMaterial(ModelMaterialDesc{}, "model"), nullptr);
}

// The build packs assets/ into data.tq in the build folder, where the tests run.
TEST_F(MaterialTest, BuiltInMaterialsLoadFromTheResourceArchive)
{
    const TQ::FileHandle file(std::make_shared<TQ::DiskFile>("data.tq", TQ::IFile::FILE_READ), "data.tq");
    ASSERT_TRUE(file.Valid()) << "data.tq is missing from the build folder";
    auto archive = std::make_shared<TQ::ZipReader>(file, TQ::GetResourceArchiveKey().c_str());
    ASSERT_TRUE(archive->IsValid());
    TQ::FileSystem::AddArchive(archive);
    ShaderCache::GetInstance().SetFolder("shaders/");

    ZvTest::LogCapture log;
    MaterialFactory factory;
    EXPECT_FALSE(log.Contains("E: ")) << log.Text();
    for (const char* kind : {"GlassDisplay", "UnlitTexture", "LitTextureLightmap", "LitTexture", "LitColor"})
    {
        const TQ::MaterialPtr material = factory.FindMaterial(kind);
        ASSERT_NE(material, nullptr) << kind;
        EXPECT_NE(material->GetShader()->GetProgramID(), Shader::kNoProgram) << kind;
    }
    // The lit materials share the sun and sky values.
    const TQ::Parameter* sun = TQ::MaterialLibrary::GetInstance().FindGlobal("u_sunDirection");
    ASSERT_NE(sun, nullptr);
    EXPECT_EQ(factory.FindMaterial("LitColor")->FindParameter("u_sunDirection")->GetOffset(), sun->GetOffset());
    EXPECT_EQ(factory.FindMaterial("LitTexture")->FindParameter("u_sunDirection")->GetOffset(), sun->GetOffset());
}
