#include "foundation/voxels/conversion/BrickTable.h"
#include "foundation/voxels/conversion/ConversionDriver.h"
#include "foundation/voxels/conversion/ConversionDriverImpl.h"

#include "projectfileio/RasterTypeTable.h"
#include "tqframework/logging/Logging.h"
#include "tqframework/tqassert.h"

#include <algorithm>

// Leaves of readers that deliver whole planes only. One brick-deep layer of the
// padded volume is assembled from planes in a slab buffer, cut into bricks, and
// the next layer follows. A layer that does not fit the memory bound is split
// along y into slabs of whole brick rows; each plane is then read once per slab.
void ConversionDriver::ProcessImagePlaneWise(int frame)
{
    ConversionDriverImpl* impl = m_impl.get();
    const int height = impl->m_pyramidHeight;
    const int scale = 1 << height;
    const glm::ivec3 padded = impl->m_paddedSize;
    const glm::ivec3 brick = impl->m_blockSize;
    const glm::ivec3 image = impl->m_imageSize;
    const uint64_t b = impl->m_input.GetBytesPerVoxel();
    const uint64_t minimal = impl->GetMinimalNeededRAM();

    // Two thirds of the memory left after the minimal need, and never more than the
    // project's budget leaves besides that need: a slab the budget cannot hold next
    // to the tasks that fill and cut it would keep those tasks waiting for ever.
    const uint64_t freeRAM = impl->GetFreeRAM();
    uint64_t bound = freeRAM > minimal ? (freeRAM - minimal) * 2 / 3 : 0;
    const uint64_t limit = impl->m_project.GetCacheSize();
    if (limit != 0)
        bound = std::min(bound, limit > minimal ? limit - minimal : 0);

    BrickTable table;
    FillTable(8, table, 0, 0, glm::ivec3(0), impl->m_blockCountPerFrame, scale);

    const auto layerCost = [&](uint64_t rows)
    { return rows * static_cast<uint64_t>(padded.x) * static_cast<uint64_t>(brick.z) * b; };
    int k = 0;
    uint64_t cost = layerCost(static_cast<uint64_t>(padded.y));
    if (cost >= bound)
    {
        uint64_t rows = static_cast<uint64_t>(padded.y);
        bool fits = false;
        int halvings = 0;
        while (halvings < height && !fits)
        {
            rows = rows / 2 + rows % 2;
            ++halvings;
            cost = layerCost(rows);
            fits = cost < bound;
        }
        if (fits)
            k = std::min(halvings + 1, height);
        else
        {
            ZVASSERT(cost < bound, "Layer must fit cache size");
            k = height;
            cost = layerCost(static_cast<uint64_t>(brick.y));
        }
    }
    impl->m_project.SetMinCacheSize(cost + minimal);

    const int slabHeight = ((padded.y + (1 << k) - 1) / (1 << k) + 3) / 4 * 4;
    const int slabCount = 1 << k;
    const int rowsPerSlab = 1 << (height - k);
    const uint64_t planeBytes = static_cast<uint64_t>(padded.x) * static_cast<uint64_t>(padded.y) * b;

    const Raster::DataType type =
        ProjectIO::DataTypeAndChannelToRasterType(impl->m_input.GetDataType(), impl->m_input.GetChannelsCount());
    Raster slab = Raster::ConstructEmpty(type, glm::ivec3(padded.x, slabHeight, brick.z));
    slab.AssignMemoryReservation(
        impl->Reserve(static_cast<uint64_t>(padded.x) * static_cast<uint64_t>(brick.z) * slabHeight * b));
    // During a conversion the source holds every time point; in push mode only the new one.
    const bool converting = impl->m_project.GetStatus() == ProjectIO::PS_CONVERTING;
    const int sourceFrame = converting ? frame : 0;

    for (int layer = 0; layer < scale; ++layer)
        for (int s = 0; s < slabCount; ++s)
        {
            const int firstRow = s * slabHeight;
            const int imageRows = std::clamp(image.y - firstRow, 0, slabHeight);
            // Everything outside the image is zeroed before the planes are read, so the
            // plane tasks and this thread never write the same bytes.
            if (imageRows < slabHeight)
                slab.Clear(glm::ivec3(0, imageRows, 0), glm::ivec3(padded.x, slabHeight - imageRows, brick.z));
            if (image.x < padded.x)
                slab.Clear(glm::ivec3(image.x, 0, 0), glm::ivec3(padded.x - image.x, slabHeight, brick.z));
            impl->m_slabReadFailed = false;
            for (int j = 0; j < brick.z; ++j)
            {
                const int z = layer * brick.z + j;
                if (z >= image.z)
                {
                    slab.Clear(glm::ivec3(0, 0, j), glm::ivec3(padded.x, slabHeight, 1));
                    continue;
                }
                if (imageRows == 0)
                    continue;
                impl->m_taskManager.PushBack(new Task(
                    [impl, slab, planeBytes, sourceFrame, z, j, k, firstRow, imageRows,
                     input = impl->m_input](Task::OnComplete&) mutable
                    {
                        MemoryReservation reservation = impl->Reserve(2 * planeBytes);
                        const glm::ivec3 size = impl->m_imageSize;
                        Raster plane = ConversionDriverImpl::ReadInput(input, glm::ivec3(0, 0, z),
                                                                       glm::ivec3(size.x, size.y, 1), sourceFrame);
                        if (k > 0 && plane.Valid())
                            plane = plane.Crop(glm::ivec3(0, firstRow, 0), glm::ivec3(size.x, imageRows, 1));
                        plane.AssignMemoryReservation(reservation);
                        if (!plane.Valid() || plane.GetDataType() != slab.GetDataType())
                        {
                            // Without this plane the slab's bricks would carry stale voxels.
                            LogMessage(LogError, "Plane %d of time point %d could not be read.", z, sourceFrame);
                            ZVLOG_LOCATION();
                            impl->m_slabReadFailed = true;
                            return;
                        }
                        slab.Place(plane, glm::ivec3(0, 0, j));
                    }));
            }
            impl->m_taskManager.WaitUntilIdle();

            const bool readFailed = impl->m_slabReadFailed;
            for (int xi = 0; xi < scale; ++xi)
                for (int yi = 0; yi < rowsPerSlab; ++yi)
                {
                    const int path = table[glm::ivec3(xi, yi + s * rowsPerSlab, layer)];
                    const glm::ivec3 offset = glm::ivec3(xi, yi + s * rowsPerSlab, layer) * brick;
                    impl->m_taskManager.PushBack(new Task(
                        [impl, slab, xi, yi, path, offset, frame, readFailed,
                         project = impl->m_project](Task::OnComplete&) mutable
                        {
                            MemoryReservation reservation = impl->Reserve(2 * impl->BricksWithBound(1));
                            const glm::ivec3 size = impl->m_blockSize;
                            // An invalid brick makes the project report the conversion as failed.
                            Raster block = readFailed ? Raster()
                                                      : slab.Crop(glm::ivec3(size.x * xi, size.y * yi, 0), size);
                            block.AssignMemoryReservation(reservation);
                            impl->RecordOverhang(path, offset);
                            const bool keep = project.GetStatus() != ProjectIO::PS_CONVERTING;
                            project.AddBlock(block, frame, path, reservation, keep);
                            impl->AddProgress(1);
                        }));
                }
            // The next slab's planes overwrite the buffer these bricks are cut from.
            impl->m_taskManager.WaitUntilIdle();
        }
}
