#pragma once

#include "foundation/roimanager/IMaskBlockFile.h"
#include "foundation/voxels/raster/Raster.h"

#include <glm/vec3.hpp>

#include <condition_variable>
#include <cstring>
#include <deque>
#include <fstream>
#include <iterator>
#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace ZvTest
{
// A mask file of the test's making: a plain file whose records the test lays out,
// the blocks' voxels held on the CPU, and a record of the index rewrites and of the
// saving flag. An index rewrite can be held until the test lets it go.
class MaskFileFake final : public IMaskBlockFile
{
public:
    std::string path;
    glm::ivec3 blockSize{4, 4, 4};
    std::map<int, uint64_t> recordOffsets;
    std::map<int, Raster> voxels;
    std::deque<int> toSave;
    std::vector<bool> indexRewrites;
    std::vector<bool> savingFlags;

    std::string GetPath() const override { return path; }
    uint64_t GetPayloadOffset(int id) override
    {
        const auto found = recordOffsets.find(id);
        return found == recordOffsets.end() ? 0 : found->second + 20;
    }
    uint64_t GetPayloadSize() override { return Raster::StandardByteSize(Raster::R16, blockSize); }
    void AppendIndex(bool force) override
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        indexRewrites.push_back(force);
        m_released.wait(lock, [this] { return !m_holdIndex; });
    }
    int GetNextBlockToSave() override
    {
        if (toSave.empty())
            return -1;
        const int id = toSave.front();
        toSave.pop_front();
        return id;
    }
    void SetIsSaving(bool saving) override { savingFlags.push_back(saving); }
    bool ReadBlockVoxels(int id, Raster& out) override
    {
        const auto found = voxels.find(id);
        if (found == voxels.end())
            return false;
        out = found->second;
        return true;
    }

    void HoldIndexRewrites(bool hold)
    {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_holdIndex = hold;
        }
        m_released.notify_all();
    }
    size_t IndexRewriteCount()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return indexRewrites.size();
    }

    // Block id's voxels: an R16 raster of the block size whose voxel i holds base + i.
    Raster& Pattern(int id, uint16_t base)
    {
        Raster raster = Raster::ConstructEmpty(Raster::R16, blockSize);
        uint16_t next = base;
        for (int z = 0; z < blockSize.z; ++z)
            for (int y = 0; y < blockSize.y; ++y)
                for (int x = 0; x < blockSize.x; ++x, ++next)
                    std::memcpy(raster.GetScanLinePtr(y, z, true) + 2 * x, &next, 2);
        return voxels[id] = raster;
    }

    std::string Bytes() const
    {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_released;
    bool m_holdIndex = false;
};
} // namespace ZvTest
