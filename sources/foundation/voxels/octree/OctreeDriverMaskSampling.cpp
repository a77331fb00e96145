#include "foundation/voxels/octree/DenseVoxelRenderer.h"
#include "foundation/voxels/octree/OctreeDriver.h"
#include "tqframework/logging/Logging.h"
#include "tqframework/tqshader/Shader.h"
#include "tqframework/tqshader/ShaderCache.h"

#include <epoxy/gl.h>
#include <glm/gtc/type_ptr.hpp>

#include <algorithm>
#include <map>

// Keeping the mask pyramid consistent on the GPU: stale blocks are rebuilt from
// their nearest up-to-date ancestor, edited blocks are folded into their parents
// level by level up to the root.

namespace
{
bool ProgramBuilt(const TQ::Shader* program)
{
    return program != nullptr && program->GetProgramID() != TQ::Shader::kNoProgram && program->GetProgramID() != 0;
}

void BindImage(GLuint unit, const VoxelGrid& grid)
{
    glBindImageTexture(unit, grid.GetTextureID(), 0, GL_TRUE, 0, GL_READ_WRITE, GL_R16UI);
}

void Dispatch(const glm::ivec3& size)
{
    constexpr int group = DenseVoxelRenderer::kMaskGroupSize;
    glDispatchCompute(GLuint(size.x / group), GLuint(size.y / group), GLuint(size.z / group));
    // Later passes read the result as images and as textures, and the host reads it back.
    glMemoryBarrier(GL_SHADER_IMAGE_ACCESS_BARRIER_BIT | GL_TEXTURE_FETCH_BARRIER_BIT | GL_TEXTURE_UPDATE_BARRIER_BIT);
}

int Depth(int node, int k)
{
    int depth = 0;
    for (; node > 0; node = (node - 1) / k)
        ++depth;
    return depth;
}
} // namespace

void OctreeDriver::UpSampleMaskBlocks(const std::vector<int>& ids)
{
    if (!HasMaskGrids())
        return;
    // Each target's path lists the child numbers from its source down to it.
    std::map<int, std::vector<int>> targetsOfSource;
    std::map<int, std::vector<int>> paths;
    for (int t : ids)
    {
        if (t <= 0 || t >= m_nodeCount || paths.count(t) != 0)
            continue;
        std::vector<int> path;
        for (int v = t;;)
        {
            const int p = (v - 1) / m_treeK;
            path.insert(path.begin(), (v - 1) % m_treeK);
            if (targetsOfSource.count(p) != 0 || MaskOctreeFile::IsUpToDateRecord(GetMaskReference(p)))
            {
                targetsOfSource[p].push_back(t);
                paths[t] = std::move(path);
                break;
            }
            if (p == 0)
                break; // nothing up to date above it
            v = p;
        }
    }
    if (targetsOfSource.empty())
        return;

    TQ::Shader* program = ShaderCache::GetInstance().GetComputeProgram("Upsample.cs");
    if (!ProgramBuilt(program))
    {
        LogMessage(LogError, "Mask blocks cannot be up-sampled: the program \"Upsample.cs\" is not available.");
        return;
    }
    program->Use();
    const int bbMin = program->GetUniform("u_bbMin").location;
    const int bbMax = program->GetUniform("u_bbMax").location;
    for (const auto& [source, targets] : targetsOfSource)
    {
        if (!m_maskGrids[size_t(source)].IsLoaded())
            LoadMaskBlocks({source});
        if (!m_maskGrids[size_t(source)].IsLoaded())
        {
            LogMessage(LogWarning, "Mask block %d cannot be read; the blocks below it stay stale.", source);
            continue;
        }
        BindImage(0, m_maskGrids[size_t(source)]);
        for (int t : targets)
        {
            // The target is written whole: an empty one only needs its storage.
            if (!m_maskGrids[size_t(t)].IsLoaded())
                StoreMaskGrid(t, Raster::ConstructEmpty(Raster::R16, m_maskBlockSize));
            OctreeBox box{glm::vec3(0.0f), glm::vec3(1.0f)};
            for (int child : paths[t])
                box = OctreeTree::ChildBox(m_treeK, box, child);
            BindImage(1, m_maskGrids[size_t(t)]);
            if (bbMin >= 0)
                glUniform3fv(bbMin, 1, glm::value_ptr(box.min));
            if (bbMax >= 0)
                glUniform3fv(bbMax, 1, glm::value_ptr(box.max));
            Dispatch(m_maskGrids[size_t(t)].GetSize());
            m_maskFile.SetStale(t, false);
            m_maskBlocksToSave.insert(t);
        }
    }
    glBindImageTexture(0, 0, 0, GL_TRUE, 0, GL_READ_WRITE, GL_R16UI);
    glBindImageTexture(1, 0, 0, GL_TRUE, 0, GL_READ_WRITE, GL_R16UI);
}

