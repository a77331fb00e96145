#include "tqframework/tqshader/Shader.h"

#include "tqframework/logging/Logging.h"
#include "tqframework/tqshader/ShaderSource.h"

#include <epoxy/gl.h>

namespace TQ
{
uint32_t Shader::s_currentProgram = Shader::kNoProgram;

namespace
{
// Longest uniform name read back from the driver.
constexpr GLsizei kUniformNameBuffer = 100;
} // namespace

uint32_t Shader::Compile(uint32_t stage, const std::string& definitions, const std::string& source)
{
    const GLuint shader = glCreateShader(stage);
    if (shader == 0)
        return 0;

    const AssembledShaderSource assembled = AssembleShaderSource(definitions, source);
    const GLchar* text = assembled.text.c_str();
    const GLint length = static_cast<GLint>(assembled.text.size());
    glShaderSource(shader, 1, &text, &length);
    glCompileShader(shader);

    GLint status = GL_FALSE;
    GLint logLength = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &status);
    glGetShaderiv(shader, GL_INFO_LOG_LENGTH, &logLength);

    if (logLength > 1)
    {
        std::string log(static_cast<size_t>(logLength), '\0');
        glGetShaderInfoLog(shader, logLength, nullptr, log.data());
        // The numbered listing lets the driver's line numbers be found.
        const std::string listing = NumberedListing(assembled);
        if (status == GL_TRUE)
        {
            LogMessage(LogWarning, "A shader stage compiled with warnings:\n%sCompilation log:\n%s", listing.c_str(),
                       log.c_str());
            return shader;
        }
        LogMessage(LogError, "A shader stage did not compile:\n%sCompilation log:\n%s", listing.c_str(), log.c_str());
        ZVLOG_LOCATION();
        glDeleteShader(shader);
        return 0;
    }
    if (status == GL_FALSE)
    {
        // Failed without a log: the object is still handed to the caller to attach.
        LogMessage(LogError, "A shader stage did not compile; the driver gave no log.");
        ZVLOG_LOCATION();
    }
    return shader;
}

void Shader::Link(uint32_t program)
{
    glLinkProgram(program);
    GLint status = GL_FALSE;
    glGetProgramiv(program, GL_LINK_STATUS, &status);
    if (status == GL_FALSE)
    {
        GLint logLength = 0;
        glGetProgramiv(program, GL_INFO_LOG_LENGTH, &logLength);
        if (logLength > 1)
        {
            std::string log(static_cast<size_t>(logLength), '\0');
            glGetProgramInfoLog(program, logLength, nullptr, log.data());
            LogMessage(LogWarning, "Error linking program:\n%s", log.c_str());
            ZVLOG_LOCATION();
        }
    }
    m_program = program;
}

void Shader::BuildProgram(const std::string& label, const std::vector<uint32_t>& stages, bool withAttributes)
{
    (void)label;
    m_built = true;
    const GLuint program = glCreateProgram();
    for (uint32_t stage : stages)
        if (stage != 0)
            glAttachShader(program, stage);
    Link(program);
    // The program keeps what it linked; the stage objects are no longer needed.
    for (uint32_t stage : stages)
    {
        if (stage == 0)
            continue;
        glDetachShader(program, stage);
        glDeleteShader(stage);
    }
    if (withAttributes)
        BindAttributes();
    CacheStandardUniforms();
}

void Shader::Build(const std::string& definitions, const std::string& label, const FileHandle& vertexFile,
                   const FileHandle& fragmentFile, const FileHandle& geometryFile)
{
    std::vector<uint32_t> stages;
    stages.push_back(Compile(kVertexStage, definitions, vertexFile.ReadAll()));
    if (geometryFile.Valid())
        stages.push_back(Compile(kGeometryStage, definitions, geometryFile.ReadAll()));
    stages.push_back(Compile(kFragmentStage, definitions, fragmentFile.ReadAll()));
    BuildProgram(label, stages, true);
}

