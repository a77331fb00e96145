#include "foundation/countingpointmanager/CountingPointManager.h"

#include "foundation/countingpointmanager/CountingHost.h"
#include "tqframework/logging/Logging.h"
#include "tqframework/tqshader/Shader.h"
#include "tqframework/tqshader/ShaderCache.h"

#include <epoxy/gl.h>
#include <glm/gtc/type_ptr.hpp>
#include <glm/mat4x4.hpp>
#include <glm/matrix.hpp>

// The points inside the region box burnt into the renderer's overlap mask: one
// invocation of "Inject.cs" per point marks the cell of the block grid it lies in.

namespace
{
constexpr int kGridWidth = 512;
constexpr int kGroupSize = 4;
constexpr GLuint kMaskImageUnit = 2;
constexpr GLuint kPointBinding = 3;

void SetUniform(const TQ::Shader& program, const char* name, int value)
{
    const int at = program.GetUniform(name).location;
    if (at >= 0)
        glUniform1i(at, value);
}
} // namespace

glm::ivec3 CountingPointManager::MaskInvocationGrid(int n)
{
    glm::ivec3 grid(kGridWidth);
    int remaining = n;
    for (int axis = 0; axis < 3; ++axis)
    {
        if (remaining <= kGridWidth)
        {
            grid[axis] = remaining;
            for (int later = axis + 1; later < 3; ++later)
                grid[later] = 1;
            return grid;
        }
        if (axis < 2)
            remaining = (remaining + kGridWidth - 1) / kGridWidth;
    }
    return grid;
}

void CountingPointManager::CreateMaskRasterWithPoints(IOverlapMask& mask)
{
    const ICountRegionBox* region = m_host ? m_host->GetRegionBox() : nullptr;
    mask.ResetOverlapMask(false);
    if (!region)
    {
        LogMessage(2, "The counting points cannot be marked: the project has no region box");
        return;
    }
    const glm::vec3 m = region->GetMin();
    const glm::vec3 M = region->GetMax();
    std::vector<float> packed;
    {
        std::lock_guard<std::mutex> lock(m_pointsMutex);
        for (const ColorPoint& point : m_points)
        {
            const glm::vec3 p = point.position;
            if (m.x < p.x && p.x < M.x && m.y < p.y && p.y < M.y && m.z < p.z && p.z < M.z)
                packed.insert(packed.end(), {p.x, p.y, p.z});
        }
    }
    const int n = static_cast<int>(packed.size() / 3);
    // Nothing to mark: the cleared mask is the whole result.
    if (n == 0)
        return;

    const glm::vec3 cells(mask.GetBlockSize());
    glm::mat4 grid(0.0f);
    grid[0][0] = (M.x - m.x) / cells.x;
    grid[1][1] = (M.y - m.y) / cells.y;
    grid[2][2] = (M.z - m.z) / cells.z;
    grid[3] = glm::vec4(m, 1.0f);
    const glm::mat4 toCell = glm::inverse(grid);

    TQ::Shader* program = ShaderCache::GetInstance().GetComputeProgram("Inject.cs");
    if (!program || program->GetProgramID() == 0 || program->GetProgramID() == TQ::Shader::kNoProgram)
    {
        LogMessage(2, "The counting points cannot be marked: \"Inject.cs\" is not usable");
        return;
    }
    if (TQ::Shader::s_currentProgram != program->GetProgramID())
        program->Use();
    glBindImageTexture(kMaskImageUnit, mask.GetOverlapMaskGrid(), 0, GL_TRUE, 0, GL_WRITE_ONLY, GL_R16);
    GLuint buffer = 0;
    glGenBuffers(1, &buffer);
    glBindBuffer(GL_SHADER_STORAGE_BUFFER, buffer);
    glBufferData(GL_SHADER_STORAGE_BUFFER, GLsizeiptr(packed.size() * sizeof(float)), packed.data(), GL_DYNAMIC_READ);
    glBindBufferBase(GL_SHADER_STORAGE_BUFFER, kPointBinding, buffer);
    SetUniform(*program, "u_pointCount", n);
    if (const int at = program->GetUniform("u_iTransform").location; at >= 0)
        glUniformMatrix4fv(at, 1, GL_FALSE, glm::value_ptr(toCell));
    if (const int at = program->GetUniform("u_maskID").location; at >= 0)
        glUniform1ui(at, mask.GetMaskID());

    const glm::ivec3 groups = MaskWorkGroups(MaskInvocationGrid(n));
    glDispatchCompute(GLuint(groups.x), GLuint(groups.y), GLuint(groups.z));
    glMemoryBarrier(GL_SHADER_IMAGE_ACCESS_BARRIER_BIT | GL_TEXTURE_UPDATE_BARRIER_BIT);
    glBindBufferBase(GL_SHADER_STORAGE_BUFFER, kPointBinding, 0);
    glBindBuffer(GL_SHADER_STORAGE_BUFFER, 0);
    glDeleteBuffers(1, &buffer);
    glBindImageTexture(kMaskImageUnit, 0, 0, GL_TRUE, 0, GL_WRITE_ONLY, GL_R16);
    mask.SetMaskModified(true);
}

glm::ivec3 CountingPointManager::MaskWorkGroups(glm::ivec3 grid)
{
    return (grid + glm::ivec3(kGroupSize - 1)) / kGroupSize;
}
