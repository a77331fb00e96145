#include "tqframework/tqfilesystem/MemoryFile.h"
#include "tqframework/tqshader/Shader.h"
#include "tqframework/tqshader/ShaderCache.h"

#include "support/LogCapture.h"
#include "support/MemoryFiles.h"
#include "support/gl/GLTest.h"
#include "support/gl/ResourceFolder.h"

#include <epoxy/gl.h>

#include <map>

using ZvTest::TextHandle;

using TQ::Shader;

namespace
{
const char* kVertex = R"(#version 450 compatibility
in vec3 a_pos;
in vec2 a_uv;
uniform mat4 u_WVP;
out vec2 v_uv;
void main() { v_uv = a_uv; gl_Position = u_WVP * vec4(a_pos, 1.0); }
)";

const char* kFragment = R"(#version 450 compatibility
in vec2 v_uv;
uniform float u_histogram[4];
uniform vec4 u_tint;
uniform sampler2D u_texture;
out vec4 o_colour;
void main() { o_colour = u_tint * u_histogram[3] + texture(u_texture, v_uv); }
)";

using Files = std::map<std::string, std::string>;

// Writes the files of one test into a resource folder.
class MemoryResources : public ZvTest::ResourceFolder
{
public:
    explicit MemoryResources(const Files& files)
    {
        for (const auto& [path, text] : files)
            Write(path, text);
    }
};
} // namespace

using ShaderTest = ZvTest::GLTest;

TEST_F(ShaderTest, BuildCachesAttributesStandardUniformsAndTheUniformTable)
{
    Shader shader;
    EXPECT_EQ(shader.GetProgramID(), Shader::kNoProgram);
    EXPECT_EQ(shader.u_WVP.location, -1);
    shader.Build("", "test", TextHandle(kVertex), TextHandle(kFragment), TQ::FileHandle());
    ASSERT_NE(shader.GetProgramID(), Shader::kNoProgram);

    EXPECT_NE(shader.a_pos.location, -1);
    EXPECT_NE(shader.a_uv.location, -1);
    EXPECT_EQ(shader.a_normal.location, -1);
    EXPECT_NE(shader.u_WVP.location, -1);
    EXPECT_NE(shader.u_texture.location, -1);
    EXPECT_EQ(shader.u_W.location, -1);

    const Shader::UniformInfo histogram = shader.GetUniform("u_histogram[0]");
    EXPECT_NE(histogram.location, -1);
    EXPECT_EQ(histogram.type, Shader::TQ_FLOAT);
    EXPECT_EQ(histogram.count, 4);
    EXPECT_EQ(shader.GetUniform("u_texture").type, Shader::TQ_SAMPLER_2D);
    EXPECT_EQ(shader.GetUniform("u_WVP").type, Shader::TQ_FLOAT_MAT4);
    const Shader::UniformInfo missing = shader.GetUniform("u_absent");
    EXPECT_EQ(missing.location, -1);
    EXPECT_EQ(missing.count, 0);

    std::vector<std::string> names;
    shader.FirstUniform();
    std::string name;
    while (shader.NextUniform(name))
        names.push_back(name);
    EXPECT_EQ(names, (std::vector<std::string>{"u_WVP", "u_histogram[0]", "u_texture", "u_tint"}));
}

TEST_F(ShaderTest, DefinitionsReachTheCompiler)
{
    const char* fragment = R"(#version 450
out vec4 o_colour;
void main() { o_colour = vec4(RED, 0.0, 0.0, 1.0); }
)";
    Shader shader;
    ZvTest::LogCapture log;
    shader.Build("RED = 1", "defined", TextHandle(kVertex), TextHandle(fragment), TQ::FileHandle());
    EXPECT_FALSE(log.Contains("E: ")) << log.Text();
    GLint linked = 0;
    glGetProgramiv(shader.GetProgramID(), GL_LINK_STATUS, &linked);
    EXPECT_EQ(linked, GL_TRUE);
}

TEST_F(ShaderTest, CompileErrorLogsTheNumberedListingAndLinkFailureIsLogged)
{
    ZvTest::LogCapture log;
    Shader shader;
    testing::internal::CaptureStdout();
    const std::string broken = "#version 450\nvoid main() { this is wrong; }\n";
    shader.Build("", "broken", TextHandle(broken), TextHandle(broken), TQ::FileHandle());
    // Nothing reaches the standard output: the listing and the driver's log are one error line.
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_TRUE(log.Contains("E: A shader stage did not compile:\n")) << log.Text();
    EXPECT_TRUE(log.Contains("  2:\tvoid main() { this is wrong; }\n")) << log.Text();
    EXPECT_TRUE(log.Contains("Compilation log:\n")) << log.Text();
    // The program is still there, but has no uniforms to write.
    EXPECT_NE(shader.GetProgramID(), Shader::kNoProgram);
    EXPECT_EQ(shader.u_WVP.location, -1);

    // Stages that compile but do not link: a warning with the driver's log.
    Shader unlinked;
    unlinked.Build("", "unlinked", TextHandle(kVertex),
                   TextHandle("#version 450\nout vec4 o;\nfloat missing();\nvoid main() { o = vec4(missing()); }\n"),
                   TQ::FileHandle());
    EXPECT_TRUE(log.Contains("W: Error linking program:\n")) << log.Text();
    EXPECT_NE(unlinked.GetProgramID(), Shader::kNoProgram);
    EXPECT_EQ(unlinked.u_WVP.location, -1);
}

