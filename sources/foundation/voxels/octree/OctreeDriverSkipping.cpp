#include "foundation/voxels/octree/OctreeDriver.h"

#include "foundation/voxels/octree/DenseVoxelRenderer.h"
#include "foundation/voxels/raster/Raster.h"
#include "foundation/voxels/renderschemes/RenderSchemes.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <vector>

namespace
{
template <typename T>
bool RowsRange(const Raster& raster, uint64_t rowBytes, glm::vec2& range)
{
    const glm::ivec3 size = raster.GetSize();
    const uint8_t* data = raster.GetData();
    T low = std::numeric_limits<T>::max();
    T high = 0;
    for (uint64_t row = 0; row < uint64_t(size.y) * uint64_t(size.z); ++row)
    {
        const T* values = reinterpret_cast<const T*>(data + row * rowBytes);
        const auto [lo, hi] = std::minmax_element(values, values + size.x);
        low = std::min(low, *lo);
        high = std::max(high, *hi);
    }
    const float scale = 1.0f / float(std::numeric_limits<T>::max());
    range = glm::vec2(float(low) * scale, float(high) * scale);
    return true;
}

// One line of maxima: out[c] is the largest of in[c * side + from] to in[c * side +
// to], those inside the line.
template <typename T>
void LineMaxima(const T* in, int inCount, size_t inStride, T* out, int outCount, size_t outStride, int from, int to,
                int side)
{
    for (int c = 0; c < outCount; ++c)
    {
        const int first = std::max(0, c * side + from);
        const int last = std::min(inCount - 1, c * side + to);
        T m = 0;
        for (int i = first; i <= last; ++i)
            m = std::max(m, in[size_t(i) * inStride]);
        out[size_t(c) * outStride] = m;
    }
}

template <typename T>
Raster Ceilings(const Raster& raster, uint64_t rowBytes, Raster::DataType type)
{
    constexpr int kCell = OctreeDriver::kCeilingCell;
    const glm::ivec3 n = raster.GetSize();
    const glm::ivec3 g = (n + kCell - 1) / kCell;
    // Cell maxima over the voxels a sample inside the cell interpolates from (one
    // voxel more each side), one axis at a time: x, then y, then z.
    std::vector<T> alongX(size_t(g.x) * size_t(n.y) * size_t(n.z));
    for (size_t row = 0; row < size_t(n.y) * size_t(n.z); ++row)
        LineMaxima(reinterpret_cast<const T*>(raster.GetData() + row * rowBytes), n.x, 1, &alongX[row * size_t(g.x)],
                   g.x, 1, -1, kCell, kCell);
    std::vector<T> alongY(size_t(g.x) * size_t(g.y) * size_t(n.z));
    for (int z = 0; z < n.z; ++z)
        for (int x = 0; x < g.x; ++x)
            LineMaxima(&alongX[size_t(z) * size_t(n.y) * size_t(g.x) + size_t(x)], n.y, size_t(g.x),
                       &alongY[size_t(z) * size_t(g.y) * size_t(g.x) + size_t(x)], g.y, size_t(g.x), -1, kCell, kCell);
    const size_t plane = size_t(g.x) * size_t(g.y);
    std::vector<T> cells(plane * size_t(g.z));
    for (size_t i = 0; i < plane; ++i)
        LineMaxima(&alongY[i], n.z, plane, &cells[i], g.z, plane, -1, kCell, kCell);
    // Widened by one cell each way, so that a cell's figure holds for samples up to
    // a cell away from it.
    std::vector<T> wider(cells.size());
    for (size_t row = 0; row < size_t(g.y) * size_t(g.z); ++row)
        LineMaxima(&cells[row * size_t(g.x)], g.x, 1, &wider[row * size_t(g.x)], g.x, 1, -1, 1, 1);
    for (int z = 0; z < g.z; ++z)
        for (int x = 0; x < g.x; ++x)
            LineMaxima(&wider[size_t(z) * plane + size_t(x)], g.y, size_t(g.x), &cells[size_t(z) * plane + size_t(x)],
                       g.y, size_t(g.x), -1, 1, 1);
    Raster result = Raster::ConstructEmpty(type, g);
    // Rows of the result are padded to 4 bytes.
    const size_t resultRow = size_t(((uint64_t(g.x) * sizeof(T) + 3) & ~uint64_t(3)) / sizeof(T));
    T* out = reinterpret_cast<T*>(result.GetData());
    for (int y = 0; y < g.y; ++y)
        for (int x = 0; x < g.x; ++x)
            LineMaxima(&cells[size_t(y) * size_t(g.x) + size_t(x)], g.z, plane,
                       out + size_t(y) * resultRow + size_t(x), g.z, resultRow * size_t(g.y), -1, 1, 1);
    return result;
}
} // namespace