void OctreeDriver::DownSampleMaskBlocks(const std::unordered_set<int>& ids)
{
    if (!HasMaskGrids() || ids.empty() || ids.count(0) != 0)
        return;
    TQ::Shader* program = ShaderCache::GetInstance().GetComputeProgram("MaskOctree.cs");
    if (!ProgramBuilt(program))
    {
        LogMessage(LogError, "Mask blocks cannot be down-sampled: the program \"MaskOctree.cs\" is not available.");
        return;
    }
    std::unordered_set<int> pending;
    for (int id : ids)
        if (id > 0 && id < m_nodeCount)
            pending.insert(id);

    // The deepest edits first: each pass folds one level into the level above,
    // together with the edits already there.
    while (!pending.empty())
    {
        int deepest = 0;
        for (int id : pending)
            deepest = std::max(deepest, Depth(id, m_treeK));
        std::set<int> parents;
        std::unordered_set<int> rest;
        for (int id : pending)
        {
            if (Depth(id, m_treeK) == deepest)
                parents.insert((id - 1) / m_treeK);
            else
                rest.insert(id);
        }

        program->Use();
        for (int q : parents)
        {
            const uint64_t entry = GetMaskReference(q);
            if (entry < 2)
            {
                StoreMaskGrid(q, Raster::ConstructEmpty(Raster::R16, m_maskBlockSize));
                AppendMaskBlock(q);
            }
            else if ((entry & 1) != 0)
                m_maskFile.SetStale(q, false);
            if (!m_maskGrids[size_t(q)].IsLoaded())
                LoadMaskBlocks({q});
            if (!m_maskGrids[size_t(q)].IsLoaded())
            {
                LogMessage(LogWarning, "Mask block %d cannot be read; the edits below it are not folded into it.", q);
                continue;
            }
            BindImage(0, m_maskGrids[size_t(q)]);
            unsigned bits = 0;
            for (int j = 0; j < m_treeK; ++j)
            {
                const int c = m_treeK * q + j + 1;
                if (pending.count(c) == 0)
                    continue;
                MaskGrid(c).Bind(j);
                if (m_maskGrids[size_t(c)].IsLoaded())
                    bits |= 1u << j;
            }
            const auto setInt = [program](const std::string& name, int value) {
                const int at = program->GetUniform(name).location;
                if (at >= 0)
                    glUniform1i(at, value);
            };
            setInt("u_sampleMode", 1);
            const int bitMask = program->GetUniform("u_bitMask").location;
            if (bitMask >= 0)
                glUniform1ui(bitMask, bits);
            setInt("u_treeK", m_treeK);
            for (int j = 0; j < 8; ++j)
                setInt("u_mask" + std::to_string(j), j);
            Dispatch(m_maskGrids[size_t(q)].GetSize());
            for (int j = m_treeK - 1; j >= 0; --j)
            {
                glActiveTexture(GLenum(GL_TEXTURE0 + j));
                glBindTexture(GL_TEXTURE_3D, 0);
            }
            m_maskBlocksToSave.insert(q);
        }
        glBindImageTexture(0, 0, 0, GL_TRUE, 0, GL_READ_WRITE, GL_R16UI);
        if (parents.count(0) != 0)
            break;
        pending = std::move(rest);
        pending.insert(parents.begin(), parents.end());
    }
}
