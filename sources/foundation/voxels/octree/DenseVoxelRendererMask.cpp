#include "configsettings/ConfigManager.h"
#include "foundation/voxels/octree/DenseVoxelRenderer.h"
#include "foundation/voxels/octree/ProgramUniforms.h"
#include "foundation/voxels/raster/Raster.h"
#include "tqframework/logging/Logging.h"

#include <epoxy/gl.h>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/matrix.hpp>

#include <algorithm>
#include <cmath>

// The mask side of the renderer: the brush and probe of the region tools, the
// paint program's dispatch for one node, the region transform, the overlap mask
// and the dilation request.

namespace
{
// The probe counts every 16-bit id.
constexpr size_t kIdCount = 65536;
constexpr GLuint kProbeBinding = 5;
// A sphere's bounding cube, widened as the brush test has always been.
constexpr float kSphereReach = 1.4142135f;
} // namespace

void DenseVoxelRenderer::SetWholeVolume(bool on)
{
    m_wholeVolume = on;
    if (!on)
        m_clearMaskID = 0;
}

void DenseVoxelRenderer::SetPaintBrush(const glm::vec3& position, float radius, bool erase, int brushType)
{
    m_brushPosition = position;
    m_brushRadius = radius;
    m_erase = erase;
    m_maskModified = true;
    m_cubeRotation[3][3] = static_cast<float>(brushType);
}

void DenseVoxelRenderer::SetProbe(const glm::vec3& position, float radius, int type)
{
    m_probeArmed = true;
    m_merge = type == 1;
    m_delete = type == 2;
    if (type == 1)
        m_idPair.second = 0;
    m_brushPosition = position;
    m_brushRadius = radius;
}

void DenseVoxelRenderer::SetClearMaskID(uint16_t id)
{
    m_clearMaskID = id;
    m_maskModified = true;
}

void DenseVoxelRenderer::SetRoiTransform(const glm::vec3& min, const glm::vec3& max, bool identity)
{
    if (identity)
    {
        m_roiTransform = glm::mat4(1.0f);
        m_roiInverseTransform = glm::mat4(1.0f);
        return;
    }
    m_roiTransform = glm::scale(glm::translate(glm::mat4(1.0f), min), max - min);
    m_roiInverseTransform = glm::inverse(m_roiTransform);
}

float DenseVoxelRenderer::BrushReach() const
{
    const int type = static_cast<int>(std::lround(m_cubeRotation[3][3]));
    if (type != 1)
        return m_brushRadius * kSphereReach;
    // A turned cube reaches further than its half side along an axis: up to the
    // sum of its half axes' components. The rotation takes volume offsets into the
    // cube's frame, so its inverse holds those axes.
    const glm::mat3 axes = glm::inverse(glm::mat3(m_cubeRotation));
    float reach = kSphereReach;
    for (int i = 0; i < 3; ++i)
        reach = std::max(reach, std::abs(axes[0][i]) + std::abs(axes[1][i]) + std::abs(axes[2][i]));
    return std::isfinite(reach) ? m_brushRadius * reach : m_brushRadius * kSphereReach;
}

bool DenseVoxelRenderer::IsBoxOutsideBrush(const OctreeBox& box) const
{
    // A merge or delete has been found: nothing more is painted this frame.
    if (m_editDone)
        return true;
    if (m_wholeVolume)
        return false;
    const float h = BrushReach();
    for (int axis = 0; axis < 3; ++axis)
        if (box.max[axis] <= m_brushPosition[axis] - h || box.min[axis] >= m_brushPosition[axis] + h)
            return true;
    return false;
}

