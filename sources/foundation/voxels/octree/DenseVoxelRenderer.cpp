#include "foundation/voxels/octree/DenseVoxelRenderer.h"
#include "foundation/voxels/octree/ProgramUniforms.h"

#include "configsettings/ConfigManager.h"
#include "foundation/voxels/raster/Raster.h"
#include "tqframework/Texture.h"
#include "tqframework/camera/Camera.h"
#include "tqframework/logging/Logging.h"
#include "tqframework/tqfilesystem/FileSystem.h"
#include "tqframework/tqshader/Shader.h"
#include "tqframework/tqshader/ShaderCache.h"
#include "tqframework/tqtexture/TextureManager.h"

#include <epoxy/gl.h>
#include <glm/gtc/type_ptr.hpp>
#include <glm/common.hpp>
#include <glm/matrix.hpp>

#include <cmath>
#include <cstdlib>
#include <string>

using namespace ProgramUniforms;

DenseVoxelRenderer::DenseVoxelRenderer()
{
    m_clipPlanes[0] = glm::vec4(0.0f, 0.0f, -1.0f, 1000000.0f);
}

DenseVoxelRenderer::~DenseVoxelRenderer()
{
    if (m_initialised)
    {
        const GLuint buffers[6] = {m_gridVertexBuffer, m_gridIndexBuffer, m_plainGridVertexBuffer,
                                   m_plainQuadBuffer,  m_quadMesh,        m_quadIndexBuffer};
        glDeleteBuffers(6, buffers);
    }
}

float DenseVoxelRenderer::ReadDistortionCoefficient()
{
    // The grid divides by the coefficient: a zero, negative or non-finite setting
    // (zero is the shipped default) would collapse the picture, so it means none.
    const float k = ConfigManager::GetFloatVariable("voxelDistortionCoeff");
    return std::isfinite(k) && k > 0.0f ? k : 1.0f;
}

std::vector<DvrGridVertex> DenseVoxelRenderer::BuildGridVertices(int columns, int rows, float k)
{
    std::vector<DvrGridVertex> vertices;
    if (columns < 2 || rows < 2)
        return vertices;
    vertices.reserve(static_cast<size_t>(columns) * static_cast<size_t>(rows));
    const float s = 2.0f / float(columns - 1);
    const float t = 2.0f / float(rows - 1);
    for (int i = 0; i < rows; ++i)
        for (int j = 0; j < columns; ++j)
        {
            DvrGridVertex v{};
            v.u = float(j) * s - 1.0f;
            v.v = float(i) * t - 1.0f;
            const float r = std::sqrt(v.u * v.u + v.v * v.v);
            const float f = 1.0f / ((1.0f / k) * (1.0f - r) + r);
            v.x = v.u * f;
            v.y = v.v * f;
            if (j == 0)
                v.x = k != 1.0f ? v.x - s : -1.0f;
            if (j == columns - 1)
                v.x = k != 1.0f ? v.x + s : 1.0f;
            if (i == 0)
                v.y = k != 1.0f ? v.y - t : -1.0f;
            if (i == rows - 1)
                v.y = k != 1.0f ? v.y + t : 1.0f;
            vertices.push_back(v);
        }
    return vertices;
}

std::vector<uint16_t> DenseVoxelRenderer::BuildGridIndices(int columns, int rows)
{
    std::vector<uint16_t> indices;
    if (columns < 2 || rows < 2)
        return indices;
    indices.reserve(6 * size_t(columns - 1) * size_t(rows - 1));
    for (int r = 0; r < rows - 1; ++r)
        for (int c = 1; c < columns; ++c)
        {
            const int v = r * columns + c;
            for (int index : {v - 1, v, v + columns - 1, v, v + columns, v + columns - 1})
                indices.push_back(static_cast<uint16_t>(index));
        }
    return indices;
}

namespace
{
// One of the renderer's own compute programs from "shaders/<name>.cs"; a missing
// file is logged and leaves the program empty.
std::unique_ptr<TQ::Shader> BuildOwnedCompute(const std::string& name)
{
    const std::string path = "shaders/" + name + ".cs";
    const TQ::FileHandle file = TQ::FileSystem::OpenFile(path.c_str(), TQ::IFile::FILE_READ);
    auto program = std::make_unique<TQ::Shader>();
    if (file.Valid())
        program->BuildCompute("", name, file);
    else
        LogMessage(LogError, "Missing shader file: %s", path.c_str());
    return program;
}
} // namespace

