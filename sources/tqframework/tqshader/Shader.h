#pragma once

#include "tqframework/tqfilesystem/FileHandle.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace TQ
{
// One GLSL program with its uniform table and the cached locations of the
// attributes and standard uniforms that drawers set on every draw.
class Shader
{
public:
    // Uniform value types; the values are the GL type codes.
    enum TQ_TYPE : int32_t
    {
        TQ_INT = 5124,
        TQ_FLOAT = 5126,
        TQ_FLOAT_VEC2 = 35664,
        TQ_FLOAT_VEC3 = 35665,
        TQ_FLOAT_VEC4 = 35666,
        TQ_FLOAT_MAT3 = 35675,
        TQ_FLOAT_MAT4 = 35676,
        TQ_SAMPLER_2D = 35678,
        TQ_SAMPLER_3D = 35679,
    };

    static constexpr uint32_t kNoProgram = 0xFFFFFFFFu;
    static constexpr uint32_t kVertexStage = 35633;
    static constexpr uint32_t kGeometryStage = 36313;
    static constexpr uint32_t kFragmentStage = 35632;
    static constexpr uint32_t kComputeStage = 37305;

    // Location -1 stands for a uniform or attribute the program does not have.
    struct UniformInfo
    {
        int32_t location = -1;
        int32_t type = 0;
        int32_t count = 0;
    };

    // The program most recently bound through Use; -1 when unknown.
    static uint32_t s_currentProgram;

    Shader() = default;
    Shader(const Shader&) = delete;
    Shader& operator=(const Shader&) = delete;

    // Compiles vertex, geometry (when its handle is open) and fragment stage, links
    // and caches the locations.
    void Build(const std::string& definitions, const std::string& label, const FileHandle& vertexFile,
               const FileHandle& fragmentFile, const FileHandle& geometryFile);
    void BuildCompute(const std::string& definitions, const std::string& label, const FileHandle& computeFile);

    // Compiles one stage; prints the listing and the log to standard output on an
    // error or warning. The GL shader name, or 0.
    uint32_t Compile(uint32_t stage, const std::string& definitions, const std::string& source);
    void Link(uint32_t program);
    void BindAttributes();
    void CacheStandardUniforms();

    UniformInfo GetUniform(const std::string& name) const;
    uint32_t GetProgramID() const { return m_program; }
    // True once Build or BuildCompute ran, whether or not the program linked.
    bool WasBuilt() const { return m_built; }
    // Iteration over the uniforms in name order; NextUniform returns null at the end.
    void FirstUniform();
    const UniformInfo* NextUniform(std::string& name);
    const std::vector<UniformInfo>& GetUniformTable() const { return m_uniforms; }

    void Use();

    // Attribute records (only the location is filled).
    UniformInfo a_pos, a_normal, a_color, a_tangent, a_binormal, a_alpha, a_uv, a_uv2, a_weight;
    // Standard uniforms.
    UniformInfo u_W, u_WV, u_P, u_WVP, u_VP, u_IWVP, u_eyePosition, u_time, u_color, u_rimlight, u_local2dTransform,
        u_textureTransform, u_texture, u_texture2, u_lightmap, u_cubemap, u_focus, u_uv0, u_uvt, u_rand, u_radius;

private:
    void BuildProgram(const std::string& label, const std::vector<uint32_t>& stages, bool withAttributes);

    uint32_t m_program = kNoProgram;
    bool m_built = false;
    std::vector<UniformInfo> m_uniforms;
    std::map<std::string, size_t> m_uniformIndex;
    std::map<std::string, size_t>::const_iterator m_cursor = m_uniformIndex.end();
};
} // namespace TQ
