#include "foundation/raycaster/RayCaster.h"

#include "foundation/raycaster/BoundingBox.h"
#include "foundation/raycaster/RegionGrayLevels.h"
#include "foundation/raycaster/SheetMesh.h"
#include "foundation/voxels/raster/Raster.h"
#include "projectfileio/metadata/CoordinateFrame.h"
#include "tqframework/logging/Logging.h"
#include "tqframework/tqscene/MeshCollider.h"

#include <glm/geometric.hpp>
#include <glm/matrix.hpp>

#include <algorithm>
#include <array>
#include <cmath>

namespace
{
// Beyond this a region read is refused even at the coarsest level: it could not
// be held.
constexpr double kRegionByteCeiling = 512.0 * 1024.0 * 1024.0;

float MedianOf(std::vector<float>& values)
{
    std::nth_element(values.begin(), values.begin() + static_cast<std::ptrdiff_t>(values.size() / 2), values.end());
    return values[values.size() / 2];
}
} // namespace

void RayCaster::MedianFilter(int h)
{
    const int side = GetGridSide();
    if (h <= 0 || side <= 2 * h)
        return;
    std::vector<RayHit> filtered = m_rayHits;
    std::vector<float> fronts, backs;
    for (int row = h; row < side - h; ++row)
        for (int col = h; col < side - h; ++col)
        {
            fronts.clear();
            backs.clear();
            for (int dr = -h; dr <= h; ++dr)
                for (int dc = -h; dc <= h; ++dc)
                {
                    const RayHit& hit = m_rayHits[static_cast<size_t>((row + dr) * side + col + dc)];
                    fronts.push_back(hit.front);
                    backs.push_back(hit.back);
                }
            RayHit& out = filtered[static_cast<size_t>(row * side + col)];
            out.front = MedianOf(fronts);
            out.back = MedianOf(backs);
        }
    m_rayHits = std::move(filtered);
}

void RayCaster::TrimExpandedPass(int h)
{
    const int side = GetGridSide();
    const int keep = h + 1;
    const glm::mat4 inverse = glm::inverse(m_savedModelMatrix);
    std::vector<RayHit> hits;
    std::vector<glm::vec2> positions;
    std::vector<std::vector<float>> values;
    for (int row = keep; row < side - keep; ++row)
        for (int col = keep; col < side - keep; ++col)
        {
            const size_t i = static_cast<size_t>(row * side + col);
            const glm::vec2 p = m_rayPositions[i];
            const glm::vec4 f = inverse * m_modelMatrix * glm::vec4(p.x, m_rayHits[i].front, p.y, 1.0f);
            const glm::vec4 b = inverse * m_modelMatrix * glm::vec4(p.x, m_rayHits[i].back, p.y, 1.0f);
            hits.push_back({f.y, b.y, 0.0f});
            positions.emplace_back(f.x, f.z);
            values.push_back(std::move(m_rayValues[i]));
        }
    m_rayHits = std::move(hits);
    m_rayPositions = std::move(positions);
    m_rayValues = std::move(values);
    m_modelMatrix = m_savedModelMatrix;
    m_passExpanded = false;
    m_savedModelMatrix = glm::mat4(1.0f);
}

void RayCaster::CastRays()
{
    m_resultsAvailable = false;
    RayCasterVolume volume;
    if (m_host == nullptr || !m_host->GetVolume(volume))
        return;
    if (m_rayHits.size() != m_rayPositions.size())
        return;

    const int h = volume.medianFilterSize / 2;
    MedianFilter(h);
    if (m_passExpanded)
        TrimExpandedPass(h);

    const int side = GetGridSide();
    const size_t rays = m_rayHits.size();
    std::vector<glm::vec3> front(rays), back(rays);
    for (size_t i = 0; i < rays; ++i)
    {
        const glm::vec2 p = m_rayPositions[i];
        front[i] = BoxPoint(glm::vec3(p.x, m_rayHits[i].front, p.y));
        back[i] = BoxPoint(glm::vec3(p.x, m_rayHits[i].back, p.y));
    }

    // Without two rays per side there is no surface and no direction to measure
    // along.
    if (side < 2)
    {
        m_meanNormal = glm::vec3(0.0f);
        return;
    }
    const std::vector<uint32_t> triangles = GridTriangles(side);
    m_meanNormal = MeanUnitNormal(front, triangles);

    MeasureThickness(front, back, triangles);
    ClassifyRegion(volume, front, back, triangles);
    m_resultsAvailable = std::isfinite(m_avgThickness) && std::isfinite(m_porosity) && m_meanNormal != glm::vec3(0.0f);
}

void RayCaster::MeasureThickness(const std::vector<glm::vec3>& front, const std::vector<glm::vec3>& back,
                                 const std::vector<uint32_t>& triangles)
{
    MeshCollider backSurface;
    std::vector<float> vertices = FlattenPoints(back);
    std::vector<uint32_t> indices = triangles;
    backSurface.SetGeometry(vertices, indices);

    double sum = 0.0;
    int count = 0;
    float largest = 0.0f;
    for (size_t i = 0; i < m_rayHits.size(); ++i)
    {
        float d = 0.0f;
        if (backSurface.RayCastDistance(front[i], m_meanNormal, d))
        {
            sum += d;
            ++count;
            m_rayHits[i].back = d;
            largest = std::max(largest, d);
        }
        else
            m_rayHits[i].ratio = -1.0f;
    }
    m_avgThickness = static_cast<float>(sum / count);
    for (RayHit& hit : m_rayHits)
        if (hit.ratio != -1.0f)
            hit.ratio = hit.back / largest;
}