void DenseVoxelRenderer::Init(int columns, int rows)
{
    ShaderCache& cache = ShaderCache::GetInstance();
    m_blitProgram = cache.GetProgram("DVR/voxelBlit.fs", "DVR/voxelBlit.vs", "");
    m_maskProgram = BuildOwnedCompute("Mask");
    m_countProgram = BuildOwnedCompute("Count");
    m_histogramProgram = BuildOwnedCompute("Histogram");
    m_colocalProgram = BuildOwnedCompute("Colocal");
    m_intenVsDisProgram = BuildOwnedCompute("IntenVsDis");
    m_dilateProgram = BuildOwnedCompute("Dilate");
    m_maskOctreeProgram = cache.GetComputeProgram("MaskOctree.cs");
    // The empty mask and the overlap mask start as 16-bit labels, all 0.
    const Raster empty = Raster::ConstructEmpty(Raster::R16, glm::ivec3(VoxelGrid::kPlaceholderSize));
    m_placeholderGrid.Upload(empty);
    m_overlapMaskGrid.Upload(empty);
    m_passBlendMode = 0;
    m_compositeBlendMode = 4;
    // 16-bit indices address the grid: at most 256 x 256 vertices.
    m_gridColumns = static_cast<int16_t>(std::clamp(columns, 2, 256));
    m_gridRows = static_cast<int16_t>(std::clamp(rows, 2, 256));
    m_distanceFade = ConfigManager::GetBoolVariable("distanceFade");
    m_noiseTexture = TextureManager::GetInstance().GetTexture("noise.pvr", false);
    m_fixedTargetSize = glm::ivec2(512, 512);
    if (m_volumeTarget.Init(m_fixedTargetSize.x, m_fixedTargetSize.y, false, true, true, false) != 0)
        LogMessage(LogError, "FAILED to init volume target");
    m_distortionEnabled = true;
    m_distortionCoefficient = ReadDistortionCoefficient();

    const std::vector<DvrGridVertex> distorted = BuildGridVertices(m_gridColumns, m_gridRows, m_distortionCoefficient);
    const std::vector<DvrGridVertex> plain = BuildGridVertices(m_gridColumns, m_gridRows, 1.0f);
    const std::vector<uint16_t> indices = BuildGridIndices(m_gridColumns, m_gridRows);
    m_gridIndexCount = static_cast<int>(indices.size());
    GLuint buffers[3] = {0, 0, 0};
    glGenBuffers(3, buffers);
    m_gridVertexBuffer = buffers[0];
    m_gridIndexBuffer = buffers[1];
    m_plainGridVertexBuffer = buffers[2];
    glBindBuffer(GL_ARRAY_BUFFER, m_gridVertexBuffer);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(distorted.size() * sizeof(DvrGridVertex)), distorted.data(),
                 GL_STATIC_DRAW);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m_gridIndexBuffer);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(indices.size() * sizeof(uint16_t)), indices.data(),
                 GL_STATIC_DRAW);
    glBindBuffer(GL_ARRAY_BUFFER, m_plainGridVertexBuffer);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(plain.size() * sizeof(DvrGridVertex)), plain.data(), GL_STATIC_DRAW);
    const DvrGridVertex corners[4] = {{-1.0f, -1.0f, -1.0f, -1.0f},
                                      {1.0f, -1.0f, 1.0f, -1.0f},
                                      {-1.0f, 1.0f, -1.0f, 1.0f},
                                      {1.0f, 1.0f, 1.0f, 1.0f}};
    glGenBuffers(1, &m_plainQuadBuffer);
    glBindBuffer(GL_ARRAY_BUFFER, m_plainQuadBuffer);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(sizeof(corners)), corners, GL_STATIC_DRAW);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);

    if (m_depthTarget.Init(m_fixedTargetSize.x, m_fixedTargetSize.y) != 0)
        LogMessage(LogError, "FAILED to init float point buffer");
    m_depthBlitProgram = cache.GetProgram("DVR/depthBlit.fs", "DVR/depthBlit.vs", "");
    BuildQuadMesh();
    m_depthBlitMSProgram = cache.GetProgram("DVR/depthBlitMS.fs", "DVR/depthBlit.vs", "");
    m_initialised = true;
}