void Shader::BuildCompute(const std::string& definitions, const std::string& label, const FileHandle& computeFile)
{
    BuildProgram(label, {Compile(kComputeStage, definitions, computeFile.ReadAll())}, false);
}

void Shader::BindAttributes()
{
    struct Attribute
    {
        const char* name;
        UniformInfo* record;
    };
    const Attribute attributes[] = {
        {"a_pos", &a_pos},           {"a_normal", &a_normal}, {"a_color", &a_color},
        {"a_tangent", &a_tangent},   {"a_binormal", &a_binormal}, {"a_alpha", &a_alpha},
        {"a_uv", &a_uv},             {"a_uv2", &a_uv2},       {"a_weight", &a_weight},
    };
    // An unlinked program has no attributes to ask for.
    GLint linked = GL_FALSE;
    glGetProgramiv(m_program, GL_LINK_STATUS, &linked);
    for (const Attribute& attribute : attributes)
        attribute.record->location = linked == GL_TRUE ? glGetAttribLocation(m_program, attribute.name) : -1;
}

void Shader::CacheStandardUniforms()
{
    m_uniforms.clear();
    m_uniformIndex.clear();
    m_cursor = m_uniformIndex.end();

    GLint linked = GL_FALSE;
    glGetProgramiv(m_program, GL_LINK_STATUS, &linked);
    GLint count = 0;
    if (linked == GL_TRUE)
        glGetProgramiv(m_program, GL_ACTIVE_UNIFORMS, &count);
    for (GLint i = 0; i < count; ++i)
    {
        GLchar name[kUniformNameBuffer] = {};
        GLsizei nameLength = 0;
        GLint size = 0;
        GLenum type = 0;
        glGetActiveUniform(m_program, static_cast<GLuint>(i), kUniformNameBuffer - 1, &nameLength, &size, &type, name);
        UniformInfo info;
        info.location = glGetUniformLocation(m_program, name);
        info.type = static_cast<int32_t>(type);
        info.count = size;
        m_uniforms.push_back(info);
        m_uniformIndex[std::string(name, static_cast<size_t>(nameLength))] = m_uniforms.size() - 1;
    }

    struct Standard
    {
        const char* name;
        UniformInfo* record;
    };
    const Standard standards[] = {
        {"u_W", &u_W},
        {"u_WV", &u_WV},
        {"u_P", &u_P},
        {"u_WVP", &u_WVP},
        {"u_VP", &u_VP},
        {"u_IWVP", &u_IWVP},
        {"u_eyePosition", &u_eyePosition},
        {"u_time", &u_time},
        {"u_color", &u_color},
        {"u_rimlight", &u_rimlight},
        {"u_local2dTransform", &u_local2dTransform},
        {"u_textureTransform", &u_textureTransform},
        {"u_texture", &u_texture},
        {"u_texture2", &u_texture2},
        {"u_lightmap", &u_lightmap},
        {"u_cubemap", &u_cubemap},
        {"u_focus", &u_focus},
        {"u_uv0", &u_uv0},
        {"u_uvt", &u_uvt},
        {"u_rand", &u_rand},
        {"u_radius", &u_radius},
    };
    for (const Standard& standard : standards)
        *standard.record = GetUniform(standard.name);
}

Shader::UniformInfo Shader::GetUniform(const std::string& name) const
{
    const auto found = m_uniformIndex.find(name);
    if (found == m_uniformIndex.end())
        return UniformInfo{};
    return m_uniforms[found->second];
}

void Shader::FirstUniform()
{
    m_cursor = m_uniformIndex.begin();
}

const Shader::UniformInfo* Shader::NextUniform(std::string& name)
{
    if (m_cursor == m_uniformIndex.end())
        return nullptr;
    name = m_cursor->first;
    const UniformInfo* info = &m_uniforms[m_cursor->second];
    ++m_cursor;
    return info;
}

void Shader::Use()
{
    if (m_program == s_currentProgram)
        return;
    glUseProgram(m_program == kNoProgram ? 0 : m_program);
    s_currentProgram = m_program;
}
} // namespace TQ
