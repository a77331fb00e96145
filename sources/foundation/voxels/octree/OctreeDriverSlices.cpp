#include "foundation/voxels/octree/DenseVoxelRenderer.h"
#include "foundation/voxels/octree/OctreeDriver.h"
#include "foundation/voxels/renderschemes/RenderSchemes.h"
#include "tqframework/logging/Logging.h"
#include "tqframework/tqshader/Shader.h"

#include <epoxy/gl.h>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>
#include <glm/matrix.hpp>

#include <algorithm>
#include <cmath>
#include <set>

namespace
{
// The slice render's place in the render list.
constexpr int kSliceRenderIndex = 3;

// Uniforms go to the program by name, whichever program is current; a name the
// program does not use is skipped.
int UniformAt(const TQ::Shader& program, const char* name)
{
    return program.GetUniform(name).location;
}

void SetProgramUniform(const TQ::Shader& program, const char* name, int v)
{
    if (const int at = UniformAt(program, name); at >= 0)
        glProgramUniform1i(program.GetProgramID(), at, v);
}

void SetProgramUniform(const TQ::Shader& program, const char* name, float v)
{
    if (const int at = UniformAt(program, name); at >= 0)
        glProgramUniform1f(program.GetProgramID(), at, v);
}

void SetProgramUniform(const TQ::Shader& program, const char* name, const glm::vec2& v)
{
    if (const int at = UniformAt(program, name); at >= 0)
        glProgramUniform2fv(program.GetProgramID(), at, 1, glm::value_ptr(v));
}

void SetProgramUniform(const TQ::Shader& program, const char* name, const glm::vec3& v)
{
    if (const int at = UniformAt(program, name); at >= 0)
        glProgramUniform3fv(program.GetProgramID(), at, 1, glm::value_ptr(v));
}

void SetProgramUniform(const TQ::Shader& program, const char* name, const glm::vec4& v)
{
    if (const int at = UniformAt(program, name); at >= 0)
        glProgramUniform4fv(program.GetProgramID(), at, 1, glm::value_ptr(v));
}

// A parameter the current render lacks takes the value that leaves the data as
// it is: no gain, no contrast, threshold and window over the whole range.
float FloatOr(RenderSchemes::Render& render, const char* name, float neutral)
{
    const auto* p = render.FindFloatParameter(name);
    return p != nullptr ? p->GetValue() : neutral;
}

glm::vec2 Vec2Or(RenderSchemes::Render& render, const char* name, const glm::vec2& neutral)
{
    const auto* p = render.FindVec2Parameter(name);
    return p != nullptr ? p->GetValue() : neutral;
}

glm::vec3 Vec3Or(RenderSchemes::Render& render, const char* name, const glm::vec3& neutral)
{
    const auto* p = render.FindVec3Parameter(name);
    return p != nullptr ? p->GetValue() : neutral;
}

glm::vec4 Vec4Or(RenderSchemes::Render& render, const char* name, const glm::vec4& neutral)
{
    const auto* p = render.FindVec4Parameter(name);
    return p != nullptr ? p->GetValue() : neutral;
}

// One patch: the three corners that the data slice renderer shows (near left,
// near right, far left, in the room) and the view that maps the square and a slab
// of 1 % of its side either way onto the unit cube.
struct Patch
{
    glm::vec3 corners[3];
    glm::mat4 view;
};

Patch MakePatch(const glm::mat4& orientation, const glm::vec3& c, float a, const glm::mat4& model)
{
    const glm::vec3 u(orientation[0]);
    const glm::vec3 w(orientation[1]);
    const glm::vec3 v(orientation[2]);
    const auto place = [&model](const glm::vec3& p) { return glm::vec3(model * glm::vec4(p, 1.0f)); };
    const float h = a * 0.5f;
    Patch patch;
    patch.corners[0] = place(c + h * (v - u));
    patch.corners[1] = place(c + h * (u + v));
    patch.corners[2] = place(c - h * (u + v));
    const glm::vec3 origin = place(c);
    const glm::mat4 frame(glm::vec4(place(c + h * u) - origin, 0.0f), glm::vec4(place(c - h * v) - origin, 0.0f),
                          glm::vec4(place(c + a * 0.01f * w) - origin, 0.0f), glm::vec4(origin, 1.0f));
    patch.view = glm::inverse(frame);
    return patch;
}
} // namespace

DenseVoxelRenderer* OctreeDriver::GetDrawingDvr() const
{
    DenseVoxelRenderer* dvr = GetDvr();
    return dvr != nullptr && dvr->IsInitialised() ? dvr : nullptr;
}