void DenseVoxelRenderer::BuildQuadMesh()
{
    const float vertices[8] = {-1.0f, -1.0f, 1.0f, -1.0f, 1.0f, 1.0f, -1.0f, 1.0f};
    const uint16_t indices[6] = {0, 1, 2, 0, 2, 3};
    glGenBuffers(1, &m_quadMesh);
    glBindBuffer(GL_ARRAY_BUFFER, m_quadMesh);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(sizeof(vertices)), vertices, GL_STATIC_DRAW);
    glGenBuffers(1, &m_quadIndexBuffer);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m_quadIndexBuffer);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(sizeof(indices)), indices, GL_STATIC_DRAW);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
}

void DenseVoxelRenderer::UploadDistortedGrid()
{
    const std::vector<DvrGridVertex> distorted = BuildGridVertices(m_gridColumns, m_gridRows, m_distortionCoefficient);
    glBindBuffer(GL_ARRAY_BUFFER, m_gridVertexBuffer);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(distorted.size() * sizeof(DvrGridVertex)), distorted.data(),
                 GL_STATIC_DRAW);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
}

void DenseVoxelRenderer::SetDistortion(bool on)
{
    m_distortionEnabled = on;
    if (!on)
    {
        m_distortionCoefficient = 1.0f;
        return;
    }
    m_distortionCoefficient = ReadDistortionCoefficient();
    if (m_initialised)
        UploadDistortedGrid();
}

void DenseVoxelRenderer::SetTransforms(const glm::mat4& inverseWorld, const glm::mat4& world)
{
    m_inverseWorld = inverseWorld;
    m_world = world;
}

void DenseVoxelRenderer::SetClipPlane(int index, const glm::vec4& plane)
{
    if (index < 0 || index >= kMaxClipPlanes)
        return;
    m_clipPlanes[size_t(index)] = plane;
    if (index + 1 > m_clipPlaneCount)
        m_clipPlaneCount = index + 1;
    else if (plane == glm::vec4(0.0f))
        m_clipPlaneCount = std::max(m_clipPlaneCount - 1, 0);
}

void DenseVoxelRenderer::SetBrickSize(const glm::ivec3& size)
{
    m_brickSize = glm::ivec3((size.x + 3) & ~3, (size.y + 3) & ~3, (size.z + 3) & ~3);
}

void DenseVoxelRenderer::ApplyBlendMode(int mode)
{
    switch (mode)
    {
    case 0: glDisable(GL_BLEND); break;
    case 1:
        glEnable(GL_BLEND);
        glBlendEquation(GL_MAX);
        glBlendFunc(GL_ONE, GL_ONE);
        break;
    case 2:
        glEnable(GL_BLEND);
        glBlendEquation(GL_FUNC_ADD);
        glBlendFunc(GL_ONE, GL_ONE);
        break;
    case 3:
        glEnable(GL_BLEND);
        glBlendEquation(GL_FUNC_ADD);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        break;
    case 4:
        glEnable(GL_BLEND);
        glBlendEquation(GL_FUNC_ADD);
        glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        break;
    default: break;
    }
}

void DenseVoxelRenderer::DrawGrid(const TQ::Shader* program)
{
    const bool distorted = m_distortionEnabled && m_distortionCoefficient != 1.0f;
    glBindBuffer(GL_ARRAY_BUFFER, distorted ? m_gridVertexBuffer : m_plainQuadBuffer);
    if (distorted)
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m_gridIndexBuffer);
    const GLsizei stride = sizeof(DvrGridVertex);
    if (program->a_pos.location >= 0)
    {
        glEnableVertexAttribArray(program->a_pos.location);
        glVertexAttribPointer(program->a_pos.location, 2, GL_FLOAT, GL_FALSE, stride, nullptr);
        glVertexAttribDivisor(program->a_pos.location, 0);
    }
    if (program->a_uv.location >= 0)
    {
        glEnableVertexAttribArray(program->a_uv.location);
        glVertexAttribPointer(program->a_uv.location, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(8));
        glVertexAttribDivisor(program->a_uv.location, 0);
    }
    if (distorted)
        glDrawElements(GL_TRIANGLES, m_gridIndexCount, GL_UNSIGNED_SHORT, nullptr);
    else
        glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    if (program->a_pos.location >= 0)
        glDisableVertexAttribArray(program->a_pos.location);
    if (program->a_uv.location >= 0)
        glDisableVertexAttribArray(program->a_uv.location);
}

