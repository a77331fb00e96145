#include "projectfileio/MaskOctreeReader.h"

#include "projectfileio/BlockTree.h"
#include "projectfileio/MaskFileLayout.h"
#include "projectfileio/Record.h"
#include "tqframework/logging/Logging.h"
#include "tqframework/tqassert.h"
#include "tqframework/tqfilesystem/FileSystem.h"

#include <boost/filesystem/operations.hpp>

#include <cmath>
#include <limits>
#include <stdexcept>

namespace
{
// 2^exponent as a float scale; exponents below 0 only arise for levels past the
// tree's height.
double Power(double base, int exponent)
{
    return std::pow(base, exponent);
}

int CellCoordinate(float point, double extent)
{
    const double cell = std::floor(static_cast<double>(point) / extent);
    // Outside the integer range (or not a number) counts as the smallest integer.
    if (!(cell >= static_cast<double>(std::numeric_limits<int>::min()) &&
          cell <= static_cast<double>(std::numeric_limits<int>::max())))
        return std::numeric_limits<int>::min();
    return static_cast<int>(cell);
}
} // namespace

MaskOctreeReader::MaskOctreeReader()
{
    m_project = ProjectIO::Project(nullptr);
}

glm::ivec3 MaskOctreeReader::GetMaskBlockSize() const
{
    return ProjectIO::MaskFileLayout::BlockSize(m_mainHeader.blockSize);
}

uint64_t MaskOctreeReader::GetMaskBlockBytes() const
{
    return ProjectIO::MaskFileLayout::PayloadSize(GetMaskBlockSize());
}

bool MaskOctreeReader::ReadIndex(const TQ::FileHandle& file)
{
    ProjectIO::MainHeader main;
    return ProjectIO::MaskFileLayout::ReadHeaders(file, GetMaskBlockSize(), m_firstHeader, main) &&
           ProjectIO::MaskFileLayout::ReadIndex(file, m_index);
}

void MaskOctreeReader::Init(ProjectIO::Project project, int dataType, int channels, glm::ivec3 blockSize,
                            int frameCount, int pyramidHeight)
{
    m_project = project;
    m_index = ProjectIO::Index();
    m_file = TQ::FileHandle();
    m_mainHeader.blockSize = blockSize;
    m_mainHeader.frameCount = frameCount;
    m_mainHeader.pyramidHeight = pyramidHeight;
    m_mainHeader.channels = channels;
    m_mainHeader.dataType = dataType;
    if (m_project.IsEmpty())
        return;

    boost::filesystem::path path = m_project.GetPathToZvgFile();
    path.replace_extension(".zvk");
    boost::system::error_code error;
    if (!boost::filesystem::is_regular_file(path, error))
        return;
    // The reader never writes, so the file is opened for reading only.
    m_file = TQ::FileSystem::OpenFile(path, TQ::IFile::FILE_READ, TQ::Location::WorkingDir);
    bool usable = false;
    try
    {
        usable = m_file.Valid() && ReadIndex(m_file);
    }
    catch (const std::runtime_error& e)
    {
        LogMessage(LogError, "%s", e.what());
    }
    ZVASSERT(usable, "Zvk file is broken.");
    if (!usable)
        return;
    m_index.Reserve(8, frameCount, pyramidHeight);
}

Raster MaskOctreeReader::GetBlock(int /*timepoint*/, int node, MemoryReservation reservation)
{
    std::lock_guard<std::mutex> callLock(m_callMutex);
    // Masks are kept once per node, in the slot of the bare node id, for every time
    // point.
    const bool inside = node >= 0 && static_cast<uint64_t>(node) < m_index.offsets.size();
    ZVASSERT(inside, "Out of index.");
    if (!inside)
        return Raster();
    const uint64_t offset = m_index.offsets[static_cast<size_t>(node)];
    if (offset == 0)
        LogMessage(LogError, "Out of order block processing: tried to get offset of block at path %d, but it was zero.",
                   node);

    ProjectIO::Record record;
    bool headerRead = false, status = false;
    const uint64_t maskBytes = GetMaskBlockBytes();
    MemoryReservation payloadReservation;
    {
        std::lock_guard<std::mutex> fileLock(m_fileMutex);
        if (m_file.Valid() && offset < m_file.GetSize())
        {
            const size_t position = m_file.Tell();
            m_file.Seek(offset);
            headerRead = record.ReadHeader(m_file);
            // Nothing is taken or allocated for a payload that is not one mask block.
            if (headerRead && static_cast<uint64_t>(record.dataSize) == maskBytes)
            {
                payloadReservation = reservation.SplitOff(maskBytes);
                status = record.ReadData(m_file);
            }
            m_file.Seek(position);
        }
    }
    ZVASSERT(status, "Failed to read block %lld", static_cast<long long>(offset));
    if (headerRead)
    {
        ZVASSERT(record.pyramidPath == node, "Block path %d is not valid", record.pyramidPath);
        ZVASSERT(record.timepoint == 0, "Time point %d is not valid", record.timepoint);
    }
    if (!status)
        return Raster();

    const std::shared_ptr<uint8_t> bytes(record.data, reinterpret_cast<uint8_t*>(record.data.get()));
    Raster raster = Raster::ConstructFromData(Raster::R16, GetMaskBlockSize(), bytes);
    ZVASSERT(raster.Valid() || GetMaskBlockSize() == glm::ivec3(0), "Got invalid raster block");
    if (raster.Valid())
        raster.AssignMemoryReservation(reservation.SplitOff(raster.GetDataSize()));
    return raster;
}