void RayCaster::ClassifyRegion(const RayCasterVolume& volume, const std::vector<glm::vec3>& front,
                               const std::vector<glm::vec3>& back, const std::vector<uint32_t>& triangles)
{
    const float y0 = 1.0f - 2.0f * m_distanceThresholds.x;
    const float y1 = 1.0f - 2.0f * m_distanceThresholds.y;
    const std::array<glm::vec3, 8> corners = {BoxPoint({-1.0f, y0, -1.0f}), BoxPoint({1.0f, y0, -1.0f}),
                                              BoxPoint({-1.0f, y0, 1.0f}),  BoxPoint({1.0f, y0, 1.0f}),
                                              BoxPoint({-1.0f, y1, -1.0f}), BoxPoint({1.0f, y1, -1.0f}),
                                              BoxPoint({-1.0f, y1, 1.0f}),  BoxPoint({1.0f, y1, 1.0f})};

    double area = static_cast<double>(glm::length(corners[1] - corners[0]) * glm::length(corners[2] - corners[0]));
    m_crossSectionArea = static_cast<float>(area * AreaUnitFactor(volume.unit));

    BoundingBox bounds;
    for (const glm::vec3& corner : corners)
        bounds.Extend(corner);
    ProjectIO::CoordinateFrame frame(volume.voxelSize, volume.stackSize / volume.voxelSize);
    frame.SetOrigin(ProjectIO::CoordinateFrame::Center);
    frame.SetUnits(ProjectIO::CoordinateFrame::PhysicalUnits);
    const glm::vec3 vmin = glm::floor(
        frame.FromCustomFrame(bounds.min, ProjectIO::CoordinateFrame::BottomLeft, ProjectIO::CoordinateFrame::Voxels));
    const glm::vec3 vmax = glm::ceil(
        frame.FromCustomFrame(bounds.max, ProjectIO::CoordinateFrame::BottomLeft, ProjectIO::CoordinateFrame::Voxels));

    const RegionLevel level = ChooseRegionLevel(vmin, vmax, Raster::GetBytesPerVoxel(volume.voxelType),
                                                volume.pyramidHeight, kRegionByteLimit);
    m_regionLevelsUp = level.levelsUp;
    m_avgGray = 0.0;
    m_boxGraySum = 0.0;
    m_coreGraySum = 0.0;
    m_coreVoxelCount = 0.0;
    m_regionReadSize = glm::ivec3(0);
    if (!std::isfinite(vmin.x + vmin.y + vmin.z + vmax.x + vmax.y + vmax.z) || level.bytes > kRegionByteCeiling)
    {
        LogMessage(LogWarning, "The ray caster's region of %.0f bytes is too large to classify.", level.bytes);
        m_porosity = std::nanf("");
        return;
    }

    const Raster region =
        m_host->ReadRegion(volume.pyramidHeight - level.levelsUp, level.origin * level.scale, level.size * level.scale);
    if (!region.Valid() && glm::all(glm::greaterThan(level.size, glm::vec3(0.0f))))
        LogMessage(LogWarning, "The ray caster could not read its region of the volume.");
    m_regionReadSize = region.Valid() ? region.GetSize() : glm::ivec3(0);

    MeshCollider sheet;
    {
        std::vector<float> vertices = FlattenPoints(front);
        const std::vector<float> backVertices = FlattenPoints(back);
        vertices.insert(vertices.end(), backVertices.begin(), backVertices.end());
        std::vector<uint32_t> indices = SheetTriangles(GetGridSide(), triangles);
        sheet.SetGeometry(vertices, indices);
    }
    MeshCollider box;
    {
        std::vector<float> vertices = FlattenPoints(std::vector<glm::vec3>(corners.begin(), corners.end()));
        std::vector<uint32_t> indices = BoxTriangles();
        box.SetGeometry(vertices, indices);
    }

    uint64_t filled = 0, empty = 0;
    const float lowCore = 0.125f * m_avgThickness;
    const float highCore = 0.875f * m_avgThickness;
    const glm::ivec3 size = m_regionReadSize;
    for (int z = 0; z < size.z; ++z)
        for (int y = 0; y < size.y; ++y)
        {
            const uint8_t* row = region.GetScanLinePtr(y, z, true);
            for (int x = 0; x < size.x; ++x)
            {
                const glm::vec3 voxel = level.origin * level.scale + glm::vec3(x, y, z) * level.scale;
                const glm::vec3 position = frame.ToCustomFrame(voxel, ProjectIO::CoordinateFrame::BottomLeft,
                                                               ProjectIO::CoordinateFrame::Voxels);
                const double v = GrayLevelAt(row, x, volume.voxelType);
                float distance = 0.0f;
                int crossings = 0;
                if (sheet.RayCast(position, m_meanNormal, distance, crossings) && crossings > 0 && crossings % 2 == 1)
                {
                    m_boxGraySum += v;
                    if (distance >= lowCore && distance <= highCore)
                    {
                        if (v != 0.0)
                        {
                            m_avgGray += v;
                            ++filled;
                        }
                        else
                            ++empty;
                    }
                }
                else if (box.RayCast(position, m_meanNormal, distance, crossings) && crossings > 0 &&
                         crossings % 2 == 1)
                    m_boxGraySum += v;
            }
        }

    m_boxGraySum *= std::pow(8.0, level.levelsUp);
    const double core = static_cast<double>(filled + empty);
    m_coreVoxelCount = core;
    m_coreGraySum = m_avgGray;
    m_avgGray = m_coreGraySum / core;
    m_porosity = static_cast<float>(static_cast<double>(empty) / core);
}
