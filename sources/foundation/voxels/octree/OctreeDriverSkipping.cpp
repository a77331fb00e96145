#include "foundation/voxels/octree/OctreeDriver.h"

#include "foundation/voxels/octree/DenseVoxelRenderer.h"
#include "foundation/voxels/raster/Raster.h"
#include "foundation/voxels/renderschemes/RenderSchemes.h"

#include <algorithm>
#include <cstdint>
#include <limits>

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
} // namespace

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