Raster OctreeDriver::BrickCeilings(const Raster& raster)
{
    const glm::ivec3 size = raster.GetSize();
    if (!raster.Valid() || size.x <= 0 || size.y <= 0 || size.z <= 0)
        return Raster();
    const Raster::DataType type = raster.GetDataType();
    const uint64_t voxelBytes = type == Raster::R8 ? 1 : type == Raster::R16 ? 2 : 0;
    if (voxelBytes == 0)
        return Raster();
    const uint64_t rowBytes = (uint64_t(size.x) * voxelBytes + 3) & ~uint64_t(3);
    if (raster.GetDataSize() < rowBytes * uint64_t(size.y) * uint64_t(size.z))
        return Raster();
    return voxelBytes == 1 ? Ceilings<uint8_t>(raster, rowBytes, type) : Ceilings<uint16_t>(raster, rowBytes, type);
}

bool OctreeDriver::BrickValueRange(const Raster& raster, glm::vec2& range)
{
    const glm::ivec3 size = raster.GetSize();
    if (!raster.Valid() || size.x <= 0 || size.y <= 0 || size.z <= 0)
        return false;
    const Raster::DataType type = raster.GetDataType();
    const uint64_t voxelBytes = type == Raster::R8 ? 1 : type == Raster::R16 ? 2 : 0;
    if (voxelBytes == 0)
        return false;
    // Rows are padded to 4 bytes; a raster of another layout is left alone.
    const uint64_t rowBytes = (uint64_t(size.x) * voxelBytes + 3) & ~uint64_t(3);
    if (raster.GetDataSize() < rowBytes * uint64_t(size.y) * uint64_t(size.z))
        return false;
    return voxelBytes == 1 ? RowsRange<uint8_t>(raster, rowBytes, range) : RowsRange<uint16_t>(raster, rowBytes, range);
}

bool OctreeDriver::BrickCannotShow(int node) const
{
    const DenseVoxelRenderer* dvr = GetDvr();
    if (dvr == nullptr || dvr->GetFullQuality() || dvr->GetShowMaskPreview() || node < 0 || node >= m_nodeCount)
        return false;
    const OctreeNodeSlot& slot = m_nodes[size_t(node)];
    if (!slot.rangeKnown || !slot.grid.IsLoaded() || m_renderSchemes == nullptr ||
        m_renderSchemes->GetRenderCount() == 0)
        return false;
    RenderSchemes::Render& render = m_renderSchemes->GetCurrentRender();
    // The multipurpose render shows a sample only when its value lies inside the
    // threshold and above the window's low end (a windowed value of 0 adds nothing
    // and is no maximum). Its channel-colour and difference variants read other
    // channels; the other renders shade differently.
    if (render.GetFragmentShaderName() != "Multipurpose" || render.IsOptionEnabled("COLORRGB") ||
        render.IsOptionEnabled("DIFF"))
        return false;
    const RenderSchemes::Render::Vec2Parameter* threshold = render.FindVec2Parameter("Threshold");
    const RenderSchemes::Render::Vec2Parameter* window = render.FindVec2Parameter("Window");
    if (threshold == nullptr || window == nullptr)
        return false;
    // Interpolated samples stay inside the brick's range; the relative margin covers
    // the sampler's rounding (a brick of zeros samples exactly zero).
    const glm::vec2 t = threshold->GetValue();
    const float low = slot.range.x * (1.0f - 1e-6f);
    const float high = slot.range.y * (1.0f + 1e-6f);
    return high < t.x || low > t.y || high <= window->GetValue().x;
}