void DenseVoxelRenderer::SaveTargetState()
{
    GLint framebuffer = 0;
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &framebuffer);
    m_savedFramebuffer = static_cast<uint32_t>(framebuffer);
    glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &framebuffer);
    m_savedReadFramebuffer = static_cast<uint32_t>(framebuffer);
    glGetIntegerv(GL_VIEWPORT, m_savedViewport.data());
    GLboolean depthMask = GL_TRUE;
    glGetBooleanv(GL_DEPTH_WRITEMASK, &depthMask);
    m_savedDepthMask = depthMask == GL_TRUE;
    glGetIntegerv(GL_DEPTH_FUNC, &m_savedDepthFunc);
}

glm::ivec2 DenseVoxelRenderer::PassTargetSize(int requestedWidth, int requestedHeight) const
{
    glm::ivec2 size(m_savedViewport[2], m_savedViewport[3]);
    if (m_distortionEnabled && m_distortionCoefficient != 1.0f)
        size = m_fixedTargetSize;
    else if (requestedWidth != 0 || requestedHeight != 0)
        size = glm::ivec2(requestedWidth, requestedHeight);
    // A target without pixels cannot be completed.
    return glm::max(size, glm::ivec2(1));
}

void DenseVoxelRenderer::BeginVolumePass(const TQ::Camera& camera, bool multisampled, int requestedWidth,
                                         int requestedHeight)
{
    SaveTargetState();
    GLint program = 0;
    glGetIntegerv(GL_CURRENT_PROGRAM, &program);
    m_savedProgram = static_cast<uint32_t>(program);

    const glm::ivec2 size = PassTargetSize(requestedWidth, requestedHeight);
    m_depthTarget.Resize(size.x, size.y);
    m_volumeTarget.Resize(size.x, size.y);
    glDisable(GL_FRAMEBUFFER_SRGB);

    TQ::Shader* depthBlit = multisampled ? m_depthBlitMSProgram : m_depthBlitProgram;
    if (Usable(depthBlit))
    {
        glUseProgram(depthBlit->GetProgramID());
        TQ::Shader::s_currentProgram = depthBlit->GetProgramID();
        if (depthBlit->u_texture.location >= 0)
            glUniform1i(depthBlit->u_texture.location, 4);
        SetVec2(depthBlit, "u_size", glm::vec2(float(m_savedViewport[2]), float(m_savedViewport[3])));
        SetMat4(depthBlit, "u_IWV", glm::inverse(camera.GetView() * m_world));
        SetMat4(depthBlit, "u_IP", glm::inverse(camera.GetProjection()));
        m_depthTarget.Bind();
        glViewport(0, 0, size.x, size.y);
        glDisable(GL_BLEND);
        glClearColor(1.0f, 1.0f, 1.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
        DrawGrid(depthBlit);
        glUseProgram(m_savedProgram);
        TQ::Shader::s_currentProgram = TQ::Shader::kNoProgram;
    }

    m_volumeTarget.Bind();
    glViewport(0, 0, size.x, size.y);
    glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
    glClearDepth(0.0);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glClearDepth(1.0);
    glDepthMask(GL_FALSE);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    m_depthTarget.BindTexture(4);
    ApplyBlendMode(m_passBlendMode);
    if (!m_showMaskPreview)
        m_placeholderGrid.Bind(6);
    m_overlapMaskGrid.Bind(kOverlapMaskUnit);
}

void DenseVoxelRenderer::BeginSliceTarget(const TQ::Camera& /*camera*/, const glm::ivec2& requested)
{
    SaveTargetState();
    m_savedFramebufferSrgb = glIsEnabled(GL_FRAMEBUFFER_SRGB) == GL_TRUE;
    const glm::ivec2 size = PassTargetSize(requested.x, requested.y);
    m_volumeTarget.Resize(size.x, size.y);
    glDisable(GL_FRAMEBUFFER_SRGB);
    glDisable(GL_BLEND);
    m_volumeTarget.Bind();
    glViewport(0, 0, size.x, size.y);
    glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    glDepthMask(GL_FALSE);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    ApplyBlendMode(m_passBlendMode);
}

void DenseVoxelRenderer::EndSliceTarget()
{
    // Blending and face culling stay as the slice left them.
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, m_savedFramebuffer);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, m_savedReadFramebuffer);
    glViewport(m_savedViewport[0], m_savedViewport[1], m_savedViewport[2], m_savedViewport[3]);
    glDepthMask(m_savedDepthMask ? GL_TRUE : GL_FALSE);
    glDepthFunc(static_cast<GLenum>(m_savedDepthFunc));
    glEnable(GL_DEPTH_TEST);
    if (m_savedFramebufferSrgb)
        glEnable(GL_FRAMEBUFFER_SRGB);
}

