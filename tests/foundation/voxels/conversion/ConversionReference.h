#pragma once

#include "foundation/voxels/raster/Raster.h"
#include "support/PatternReader.h"

#include <glm/glm.hpp>

#include <cstdint>
#include <cstring>
#include <vector>

namespace ZvTest
{
// An independent model of what a conversion must store: every node's voxels worked
// out from the source pattern alone, with the overhang rule and the two
// down-sampling modes written out plainly.
class ConversionReference
{
public:
    struct Node
    {
        std::vector<uint32_t> samples; // x fastest, channels interleaved
        glm::ivec3 overhang{0};
    };

    ConversionReference(const PatternReader& source, glm::ivec3 imageSize, glm::ivec3 blockSize, int height,
                        int channels, bool labelMode, int frame = 0)
        : m_source(source), m_image(imageSize), m_block(blockSize), m_height(height), m_channels(channels),
          m_labelMode(labelMode), m_frame(frame)
    {
        m_nodes.resize(static_cast<size_t>(((int64_t(1) << (3 * (height + 1))) - 1) / 7));
        Build(0, glm::ivec3(0), 0);
    }

    int NodeCount() const { return static_cast<int>(m_nodes.size()); }
    const Node& GetNode(int path) const { return m_nodes[static_cast<size_t>(path)]; }

    // Whether the raster holds exactly the node's samples (any integer sample size).
    bool Matches(const Raster& raster, int path) const
    {
        if (!raster.Valid() || raster.GetSize() != m_block)
            return false;
        const Node& node = GetNode(path);
        const int sampleBytes = static_cast<int>(raster.GetBytesPerVoxel()) / m_channels;
        for (int z = 0; z < m_block.z; ++z)
            for (int y = 0; y < m_block.y; ++y)
            {
                const uint8_t* row = raster.GetScanLinePtr(y, z, true);
                for (int x = 0; x < m_block.x; ++x)
                    for (int c = 0; c < m_channels; ++c)
                    {
                        uint32_t value = 0;
                        std::memcpy(&value, row + (x * m_channels + c) * sampleBytes, static_cast<size_t>(sampleBytes));
                        if (value != node.samples[Index(x, y, z, c)])
                            return false;
                    }
            }
        return true;
    }

private:
    size_t Index(int x, int y, int z, int c) const
    {
        return ((static_cast<size_t>(z) * m_block.y + y) * m_block.x + x) * m_channels + c;
    }

    void Build(int path, glm::ivec3 offset, int depth)
    {
        Node& node = m_nodes[static_cast<size_t>(path)];
        node.samples.assign(static_cast<size_t>(m_block.x) * m_block.y * m_block.z * m_channels, 0);
        const int64_t firstChild = 8 * static_cast<int64_t>(path) + 1;
        if (firstChild >= static_cast<int64_t>(m_nodes.size()))
        {
            for (int z = 0; z < m_block.z; ++z)
                for (int y = 0; y < m_block.y; ++y)
                    for (int x = 0; x < m_block.x; ++x)
                    {
                        const glm::ivec3 p = offset + glm::ivec3(x, y, z);
                        if (glm::any(glm::greaterThanEqual(p, m_image)))
                            continue;
                        for (int c = 0; c < m_channels; ++c)
                            node.samples[Index(x, y, z, c)] =
                                static_cast<uint32_t>(m_source.Expected(p.x, p.y, p.z, c, m_frame));
                    }
            node.overhang = glm::max(glm::ivec3(0), offset + m_block - m_image);
            return;
        }

        const glm::ivec3 step = m_block * (1 << (m_height - depth - 1));
        glm::ivec3 e(0);
        for (int i = 0; i < 8; ++i)
        {
            Build(static_cast<int>(firstChild) + i, offset + Raster::GetMask(i) * step, depth + 1);
            e = glm::max(e, m_nodes[static_cast<size_t>(firstChild + i)].overhang);
        }
        // The double-size raster of the eight children, whose last e voxels of an
        // axis lie beyond the image: an output whose upper sample is one of them
        // counts its lower sample twice.
        const auto big = [&](glm::ivec3 p, int c)
        {
            const glm::ivec3 octant = p / m_block;
            const int child = static_cast<int>(firstChild) + octant.x + 2 * octant.y + 4 * octant.z;
            const glm::ivec3 q = p - octant * m_block;
            return m_nodes[static_cast<size_t>(child)].samples[Index(q.x, q.y, q.z, c)];
        };
        for (int z = 0; z < m_block.z; ++z)
            for (int y = 0; y < m_block.y; ++y)
                for (int x = 0; x < m_block.x; ++x)
                {
                    const glm::ivec3 out(x, y, z);
                    const glm::ivec3 use = glm::ivec3(glm::lessThan(2 * out + 1, 2 * m_block - e));
                    for (int c = 0; c < m_channels; ++c)
                    {
                        uint32_t samples[8];
                        for (int i = 0; i < 8; ++i)
                            samples[i] = big(2 * out + Raster::GetMask(i) * use, c);
                        node.samples[Index(x, y, z, c)] = m_labelMode ? MostFrequent(samples) : RoundedMean(samples);
                    }
                }
        node.overhang = e / 2;
    }

    static uint32_t RoundedMean(const uint32_t (&samples)[8])
    {
        uint64_t sum = 0;
        for (uint32_t s : samples)
            sum += s;
        return static_cast<uint32_t>((sum + 4) / 8);
    }

    // The most frequent sample; of equally frequent ones, the one that reached
    // that count first when the samples are taken in octant order.
    static uint32_t MostFrequent(const uint32_t (&samples)[8])
    {
        uint32_t best = samples[0];
        int bestCount = 0;
        for (int i = 0; i < 8; ++i)
        {
            int count = 0;
            for (int j = 0; j <= i; ++j)
                count += samples[j] == samples[i] ? 1 : 0;
            if (count > bestCount)
            {
                bestCount = count;
                best = samples[i];
            }
        }
        return best;
    }

    const PatternReader& m_source;
    glm::ivec3 m_image;
    glm::ivec3 m_block;
    int m_height;
    int m_channels;
    bool m_labelMode;
    int m_frame;
    std::vector<Node> m_nodes;
};
} // namespace ZvTest
