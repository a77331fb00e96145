#include "RenderSchemesFixture.h"

#include "support/gl/BuiltResourceArchive.h"
#include "support/RecordsOnlyProject.h"
#include "tqframework/tqfilesystem/DiskFile.h"
#include "tqframework/tqfilesystem/FileSystem.h"
#include "tqframework/tqfilesystem/ResourceArchiveKey.h"
#include "tqframework/tqfilesystem/ZipReader.h"
#include "tqframework/tqshader/Shader.h"
#include "tqframework/tqtexture/TextureManager.h"

#include <boost/filesystem/operations.hpp>

#include <cstdlib>
#include <fstream>

namespace ZvTest
{
namespace
{
const char* const kVertex = "#version 450 compatibility\nin vec3 a_pos;\nvoid main() { gl_Position = vec4(a_pos, 1.0); }\n";

std::string Fragment(const std::string& uniforms, const std::string& expression)
{
    return "#version 450 compatibility\n" + uniforms + "out vec4 o_color;\nvoid main() { o_color = " + expression +
           "; }\n";
}

const char* const kScheme = R"(<Schemes>
  <render name="Alpha" fshader="T" vshader="V">
    <parameter type="float" name="Brightness" uniform="u_intensity" logScale="true" min="-4" max="4" default="1"/>
    <parameter type="float" name="Gain" uniform="u_gain" default="0.5"/>
    <parameter type="vec2" name="Threshold" uniform="u_threshold" default="0.1 0.9"/>
    <parameter type="vec4" name="Unused" uniform="u_unused" default="1 1 1 1"/>
    <option name="A" defines="a"/>
    <option name="B" defines="b"/>
    <option_rule condition="A"><inactive name="B"/></option_rule>
  </render>
  <render name="Beta" fshader="U" vshader="V">
    <parameter type="float" name="Gain" uniform="u_gain" default="2"/>
    <option name="A" defines="a"/>
  </render>
  <render name="Gamma" fshader="U" vshader="V">
    <parameter type="float" name="Gain" uniform="u_gain" default="3"/>
  </render>
  <render name="Slice" fshader="U" vshader="V">
    <parameter type="float" name="Gain" uniform="u_gain" default="4"/>
  </render>
</Schemes>)";

// The built-in colour maps come from the build's data.tq, added once.
bool AddResourceArchive()
{
    return ZvTest::AddBuiltResourceArchive();
}

void ClearRegistry()
{
    RenderSchemes::SchemeRenders().clear();
    RenderSchemes::SchemePaletteTextures().clear();
    RenderSchemes::SchemePaletteIds().clear();
    RenderSchemes::SchemePaletteRasters().clear();
}
} // namespace

void RenderSchemesTest::SetUp()
{
    GLTest::SetUp();
    ASSERT_TRUE(AddResourceArchive()) << "data.tq is missing from the build folder";
    TextureManager::GetInstance().SetSearchPath("Textures/");
    ClearRegistry();
    TQ::Shader::s_currentProgram = TQ::Shader::kNoProgram;
    setenv("XDG_PICTURES_DIR", (m_dir / "pictures").string().c_str(), 1);
    TQ::FileSystem::AddResourcesSearchPath((m_dir / "resources").string());
}

void RenderSchemesTest::TearDown()
{
    ClearRegistry();
    TQ::Shader::s_currentProgram = TQ::Shader::kNoProgram;
    GLTest::TearDown();
}

void RenderSchemesTest::WriteResource(const std::string& path, const std::string& text)
{
    const boost::filesystem::path full = m_dir / "resources" / path;
    boost::filesystem::create_directories(full.parent_path());
    std::ofstream(full.string()) << text;
}

void RenderSchemesTest::LoadTestScheme()
{
    WriteResource("shaders/TestSchemes.xml", kScheme);
    WriteResource("shaders/DVR/V.vs", kVertex);
    const std::string common = "uniform float u_intensity;\nuniform vec2 u_threshold;\n";
    WriteResource("shaders/DVR/T.fs", Fragment(common, "vec4(u_intensity, u_threshold, 1.0)"));
    WriteResource("shaders/DVR/T-a.fs",
                  Fragment(common + "uniform float u_gain;\n", "vec4(u_intensity, u_threshold, u_gain)"));
    WriteResource("shaders/DVR/T-b.fs", Fragment(common, "vec4(u_intensity, u_threshold.yx, 0.0)"));
    WriteResource("shaders/DVR/U.fs", Fragment("uniform float u_gain;\n", "vec4(u_gain)"));
    WriteResource("shaders/DVR/U-a.fs", Fragment("uniform float u_gain;\n", "vec4(u_gain * 2.0)"));
    RenderSchemes::OpenSchemeFile("shaders/TestSchemes.xml");
}

void RenderSchemesTest::LoadProjectScheme()
{
    TQ::FileSystem::AddResourcesSearchPath(ZV_ASSETS_DIR);
    TQ::FileSystem::AddResourcesSearchPath(ZV_GENERATED_ASSETS_DIR);
    RenderSchemes::OpenSchemeFile("shaders/RenderSchemes.xml");
}

ProjectIO::Project MakeMetadataProject(const boost::filesystem::path& folder)
{
    return ProjectIO::Project(std::make_shared<RecordsOnlyProject>(folder));
}
} // namespace ZvTest