void OctreeDriver::CreatePatchTargets()
{
    // Only a driver that draws has a GL context to make them in.
    if (GetDrawingDvr() == nullptr)
        return;
    GLint drawFramebuffer = 0;
    GLint readFramebuffer = 0;
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &drawFramebuffer);
    glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &readFramebuffer);
    for (FBO& target : m_patchTargets)
        if (target.Init(kSliceSize, kSliceSize, false, true, true, false) != 0)
            LogMessage(LogError, "The orthogonal patch targets could not be made");
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, GLuint(drawFramebuffer));
    glBindFramebuffer(GL_READ_FRAMEBUFFER, GLuint(readFramebuffer));
}

void OctreeDriver::SetSliceUniforms(bool applyBrightness)
{
    RenderSchemes::Render& current = m_renderSchemes->GetCurrentRender();
    RenderSchemes::Render& slice = m_renderSchemes->GetRender(kSliceRenderIndex);
    const bool rgb = current.IsOptionEnabled("COLORRGB");
    slice.EnableOption("COLORRGB", rgb, true);
    TQ::Shader* program = slice.GetShader();
    if (program == nullptr)
        return;
    program->Use();
    if (rgb)
    {
        const glm::vec4 intensity(Vec3Or(current, "Brightness", glm::vec3(1.0f)),
                                  FloatOr(current, "Brightness  Ch. 4", 1.0f));
        SetProgramUniform(*program, "u_intensity_rgba", applyBrightness ? intensity : glm::vec4(1.0f));
        SetProgramUniform(*program, "u_channelContrasts", Vec4Or(current, "Contrast", glm::vec4(1.0f)));
        SetProgramUniform(*program, "u_channelThresholdsLow", Vec4Or(current, "RGBA Threshold Low", glm::vec4(0.0f)));
        SetProgramUniform(*program, "u_channelThresholdsHigh", Vec4Or(current, "RGBA Threshold High", glm::vec4(1.0f)));
        SetProgramUniform(*program, "u_channelWindowsLow", Vec4Or(current, "RGBA Window Low", glm::vec4(0.0f)));
        SetProgramUniform(*program, "u_channelWindowsHigh", Vec4Or(current, "RGBA Window High", glm::vec4(1.0f)));
    }
    else
        SetProgramUniform(*program, "u_useZMap", current.IsOptionEnabled("ZMAP") ? 1 : 0);
    SetProgramUniform(*program, "u_contrast", FloatOr(current, "Contrast", 1.0f));
    SetProgramUniform(*program, "u_intensity", applyBrightness ? FloatOr(current, "Brightness", 1.0f) : 1.0f);
    SetProgramUniform(*program, "u_select", Vec2Or(current, "Window", glm::vec2(0.0f, 1.0f)));
    SetProgramUniform(*program, "u_threshold", Vec2Or(current, "Threshold", glm::vec2(0.0f, 1.0f)));
}

FBO* OctreeDriver::RenderSlice(const glm::mat4& view, const glm::mat4& projection, bool applyBrightness)
{
    DenseVoxelRenderer* dvr = GetDrawingDvr();
    if (dvr == nullptr || m_transformation == nullptr || m_renderSchemes == nullptr || m_nodeCount == 0)
        return nullptr;
    if (m_renderSchemes->GetRenderCount() <= kSliceRenderIndex)
    {
        if (!m_reportedNoSliceRender)
            LogMessage(LogWarning, "No slice is drawn: the render list has %d renders and no slice render",
                       m_renderSchemes->GetRenderCount());
        m_reportedNoSliceRender = true;
        return nullptr;
    }

    dvr->SetPassBlendMode(0);
    TQ::Camera camera;
    camera.SetMatrices(view, projection);
    const bool distortion = dvr->GetDistortionEnabled();
    // The slice is always the plain square picture.
    dvr->SetDistortion(false);
    SetSliceUniforms(applyBrightness);
    TQ::Shader* program = m_renderSchemes->GetRender(kSliceRenderIndex).GetShader();

    dvr->BeginSliceTarget(camera, glm::ivec2(kSliceSize, kSliceSize));
    const OctreeBox volume = m_transformation->GetBoundingBox();
    const glm::vec3 head =
        m_useFakeHead ? m_fakeHeadPosition : (m_core != nullptr ? m_core->GetHeadPosition() : glm::vec3(0.0f));
    m_eyeInVolume = glm::vec3(m_transformation->GetCorrectedInverseTransform() * glm::vec4(head, 1.0f));
    m_drawList.clear();
    // A forced picture's slice waits for its bricks and draws each once.
    if (m_forceHighRes && program != nullptr)
        DrawForcedHighRes(camera, program);
    else if (m_resolutionMode != 0)
    {
        std::set<uint64_t> ids;
        CollectLevelNodes(0, volume, ids);
    }
    else
        CollectDrawNodes(0, volume);
    if (program != nullptr && !m_forceHighRes)
    {
        const glm::vec3 size = glm::max(volume.max - volume.min, glm::vec3(1e-30f));
        for (const DrawListEntry& entry : m_drawList)
        {
            SetProgramUniform(*program, "u_bbMin", (entry.boxMin - volume.min) / size);
            SetProgramUniform(*program, "u_bbMax", (entry.boxMax - volume.min) / size);
            DrawNode(camera, entry.node, entry, program);
        }
    }
    dvr->EndSliceTarget();
    glActiveTexture(GL_TEXTURE4);
    glBindTexture(GL_TEXTURE_2D, 0);
    glActiveTexture(GL_TEXTURE0);
    dvr->SetDistortion(distortion);
    return &dvr->GetVolumeTarget();
}