TEST_F(ShaderTest, UseBindsOnlyWhenTheProgramChanges)
{
    Shader shader;
    shader.Build("", "use", TextHandle(kVertex), TextHandle(kFragment), TQ::FileHandle());
    Shader::s_currentProgram = Shader::kNoProgram;
    shader.Use();
    GLint current = 0;
    glGetIntegerv(GL_CURRENT_PROGRAM, &current);
    EXPECT_EQ(static_cast<uint32_t>(current), shader.GetProgramID());

    // Someone else binds 0 without telling the record: Use trusts the record...
    glUseProgram(0);
    shader.Use();
    glGetIntegerv(GL_CURRENT_PROGRAM, &current);
    EXPECT_EQ(current, 0);
    // ...until the frame ends and the record is reset.
    Shader::s_currentProgram = Shader::kNoProgram;
    shader.Use();
    glGetIntegerv(GL_CURRENT_PROGRAM, &current);
    EXPECT_EQ(static_cast<uint32_t>(current), shader.GetProgramID());
    Shader::s_currentProgram = Shader::kNoProgram;
}

TEST_F(ShaderTest, CacheBuildsEachFileCombinationOnce)
{
    // Two trivial stages that compile as either kind, so the swapped order links too.
    const std::string trivial = "#version 450\nvoid main() {}\n";
    MemoryResources files(
        Files{{"shaders/a.vs", kVertex}, {"shaders/a.fs", kFragment}, {"shaders/x", trivial}, {"shaders/y", trivial}});
    ShaderCache& cache = ShaderCache::GetInstance();
    cache.SetFolder("shaders/");
    Shader* first = cache.GetProgram("a.fs", "a.vs", "");
    // The second request must not read the files again.
    files.Remove("shaders/a.vs");
    Shader* second = cache.GetProgram("a.fs", "a.vs", "");
    EXPECT_EQ(first, second);
    EXPECT_NE(second->GetProgramID(), Shader::kNoProgram);
    EXPECT_NE(first->u_WVP.location, -1);
    // Another argument order is another key.
    Shader* xy = cache.GetProgram("x", "y", "");
    Shader* yx = cache.GetProgram("y", "x", "");
    EXPECT_NE(xy, yx);
    EXPECT_NE(xy->GetProgramID(), yx->GetProgramID());
    EXPECT_EQ(ShaderCache::ProgramKey("a.fs", "a.vs", "", ""), "FS:a.fs;VS:a.vs;GS:;D:");
    EXPECT_EQ(ShaderCache::ComputeKey("c.cs", ""), "CS:c.cs;D:");
}

TEST_F(ShaderTest, CacheKeepsAMissingFileUnbuiltAndLogsIt)
{
    MemoryResources files(Files{{"shaders/b.fs", kFragment}});
    ZvTest::LogCapture log;
    ShaderCache& cache = ShaderCache::GetInstance();
    cache.SetFolder("shaders/");
    Shader* shader = cache.GetProgram("b.fs", "missing.vs", "");
    ASSERT_NE(shader, nullptr);
    EXPECT_EQ(shader->GetProgramID(), Shader::kNoProgram);
    EXPECT_EQ(shader->u_texture.location, -1);
    EXPECT_TRUE(log.Contains("E: Missing shader file: missing.vs")) << log.Text();
    EXPECT_EQ(cache.GetProgram("b.fs", "missing.vs", ""), shader);
}

TEST_F(ShaderTest, ComputeProgramBuilds)
{
    MemoryResources files(Files{{"shaders/fill.cs", R"(#version 450
layout(local_size_x = 4, local_size_y = 4, local_size_z = 4) in;
uniform int u_value;
layout(std430, binding = 0) buffer Out { int values[]; };
void main() { values[gl_LocalInvocationIndex] = u_value; }
)"}});
    ShaderCache::GetInstance().SetFolder("shaders/");
    Shader* shader = ShaderCache::GetInstance().GetComputeProgram("fill.cs");
    EXPECT_NE(shader->GetUniform("u_value").location, -1);
    EXPECT_EQ(shader->a_pos.location, -1);
}