void DenseVoxelRenderer::BindVolumeTarget()
{
    m_volumeTarget.BindColorTexture(3);
}

void DenseVoxelRenderer::SetRayCastUniforms(const TQ::Camera& camera, TQ::Shader* program,
                                            const glm::vec3& headPosition)
{
    if (!Usable(program) || !m_initialised)
        return;
    const glm::mat4 view = camera.GetView();
    const glm::mat4 projection = camera.GetProjection();
    SetMat4(program, "u_cameraTransform", m_inverseWorld * camera.GetTransform());
    SetMat4(program, "u_View", view);
    const char* units[] = {"u_voxels", "u_voxelsG", "u_noise",  "u_texture",
                           "u_depth",  "u_colormap", "u_mask", "u_overlapMask"};
    // The overlap mask has a unit of its own: unit 0 holds the brick.
    const int unitValues[] = {0, 1, 2, 3, 4, 5, 6, kOverlapMaskUnit};
    for (size_t i = 0; i < 8; ++i)
        SetInt(program, units[i], unitValues[i]);
    SetUint(program, "u_overlapMaskID", m_maskID);
    SetVec3(program, "u_map", m_nodeSize * 0.5f);
    SetFloat(program, "u_time", (std::sin(4.0f * m_time) + 1.0f) * 0.5f);
    SetMat4(program, "u_colorMatrix", m_colorMatrix);
    SetVec3(program, "u_plainColour", m_plainColour);
    SetMat4(program, "u_roiITransform", m_roiInverseTransform);
    SetMat4(program, "u_maskSampleTransform", m_maskSampleTransform);
    SetFloat(program, "u_maskBlank", ConfigManager::GetBoolVariable("showThresholdedMasks") ? 1e-11f : 0.0f);
    SetUint(program, "u_showMaskedVoxels", m_showMaskedVoxels ? 1 : 0);
    SetUint(program, "u_showUnmaskedVoxels", m_showUnmaskedVoxels ? 1 : 0);
    SetUint(program, "u_showMaskLayer", m_showMaskLayer ? 1 : 0);
    // Which mask textures can hold ids: outside the mask preview unit 6 holds the
    // all-zero placeholder (or nothing), and the overlap grid starts all zeros.
    SetUint(program, "u_sampleMasks", (m_showMaskPreview ? 1u : 0u) | (m_overlapMaskFilled ? 2u : 0u));
    SetInt(program, "u_distanceFade", ConfigManager::GetBoolVariable("distanceFade") ? 1 : 0);
    // Above any reachable opacity at full quality.
    SetFloat(program, "u_opaqueStop", m_fullQuality ? 2.0f : kOpaqueStop);
    SetInt(program, "u_planeSize", m_clipPlaneCount);
    SetVec4Array(program, "u_planeList[0]", m_clipPlanes.data(), kMaxClipPlanes);
    SetMat4(program, "u_IWVP", glm::inverse(projection * view * m_world));
    SetMat4(program, "u_W", m_world);
    SetMat4(program, "u_IW", m_inverseWorld);
    const float scale = (glm::length(glm::vec3(m_world[0])) + glm::length(glm::vec3(m_world[1])) +
                         glm::length(glm::vec3(m_world[2]))) /
                        3.0f;
    SetFloat(program, "u_scale", scale);
    SetVec3(program, "u_headPosition", glm::vec3(m_inverseWorld * glm::vec4(headPosition, 1.0f)));
    SetFloat(program, "u_headClippingRadius", ConfigManager::GetFloatVariable("headClippingRadius"));
    SetUint(program, "u_selectedMaskID", m_selectedMaskID);
    SetVec2(program, "u_noise_vec2", NextNoiseOffset());

    if (m_noiseTexture)
        m_noiseTexture->Bind(2);
    glMemoryBarrier(GL_TEXTURE_FETCH_BARRIER_BIT);
    // The brick reads the colour target it draws into: the barrier makes the
    // previous brick's writes visible to this pass's fetches.
    glTextureBarrier();
    const bool scissored = ScissorToBrick(projection * view * m_world);
    DrawGrid(program);
    if (scissored)
        glDisable(GL_SCISSOR_TEST);
}

