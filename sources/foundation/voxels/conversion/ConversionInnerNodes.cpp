#include "foundation/voxels/conversion/ConversionDriverImpl.h"

#include "projectfileio/RasterTypeTable.h"
#include "tqframework/logging/Logging.h"
#include "tqframework/tqassert.h"

// Inner nodes are built bottom-up: the nodes of one level run in parallel, and a
// barrier (pool idle, project writes done) separates the levels so every node's
// children are on disk before it reads them.
void ConversionDriverImpl::BuildInnerNodes(int frame, bool cache)
{
    const int last = (m_blockCountPerFrame - 1) / 8 - 1;
    int barrier = last / 8 - 1;
    for (int path = last; path >= 0; --path)
    {
        if (path == barrier || path == 0)
        {
            m_taskManager.WaitUntilIdle();
            m_project.Wait();
            barrier = barrier / 8 - 1;
            LogMessage(LogInfo, "Passing level barrier with path of %d.", path);
        }
        m_taskManager.PushBack(new Task([this, path, frame, cache](Task::OnComplete&) { BuildInnerNode(path, frame, cache); }));
    }
    // The next time point's leaves wait for this one's root: the queue never holds
    // the work of two time points.
    m_taskManager.WaitUntilIdle();
}

// The node is the 2x down-sample of its eight children placed side by side. Each
// child lands in its own octant of the node, so every child is read and
// down-sampled straight into that octant, the children in parallel; the
// double-size raster is never built.
void ConversionDriverImpl::BuildInnerNode(int path, int frame, bool cache)
{
    const uint64_t b = BrickBytes();
    // One blocking reservation for everything the node may hold at once: the eight
    // children, the double-size raster and the result with its compression bound.
    MemoryReservation reservation = Reserve(BricksWithBound(17));

    if (8 * static_cast<int64_t>(path) + 8 >= m_blockCountPerFrame)
    {
        for (int i = 0; i < 8; ++i)
        {
            const int child = 8 * path + 1 + i;
            ZVASSERT(child < m_blockCountPerFrame, "Leaf %d out of bounds", child);
        }
        ZVASSERT(false, "Out of bounds while downsampling. path: %d", path);
        return;
    }

    // The overhang of the double-size raster is that of its furthest-reaching children.
    glm::ivec3 overhang(0);
    for (int i = 0; i < 8; ++i)
        overhang = glm::max(overhang, GetOverhang(8 * path + 1 + i));
    SetOverhang(path, overhang / 2);

    const Raster::DataType type =
        ProjectIO::DataTypeAndChannelToRasterType(m_input.GetDataType(), m_input.GetChannelsCount());
    Raster result = Raster::ConstructEmpty(type, m_blockSize);
    const glm::ivec3 limit = PairedLimit(m_blockSize, overhang);
    MemoryReservation childShares[8];
    for (int i = 0; i < 8; ++i)
        childShares[i] = reservation.MakeAReservation(2 * b + 8);

    RunInParallel(8,
                  [&](int i)
                  {
                      const int child = 8 * path + 1 + i;
                      Raster raster = m_project.GetBlockSynchronous(frame, child, childShares[i], false);
                      childShares[i] = MemoryReservation();
                      ZVASSERT(raster.Valid(), "Block %d is not ready. Out of order processing", child);
                      // A missing child leaves its octant zero.
                      if (raster.Valid())
                          raster.DownSample2XInto(result, Raster::GetMask(i) * (m_blockSize / 2), limit, m_labelMode);
                  });
    result.AssignMemoryReservation(reservation);

    if (!result.Valid())
    {
        ZVASSERT(false, "Attempting to create block at path %d, but result was invalid!", path);
        return;
    }
    m_project.AddBlock(result, frame, path, reservation, cache);
    AddProgress(8);
}