bool DenseVoxelRenderer::SetMaskPaintUniforms(int /*node*/, const OctreeBox& nodeBox, const OctreeBox& volumeBox,
                                              const OctreeBox& regionBox, bool eraseCurrent)
{
    using namespace ProgramUniforms;
    TQ::Shader* program = m_maskOctreeProgram;
    if (!Usable(program) || m_brickSize.x < kMaskGroupSize || m_brickSize.y < kMaskGroupSize ||
        m_brickSize.z < kMaskGroupSize)
        return false;
    GLuint counterBuffer = 0;
    if (m_probeArmed)
    {
        const std::vector<uint32_t> zeros(kIdCount, 0);
        glGenBuffers(1, &counterBuffer);
        glBindBuffer(GL_SHADER_STORAGE_BUFFER, counterBuffer);
        glBufferData(GL_SHADER_STORAGE_BUFFER, GLsizeiptr(zeros.size() * sizeof(uint32_t)), zeros.data(),
                     GL_DYNAMIC_READ);
        glBindBufferBase(GL_SHADER_STORAGE_BUFFER, kProbeBinding, counterBuffer);
    }
    if (TQ::Shader::s_currentProgram != program->GetProgramID())
        program->Use();
    SetInt(program, "u_overlap", 0);
    SetInt(program, "u_sampleMode", 0);
    const glm::vec3 size = glm::max(volumeBox.max - volumeBox.min, glm::vec3(1e-30f));
    SetVec3(program, "u_bbMin", (nodeBox.min - volumeBox.min) / size);
    SetVec3(program, "u_bbMax", (nodeBox.max - volumeBox.min) / size);
    SetVec3(program, "u_roibbMin", (glm::floor(regionBox.min) - volumeBox.min) / size);
    SetVec3(program, "u_roibbMax", (regionBox.max - volumeBox.min) / size);
    if (m_clearMaskID != 0)
    {
        SetInt(program, "u_clear", 1);
        SetUint(program, "u_maskID", m_clearMaskID);
    }
    else
    {
        SetVec3(program, "u_position", m_brushPosition);
        // The brush is placed in volume space; the program works in the unit
        // coordinates of the volume box and needs its corner to go back.
        SetVec3(program, "u_volumeMin", volumeBox.min);
        SetVec3(program, "u_scale", 1.0f / glm::max(m_objectDimensions, glm::vec3(1e-30f)));
        SetFloat(program, "u_radius", m_brushRadius);
        SetInt(program, "u_erase", m_erase ? 1 : 0);
        SetInt(program, "u_editCurrent", eraseCurrent ? 1 : 0);
        SetInt(program, "u_clear", 0);
        SetInt(program, "u_voxels", 0);
        SetUint(program, "u_maskID", m_maskID);
        SetMat4(program, "u_roiTransform", m_roiTransform);
        SetMat4(program, "u_iCubeRotation", m_cubeRotation);
        SetFloat(program, "u_flatStrokeScale", m_flatStroke ? m_voxelSize.z : 0.0f);
        SetInt(program, "u_considerPlanes", ConfigManager::GetBoolVariable("cutplaneMaskInteraction") ? 1 : 0);
        SetInt(program, "u_planeSize", m_clipPlaneCount);
        SetVec4Array(program, "u_planeList[0]", m_clipPlanes.data(), kMaxClipPlanes);
    }
    SetInt(program, "u_probe", m_probeArmed ? 1 : 0);
    if (m_wholeVolume)
        SetUvec2(program, "u_idPair", m_idPair.first, m_idPair.second);
    else
        SetUvec2(program, "u_idPair", 0, 0);
    glDispatchCompute(GLuint(m_brickSize.x / kMaskGroupSize), GLuint(m_brickSize.y / kMaskGroupSize),
                      GLuint(m_brickSize.z / kMaskGroupSize));
    glMemoryBarrier(GL_SHADER_IMAGE_ACCESS_BARRIER_BIT | GL_TEXTURE_FETCH_BARRIER_BIT |
                    GL_TEXTURE_UPDATE_BARRIER_BIT | GL_BUFFER_UPDATE_BARRIER_BIT);
    if (!m_probeArmed)
        return false;

    std::vector<uint32_t> counts(kIdCount, 0);
    glGetNamedBufferSubData(counterBuffer, 0, GLsizeiptr(counts.size() * sizeof(uint32_t)), counts.data());
    glBindBufferBase(GL_SHADER_STORAGE_BUFFER, kProbeBinding, 0);
    glBindBuffer(GL_SHADER_STORAGE_BUFFER, 0);
    glDeleteBuffers(1, &counterBuffer);
    // The brush cube of the node test is wider than the brush: a node it meets may
    // hold no voxel under the brush at all, and would answer for its neighbours.
    // The probe waits for a node that has some.
    uint64_t covered = 0;
    for (uint32_t n : counts)
        covered += n;
    if (covered == 0)
        return false;
    FinishProbe(counts);
    return true;
}

void DenseVoxelRenderer::FinishProbe(const std::vector<uint32_t>& counts)
{
    // The most frequent id under the brush, the lowest on ties; 0 for none.
    uint16_t found = 0;
    uint32_t best = 0;
    for (size_t id = 1; id < counts.size() && id < kIdCount; ++id)
        if (counts[id] > best)
        {
            best = counts[id];
            found = static_cast<uint16_t>(id);
        }
    if (m_merge)
    {
        if (m_idPair.first == 0 || m_idPair.second != 0)
            m_merge = false;
        else
        {
            m_idPair.second = found;
            if (found == 0 || found == m_idPair.first)
                m_merge = false;
            else
            {
                if (m_maskProofLogger)
                    m_maskProofLogger->LogMerge(found, m_idPair.first);
                m_editDone = true;
            }
        }
    }
    else if (m_delete)
    {
        m_delete = false;
        if (found != 0)
        {
            if (m_maskProofLogger)
                m_maskProofLogger->LogDelete(found);
            m_maskModified = true;
            m_clearMaskID = found;
            m_editDone = true;
        }
    }
    else
        m_idPair.first = found;
    m_probeArmed = false;
}

void DenseVoxelRenderer::ResetOverlapMask(bool keepRaster)
{
    if (!keepRaster || !m_overlapMaskRaster)
        m_overlapMaskRaster = std::make_shared<Raster>(Raster::ConstructEmpty(Raster::R16, m_brickSize));
    const Raster& raster = *m_overlapMaskRaster;
    // Whatever the other subsystems left in the shared raster must still be one
    // block of 16-bit ids; anything else would be read as ids.
    if (!raster.Valid() || raster.GetDataType() != Raster::R16)
    {
        LogMessage(LogError, "The overlap mask is not a raster of 16-bit mask ids; it is not shown.");
        return;
    }
    m_overlapMaskGrid.Upload(raster);
    m_overlapMaskFilled = keepRaster;
    m_overlapMaskGrid.Bind(6);
    glTexParameteri(GL_TEXTURE_3D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_3D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    m_overlapMaskGrid.Unbind();
}

void DenseVoxelRenderer::RequestMaskDilation(int channel, const glm::vec2& thresholds)
{
    m_dilationRequest = 1;
    m_dilationThresholds = thresholds;
    m_dilationChannel = channel;
}

void DenseVoxelRenderer::PushMaskStroke(std::shared_ptr<const StateSync::MaskStroke> stroke)
{
    if (stroke)
        m_maskStrokes.push_back(std::move(stroke));
}
