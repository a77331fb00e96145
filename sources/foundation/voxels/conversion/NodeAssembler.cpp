#include "foundation/voxels/conversion/NodeAssembler.h"

#include "foundation/voxels/conversion/ConversionDriverImpl.h"
#include "projectfileio/RasterTypeTable.h"
#include "tqframework/tqassert.h"

#include <glm/common.hpp>

NodeAssembler::NodeAssembler(ConversionDriverImpl& impl, int frame)
    : m_impl(impl), m_frame(frame),
      m_type(ProjectIO::DataTypeAndChannelToRasterType(impl.m_input.GetDataType(), impl.m_input.GetChannelsCount())),
      m_childOverhang(static_cast<size_t>(impl.m_blockCountPerFrame), glm::ivec3(0))
{
    FillOverhangs(0, 0, glm::ivec3(0));
}

uint64_t NodeAssembler::OpenNodesInLayerOrder(int pyramidHeight)
{
    uint64_t open = 0;
    for (int level = 0; level < pyramidHeight; ++level)
        open += uint64_t(1) << (2 * level);
    return open;
}

glm::ivec3 NodeAssembler::FillOverhangs(int path, int depth, glm::ivec3 offset)
{
    const int64_t firstChild = 8 * static_cast<int64_t>(path) + 1;
    if (firstChild >= m_impl.m_blockCountPerFrame)
    {
        const glm::ivec3 overhang = glm::max(glm::ivec3(0), offset + m_impl.m_blockSize - m_impl.m_imageSize);
        m_childOverhang[static_cast<size_t>(path)] = overhang;
        return overhang;
    }
    const glm::ivec3 step = m_impl.m_paddedSize / (1 << (depth + 1));
    glm::ivec3 furthest(0);
    for (int i = 0; i < 8; ++i)
        furthest = glm::max(furthest, FillOverhangs(static_cast<int>(firstChild) + i, depth + 1,
                                                    offset + Raster::GetMask(i) * step));
    m_childOverhang[static_cast<size_t>(path)] = furthest;
    return furthest / 2;
}

void NodeAssembler::Add(int path, const Raster& child)
{
    if (path <= 0)
        return;
    const int parent = (path - 1) / 8;
    const int octant = (path - 1) % 8;
    std::shared_ptr<Open> open;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        std::shared_ptr<Open>& slot = m_open[parent];
        if (!slot)
            slot = std::make_shared<Open>();
        open = slot;
    }
    const glm::ivec3 brick = m_impl.m_blockSize;
    {
        // The first child in makes the node; its siblings wait for the raster here.
        std::lock_guard<std::mutex> lock(open->mutex);
        if (!open->raster.Valid())
        {
            // The node's brick and its compressed copy, as a read-back node task holds them.
            open->reservation = m_impl.Reserve(m_impl.BricksWithBound(2));
            open->raster = Raster::ConstructEmpty(m_type, brick);
        }
    }
    ZVASSERT(child.Valid(), "Block %d is not ready. Out of order processing", path);
    if (child.Valid())
        child.DownSample2XInto(open->raster, Raster::GetMask(octant) * (brick / 2),
                               ConversionDriverImpl::PairedLimit(brick, m_childOverhang[static_cast<size_t>(parent)]),
                               m_impl.m_labelMode);
    {
        std::lock_guard<std::mutex> lock(open->mutex);
        if (++open->arrived < 8)
            return;
    }
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_open.erase(parent);
    }

    m_impl.SetOverhang(parent, m_childOverhang[static_cast<size_t>(parent)] / 2);
    Raster result = std::move(open->raster);
    MemoryReservation reservation = std::move(open->reservation);
    result.AssignMemoryReservation(reservation);
    m_impl.m_project.AddBlock(result, m_frame, parent, reservation, false);
    m_impl.AddProgress(8);
    Add(parent, result);
}
