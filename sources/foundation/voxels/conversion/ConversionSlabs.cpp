#include "foundation/voxels/conversion/BrickTable.h"
#include "foundation/voxels/conversion/ConversionDriver.h"
#include "foundation/voxels/conversion/ConversionDriverImpl.h"
#include "foundation/voxels/conversion/NodeAssembler.h"

#include "projectfileio/RasterTypeTable.h"
#include "tqframework/logging/Logging.h"
#include "tqframework/tqassert.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

namespace
{
// Copies the rows of one plane that fall into the slab into the bricks' plane j.
// The plane may hold packed or padded rows; false when its bytes fit neither.
bool CutPlane(const Raster& plane, int firstRow, int imageRows, int j, int scale, glm::ivec3 brick,
              std::vector<Raster>& bricks)
{
    const glm::ivec3 size = plane.GetSize();
    const uint64_t voxel = plane.GetBytesPerVoxel();
    const uint64_t packed = Raster::PackedByteSize(plane.GetDataType(), size);
    const uint64_t stride = plane.GetDataSize() == packed ? plane.GetScanLineSize() : plane.GetScanLineSizeAligned();
    if (plane.GetDataSize() != packed && plane.GetDataSize() != Raster::StandardByteSize(plane.GetDataType(), size))
        return false;
    // The plane holds the whole image height; the slab's rows start at firstRow.
    if (firstRow + imageRows > size.y)
        return false;
    const uint8_t* rows = plane.GetData();
    for (int y = 0; y < imageRows; ++y)
    {
        const uint8_t* source = rows + static_cast<uint64_t>(firstRow + y) * stride;
        Raster* row = &bricks[static_cast<size_t>(y / brick.y) * static_cast<size_t>(scale)];
        for (int xi = 0; xi < scale; ++xi)
        {
            const int x0 = xi * brick.x;
            const int width = std::min(brick.x, size.x - x0);
            if (width <= 0)
                break;
            std::memcpy(row[xi].GetScanLinePtr(y % brick.y, j, true), source + static_cast<uint64_t>(x0) * voxel,
                        static_cast<size_t>(width) * voxel);
        }
    }
    return true;
}
} // namespace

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

    // During a conversion the source holds every time point; in push mode only the new one.
    const bool converting = impl->m_project.GetStatus() == ProjectIO::PS_CONVERTING;
    const int sourceFrame = converting ? frame : 0;

    // While converting, the inner nodes are built from the bricks still in memory
    // when the budget holds the nodes open at once beside the slab and the tasks'
    // own need; otherwise they are read back after the leaves (BuildInnerNodes).
    const uint64_t slabBytes = static_cast<uint64_t>(padded.x) * static_cast<uint64_t>(brick.z) * slabHeight * b;
    const uint64_t nodeBytes = NodeAssembler::OpenNodesInLayerOrder(height) * impl->BricksWithBound(2);
    const bool inMemory = converting && height > 0 && slabBytes + nodeBytes < bound;
    std::unique_ptr<NodeAssembler> assembler;
    if (inMemory)
        assembler = std::make_unique<NodeAssembler>(*impl, frame);
    impl->m_innerNodesBuilt = inMemory;

    const Raster::DataType type =
        ProjectIO::DataTypeAndChannelToRasterType(impl->m_input.GetDataType(), impl->m_input.GetChannelsCount());
    // A slab is held as its bricks: the planes are cut straight into them and each
    // brick goes to the project as it is, without a copy. Fresh bricks read zero, so
    // whatever lies outside the image needs no clearing, and since every slab has
    // bricks of its own, the next slab's planes are read while this slab's bricks
    // are handed on. Each slab holds its share of the budget until its last brick
    // task is done.
    const glm::ivec3 imageSize = image;

    for (int layer = 0; layer < scale; ++layer)
        for (int s = 0; s < slabCount; ++s)
        {
            const int firstRow = s * slabHeight;
            const int imageRows = std::clamp(image.y - firstRow, 0, slabHeight);
            auto slabShare = std::make_shared<MemoryReservation>(impl->Reserve(slabBytes));
            auto bricks = std::make_shared<std::vector<Raster>>();
            bricks->reserve(static_cast<size_t>(scale) * rowsPerSlab);
            for (int yi = 0; yi < rowsPerSlab; ++yi)
                for (int xi = 0; xi < scale; ++xi)
                    bricks->push_back(Raster::ConstructEmpty(type, brick));

            impl->m_slabReadFailed = false;
            for (int j = 0; j < brick.z; ++j)
            {
                const int z = layer * brick.z + j;
                if (z >= image.z || imageRows == 0)
                    continue;
                impl->m_taskManager.PushBack(new Task(
                    [impl, bricks, planeBytes, sourceFrame, z, j, firstRow, imageRows, scale, brick, imageSize,
                     input = impl->m_input](Task::OnComplete&) mutable
                    {
                        MemoryReservation reservation = impl->Reserve(2 * planeBytes);
                        const glm::ivec3 planeSize(imageSize.x, imageSize.y, 1);
                        Raster plane =
                            ConversionDriverImpl::ReadInput(input, glm::ivec3(0, 0, z), planeSize, sourceFrame);
                        plane.AssignMemoryReservation(reservation);
                        if (!plane.Valid() || plane.GetDataType() != bricks->front().GetDataType() ||
                            !CutPlane(plane, firstRow, imageRows, j, scale, brick, *bricks))
                        {
                            // Without this plane the slab's bricks would carry stale voxels.
                            LogMessage(LogError, "Plane %d of time point %d could not be read.", z, sourceFrame);
                            ZVLOG_LOCATION();
                            impl->m_slabReadFailed = true;
                        }
                    }));
            }
            impl->m_taskManager.WaitUntilIdle();

            const bool readFailed = impl->m_slabReadFailed;
            for (int xi = 0; xi < scale; ++xi)
                for (int yi = 0; yi < rowsPerSlab; ++yi)
                {
                    const int path = table[glm::ivec3(xi, yi + s * rowsPerSlab, layer)];
                    const glm::ivec3 offset = glm::ivec3(xi, yi + s * rowsPerSlab, layer) * brick;
                    Raster block = readFailed ? Raster() : (*bricks)[static_cast<size_t>(yi * scale + xi)];
                    impl->m_taskManager.PushBack(new Task(
                        [impl, block, path, offset, frame, slabShare, assembler = assembler.get(),
                         project = impl->m_project](Task::OnComplete&) mutable
                        {
                            MemoryReservation reservation = impl->Reserve(2 * impl->BricksWithBound(1));
                            // An invalid brick makes the project report the conversion as failed.
                            block.AssignMemoryReservation(reservation);
                            impl->RecordOverhang(path, offset);
                            const bool keep = project.GetStatus() != ProjectIO::PS_CONVERTING;
                            project.AddBlock(block, frame, path, reservation, keep);
                            impl->AddProgress(1);
                            if (assembler)
                                assembler->Add(path, block);
                        }));
                }
            // Each brick task holds its own brick: the next slab gets new ones.
            bricks.reset();
        }
    // The assembler lives until the last brick has reached it.
    impl->m_taskManager.WaitUntilIdle();
}
