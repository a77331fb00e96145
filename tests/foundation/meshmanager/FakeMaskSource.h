#pragma once

#include "foundation/meshmanager/IMaskMeshingSource.h"

#include <glm/geometric.hpp>

#include <atomic>
#include <cstring>
#include <ctime>
#include <functional>
#include <map>
#include <mutex>
#include <set>
#include <stdexcept>
#include <thread>
#include <vector>

namespace ZvTest
{
// A node's level and its block's position within the level, in blocks; children
// are numbered K n + 1 .. K n + K, octant bit 0 along x, 1 along y, 2 along z.
inline std::pair<int, glm::ivec3> LocateNode(int node, int treeK)
{
    int level = 0;
    int first = 0;
    int count = 1;
    while (node >= first + count)
    {
        first = first * treeK + 1;
        count *= treeK;
        ++level;
    }
    int index = node - first;
    glm::ivec3 position(0);
    for (int bit = 0; bit < level; ++bit)
    {
        const int octant = index % treeK;
        index /= treeK;
        for (int axis = 0; axis < 3; ++axis)
            position[axis] |= ((octant >> axis) & 1) << bit;
    }
    return {level, position};
}

// The node's block of a pyramid over the volume: level L samples every
// 2^(height - L) voxels, and every block is the volume's size / 2^height.
inline Raster OctreeBlock(const Raster& volume, int height, int treeK, int node)
{
    const auto [level, position] = LocateNode(node, treeK);
    const int step = 1 << (height - level);
    const glm::ivec3 block = volume.GetSize() >> height;
    const size_t bytes = volume.GetBytesPerVoxel();
    Raster out = Raster::ConstructEmpty(volume.GetDataType(), block);
    for (int z = 0; z < block.z; ++z)
        for (int y = 0; y < block.y; ++y)
            for (int x = 0; x < block.x; ++x)
            {
                const glm::ivec3 at = ((position * block) + glm::ivec3(x, y, z)) * step;
                std::memcpy(out.GetScanLinePtr(y, z, true) + size_t(x) * bytes,
                            volume.GetScanLinePtr(at.y, at.z, true) + size_t(at.x) * bytes, bytes);
            }
    return out;
}

// A labelled 16-bit volume served as the blocks of an octree (or, with K = 4, of
// a tree that meshes only its root): level L is the volume sampled every
// 2^(height - L) voxels and cut into blocks of the volume's size / 2^height.
// The mask pass is a stand-in on the CPU: label voxels keep their labels, byte
// voxels become 1 where the value is not zero. Every read and pass is recorded.
class FakeMaskSource : public IMaskMeshingSource
{
public:
    FakeMaskSource(Raster volume, int height, int treeK = 8) : m_volume(std::move(volume)), m_height(height), m_k(treeK)
    {
    }

    std::string GetProjectName() override { return name; }
    int GetTreeK() override { return m_k; }
    int GetPyramidHeight() override { return m_height; }
    glm::vec3 GetVoxelSize() override { return voxelSize; }
    ProjectIO::DataType GetDataType() override { return ProjectIO::UINT16; }
    int GetChannelCount() override { return 1; }
    bool IsMaskPreviewOn() override { return preview; }
    bool GetFixedLevel(int& level) override
    {
        level = fixedLevel;
        return fixedLevel >= 0;
    }

    Raster ReadBlock(int, int node, bool request, bool& failed) override
    {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            if (request)
                requested.push_back(node);
            if (throwing.count(node))
                throw std::runtime_error("block record damaged");
            if (failing.count(node))
            {
                failed = true;
                return Raster();
            }
            if (pending.count(node))
                return Raster();
        }
        return Block(node);
    }

    void PrepareMaskRaster(Raster& raster, const MaskPassRequest& request) override
    {
        passThreads.insert(std::this_thread::get_id());
        passes.push_back(request);
        const glm::ivec3 size = raster.GetSize();
        for (int z = 0; z < size.z; ++z)
            for (int y = 0; y < size.y; ++y)
            {
                uint8_t* line = raster.GetScanLinePtr(y, z, true);
                for (int x = 0; x < size.x; ++x)
                {
                    uint16_t value = 0;
                    std::memcpy(&value, line + size_t(x) * 2, 2);
                    if (!request.labelVoxels && value != 0)
                        value = 1;
                    std::memcpy(line + size_t(x) * 2, &value, 2);
                }
            }
    }

    glm::ivec3 BlockSize() const { return m_volume.GetSize() >> m_height; }
    std::pair<int, glm::ivec3> Locate(int node) const { return LocateNode(node, m_k); }
    Raster Block(int node) const { return OctreeBlock(m_volume, m_height, m_k, node); }

    std::string name = "P";
    glm::vec3 voxelSize{1.0f};
    bool preview = false;
    int fixedLevel = -1;
    std::set<int> pending;
    std::set<int> failing;
    std::set<int> throwing;
    std::vector<int> requested;
    std::vector<MaskPassRequest> passes;
    std::set<std::thread::id> passThreads;

private:
    Raster m_volume;
    int m_height;
    int m_k;
    std::mutex m_mutex;
};

// A 16-bit volume holding label l in every voxel closer than radius to centre,
// for each listed ball.
struct LabelBall
{
    glm::vec3 centre;
    float radius;
    uint16_t label;
};

inline Raster LabelledVolume(const glm::ivec3& size, const std::vector<LabelBall>& balls)
{
    Raster volume = Raster::ConstructEmpty(Raster::R16, size);
    for (int z = 0; z < size.z; ++z)
        for (int y = 0; y < size.y; ++y)
            for (int x = 0; x < size.x; ++x)
                for (const LabelBall& ball : balls)
                    if (glm::length(glm::vec3(x, y, z) - ball.centre) < ball.radius)
                        std::memcpy(volume.GetScanLinePtr(y, z, true) + size_t(x) * 2, &ball.label, 2);
    return volume;
}

// The local time the mesh names are tested with: 2025-01-31 09:05:07.
inline std::tm FixedTime()
{
    std::tm time{};
    time.tm_year = 2025 - 1900;
    time.tm_mon = 0;
    time.tm_mday = 31;
    time.tm_hour = 9;
    time.tm_min = 5;
    time.tm_sec = 7;
    return time;
}
} // namespace ZvTest
