#pragma once

#include <glm/vec3.hpp>

#include <array>
#include <cstdint>
#include <map>
#include <mutex>
#include <vector>

namespace MarchingCubes
{
// Vertex key: the lattice edge a vertex lies on, ((z·Ny + y)·Nx + x)·3 + axis of
// the edge's lower end, so neighbouring rasters agree on shared vertices.
using VertexKey = uint64_t;
// One raster's vertices by key, in lattice units.
using VertexMap = std::map<VertexKey, glm::vec3>;
using KeyTriangle = std::array<VertexKey, 3>;
using TriangleList = std::vector<KeyTriangle>;

// What the raster tasks of one mesh creation deposited for one label; the i-th
// vertex map belongs to the i-th triangle list.
struct LabelSlot
{
    std::vector<TriangleList> triangleLists;
    std::vector<VertexMap> vertexMaps;
    int32_t depositCount = 0;
};

// The per-label store that the raster tasks of one mesh creation fill in parallel
// and the assembly reads once they are all done. Label n lives in slot n-1.
class LabelResults
{
public:
    // Every label that a 16-bit mask can hold.
    static constexpr int32_t s_labelSlotCount = 65535;

    // Empties every slot and makes 65,535 of them in label mode, one otherwise.
    void Reset(bool labelMode);
    // Moves one raster's result into the label's slot; a label without a slot is
    // refused and nothing is stored.
    void Deposit(int32_t label, VertexMap&& vertices, TriangleList&& triangles);

    bool HasSlot(int32_t label) const;
    bool GetLabelMode() const;
    int32_t GetSlotCount() const;
    // The label's slot, or null when there is none. Read only once the deposits
    // have stopped.
    const LabelSlot* GetSlot(int32_t label) const;

private:
    mutable std::mutex m_mutex;
    std::vector<LabelSlot> m_slots;
    uint8_t m_labelMode = 0;
};
} // namespace MarchingCubes