void OctreeDriver::EnableOrthogonalPatches(bool on)
{
    m_orthogonalPatches = on;
    m_patchSize = 0.0f;
}

void OctreeDriver::SetOrthogonalPatches(const glm::vec3& centre, const glm::mat4& rotation, float size)
{
    m_patchCentre = centre;
    m_patchRotation = rotation;
    m_patchSize = size;
}

bool OctreeDriver::IsSliceRenderCurrent() const
{
    return m_renderSchemes != nullptr && m_renderSchemes->GetRenderCount() > kSliceRenderIndex &&
           m_renderSchemes->GetCurrentRenderID() == kSliceRenderIndex;
}

void OctreeDriver::RenderOrthogonalPatches(bool commitSlices)
{
    if (!ShowsSlices() || GetDrawingDvr() == nullptr || m_transformation == nullptr || m_nodeCount == 0 ||
        m_patchTargets[0].GetID() == FBO::kNoFramebuffer)
        return;
    glm::vec3 centre = m_patchCentre;
    glm::mat4 rotation = m_patchRotation;
    float side = m_patchSize;
    if (!m_orthogonalPatches)
    {
        const OctreeBox volume = m_transformation->GetBoundingBox();
        const glm::vec3 extent = volume.max - volume.min;
        centre = (volume.min + volume.max) * 0.5f;
        rotation = glm::mat4(1.0f);
        side = std::max({extent.x, extent.y, extent.z});
    }
    // A patch without a size (switched on, not yet placed) spans nothing: its
    // frame would be singular.
    if (!(side > 0.0f) || !std::isfinite(side))
        return;

    // O0 keeps the axes; O1 turns x onto y about z; O2 turns y onto z about x.
    const glm::mat4 orientations[3] = {
        glm::mat4(1.0f),
        glm::rotate(glm::mat4(1.0f), glm::radians(90.0f), glm::vec3(0.0f, 0.0f, 1.0f)),
        glm::rotate(glm::mat4(1.0f), glm::radians(90.0f), glm::vec3(1.0f, 0.0f, 0.0f)),
    };
    // The three planes are one forced picture.
    if (m_forceHighRes)
        BeginHighResPicture();
    m_patchesForced = m_forceHighRes;
    GLint drawFramebuffer = 0;
    GLint readFramebuffer = 0;
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &drawFramebuffer);
    glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &readFramebuffer);
    const glm::mat4 model = m_transformation->GetCorrectedTransform();
    IDataSliceRenderer* slices = m_core != nullptr ? m_core->GetDataSliceRenderer() : nullptr;
    for (size_t i = 0; i < m_patchTargets.size(); ++i)
    {
        const Patch patch = MakePatch(rotation * orientations[i], centre, side, model);
        FBO* picture = RenderSlice(patch.view, glm::mat4(1.0f), false);
        if (picture == nullptr)
            break;
        picture->BindRead();
        m_patchTargets[i].BindDraw();
        glBlitFramebuffer(0, 0, kSliceSize, kSliceSize, 0, 0, kSliceSize, kSliceSize, GL_COLOR_BUFFER_BIT,
                          GL_NEAREST);
        if (slices == nullptr || !commitSlices)
            continue;
        for (const glm::vec3& corner : patch.corners)
            slices->AddSlice(corner, 0.0f, glm::ivec4(0));
        slices->SetSource(m_patchTargets[i].GetTexture());
        slices->CommitSlices();
    }
    glBindFramebuffer(GL_FRAMEBUFFER, GLuint(drawFramebuffer));
    glBindFramebuffer(GL_READ_FRAMEBUFFER, GLuint(readFramebuffer));
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, GLuint(drawFramebuffer));
}
