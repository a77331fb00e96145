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

void ConversionDriverImpl::BuildInnerNode(int path, int frame, bool cache)
{
    const uint64_t b = BrickBytes();
    // One blocking reservation for everything the node holds at once: the eight
    // children, the double-size raster and the result with its compression bound.
    MemoryReservation reservation = Reserve(BricksWithBound(17));

    Raster children[8];
    for (int i = 0; i < 8; ++i)
    {
        const int child = 8 * path + 1 + i;
        if (child >= m_blockCountPerFrame)
        {
            ZVASSERT(child < m_blockCountPerFrame, "Leaf %d out of bounds", child);
            continue;
        }
        children[i] = m_project.GetBlockSynchronous(frame, child, reservation.MakeAReservation(2 * b + 8), false);
        ZVASSERT(children[i].Valid(), "Block %d is not ready. Out of order processing", child);
    }

    if (8 * static_cast<int64_t>(path) + 8 >= m_blockCountPerFrame)
    {
        ZVASSERT(false, "Out of bounds while downsampling. path: %d", path);
        return;
    }

    const Raster::DataType type =
        ProjectIO::DataTypeAndChannelToRasterType(m_input.GetDataType(), m_input.GetChannelsCount());
    Raster big = Raster::ConstructEmpty(type, 2 * m_blockSize);
    big.AssignMemoryReservation(reservation.MakeAReservation(8 * b));
    glm::ivec3 overhang(0);
    for (int i = 0; i < 8; ++i)
    {
        if (children[i].Valid())
            big.Place(children[i], Raster::GetMask(i) * m_blockSize);
        children[i] = Raster();
        overhang = glm::max(overhang, GetOverhang(8 * path + 1 + i));
    }
    SetOverhang(path, overhang / 2);
    Raster result = big.DownSample2X(overhang, m_labelMode);
    big = Raster();
    result.AssignMemoryReservation(reservation);

    if (!result.Valid())
    {
        ZVASSERT(false, "Attempting to create block at path %d, but result was invalid!", path);
        return;
    }
    m_project.AddBlock(result, frame, path, reservation, cache);
    AddProgress(8);
}
