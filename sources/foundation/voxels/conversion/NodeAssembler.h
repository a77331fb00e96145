#pragma once

#include "foundation/memorymanagement/MemoryReserver.h"
#include "foundation/voxels/raster/Raster.h"

#include <glm/vec3.hpp>

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

class ConversionDriverImpl;

// Builds the inner nodes of one time point from children that are still in memory:
// each finished child is down-sampled straight into its parent's octant, and a
// parent whose eight children are in is written and handed on to its own parent.
// No child is read back from the block file. The result of every node is the one
// the read-back schedule computes, byte for byte.
class NodeAssembler
{
public:
    NodeAssembler(ConversionDriverImpl& impl, int frame);

    // The most inner-node bricks open at once while the leaves arrive layer by layer
    // (all of a layer before any of the next): a quarter of a layer's bricks on the
    // level above the leaves, a sixteenth on the next, and so on up to the root.
    static uint64_t OpenNodesInLayerOrder(int pyramidHeight);

    // A finished node (a leaf or an inner node), already handed to the project. An
    // invalid child leaves its octant zero, as a child that cannot be read back does.
    void Add(int path, const Raster& child);

private:
    struct Open
    {
        std::mutex mutex;
        Raster raster;
        MemoryReservation reservation;
        int arrived = 0;
    };

    // Per node, the overhang of its double-size raster: the furthest-reaching of its
    // children's overhangs (for a leaf, its own).
    glm::ivec3 FillOverhangs(int path, int depth, glm::ivec3 offset);

    ConversionDriverImpl& m_impl;
    const int m_frame;
    Raster::DataType m_type;
    std::vector<glm::ivec3> m_childOverhang;
    std::mutex m_mutex;
    std::map<int, std::shared_ptr<Open>> m_open;
};