glm::vec3 MaskOctreeReader::GetBlockOffset(unsigned /*timepoint*/, int level, int index)
{
    if (level <= 0 || m_project.IsEmpty())
        return glm::vec3(0.0f);
    const int k = m_project.GetTreeK();
    const int height = m_project.GetPyramidHeight();
    const glm::dvec3 block(m_project.GetBlockSize());
    const double scaleXY = Power(2.0, height - level);
    const double scaleZ = Power(k / 4, height - level);
    const uint64_t u = static_cast<uint64_t>(static_cast<uint32_t>(index));
    glm::dvec3 origin(0.0);
    for (int j = level - 1; j >= 0; --j)
    {
        uint64_t h = 1;
        for (int i = 0; i < j; ++i)
            h *= static_cast<uint64_t>(k);
        const double step = Power(2.0, j);
        if ((u & h) == h)
            origin.x += scaleXY * block.x * step;
        if ((u & 2 * h) == 2 * h)
            origin.y += scaleXY * block.y * step;
        if (k == 8 && (u & 4 * h) == 4 * h)
            origin.z += scaleZ * block.z * step;
    }
    return glm::vec3(origin);
}

std::pair<Raster, glm::vec3> MaskOctreeReader::GetBlockByPoint(unsigned timepoint, int& level, glm::vec3 point)
{
    if (m_project.IsEmpty())
        return {Raster(), glm::vec3(0.0f)};
    const int k = m_project.GetTreeK();
    const int height = m_project.GetPyramidHeight();
    const bool inside = level >= 0 && level <= height && (k == 8 || k == 4);
    ZVASSERT(inside, "Level %d is not in the tree", level);
    if (!inside)
        return {Raster(), glm::vec3(0.0f)};
    const glm::dvec3 block(m_project.GetBlockSize());
    const int axes = k == 8 ? 3 : 2;

    for (;;)
    {
        const double scaleXY = Power(2.0, height - level);
        const glm::dvec3 extent(block.x * scaleXY, block.y * scaleXY, block.z * Power(k / 4, height - level));
        int64_t cell[3] = {CellCoordinate(point.x, extent.x), CellCoordinate(point.y, extent.y),
                           CellCoordinate(point.z, extent.z)};

        // One base-k digit per level, most significant first; per axis the upper
        // half when the cell lies there. Cells outside the volume end at its edges.
        uint64_t u = 0;
        double span[3] = {Power(2.0, level), Power(2.0, level), axes == 3 ? Power(2.0, level) : 1.0};
        for (int digit = level - 1; digit >= 0; --digit)
        {
            uint64_t place = 1;
            for (int i = 0; i < digit; ++i)
                place *= static_cast<uint64_t>(k);
            for (int n = axes - 1; n >= 0; --n)
            {
                const double half = span[n] / 2.0;
                const int64_t upper = static_cast<int64_t>(half);
                if (cell[n] >= upper)
                {
                    cell[n] -= upper;
                    u += (uint64_t(1) << n) * place;
                }
                span[n] = half;
            }
        }
        uint64_t pos = level > 0 ? u + ProjectIO::BlockTree::FirstPathOfLevel(k, level) : 0;
        const glm::vec3 origin = GetBlockOffset(timepoint, level, static_cast<int>(u));

        // The look-up does not depend on the time point.
        if (pos >= m_index.offsets.size() || m_index.offsets[pos] == 0)
            return {Raster(), origin};
        if ((m_index.offsets[pos] & 1) != 0 && pos != 0)
        {
            // Held by an ancestor: climb to the first one that holds its own block.
            do
            {
                --level;
                pos = (pos - 1) / static_cast<uint64_t>(k);
            } while ((m_index.offsets[pos] & 1) != 0 && pos != 0);
            continue;
        }

        // Twice the block: the raw payload and the raster built over it.
        const uint64_t bytes = 2 * GetMaskBlockBytes() + 8;
        MemoryReservation reservation = m_project.GetReserver().Reserve(bytes);
        return {GetBlock(static_cast<int>(timepoint), static_cast<int>(pos), reservation), origin};
    }
}