bool DenseVoxelRenderer::ScissorToBrick(const glm::mat4& worldViewProjection) const
{
    // Only the brick's projected rectangle can change; with lens distortion the
    // target is not a plain projection, and a brick reaching behind the eye covers
    // an unbounded area.
    if (m_distortionEnabled && m_distortionCoefficient != 1.0f)
        return false;
    const glm::ivec2 size = m_volumeTarget.GetSize();
    glm::vec2 lo(1.0f);
    glm::vec2 hi(-1.0f);
    const glm::vec3 half = m_nodeSize * 0.5f;
    for (int i = 0; i < 8; ++i)
    {
        const glm::vec3 corner((i & 1) ? half.x : -half.x, (i & 2) ? half.y : -half.y, (i & 4) ? half.z : -half.z);
        const glm::vec4 clip = worldViewProjection * glm::vec4(corner, 1.0f);
        if (clip.w <= 1e-6f)
            return false;
        const glm::vec2 ndc = glm::vec2(clip) / clip.w;
        lo = glm::min(lo, ndc);
        hi = glm::max(hi, ndc);
    }
    lo = glm::clamp(lo, glm::vec2(-1.0f), glm::vec2(1.0f));
    hi = glm::clamp(hi, glm::vec2(-1.0f), glm::vec2(1.0f));
    const glm::ivec2 from = glm::ivec2(glm::floor((lo * 0.5f + 0.5f) * glm::vec2(size))) - 1;
    const glm::ivec2 to = glm::ivec2(glm::ceil((hi * 0.5f + 0.5f) * glm::vec2(size))) + 1;
    const glm::ivec2 start = glm::max(from, glm::ivec2(0));
    const glm::ivec2 extent = glm::max(glm::min(to, size) - start, glm::ivec2(0));
    glEnable(GL_SCISSOR_TEST);
    glScissor(start.x, start.y, extent.x, extent.y);
    return true;
}

void DenseVoxelRenderer::EndVolumePass()
{
    m_placeholderGrid.Unbind();
    m_overlapMaskGrid.Unbind();
    ApplyBlendMode(m_compositeBlendMode);
    glBindFramebuffer(GL_FRAMEBUFFER, m_savedFramebuffer);
    glViewport(m_savedViewport[0], m_savedViewport[1], m_savedViewport[2], m_savedViewport[3]);
    if (Usable(m_blitProgram))
    {
        m_blitProgram->Use();
        if (m_blitProgram->u_texture.location >= 0)
            glUniform1i(m_blitProgram->u_texture.location, 0);
        SetFloat(m_blitProgram, "u_distortion", m_distortionCoefficient);
        m_volumeTarget.BindColorTexture(0);
        DrawGrid(m_blitProgram);
    }
    glDepthMask(m_savedDepthMask ? GL_TRUE : GL_FALSE);
    glDepthFunc(static_cast<GLenum>(m_savedDepthFunc));
    glEnable(GL_DEPTH_TEST);
}
