#include "foundation/voxels/autoannotation/autocounting/counter/ClimberPass.h"

#include "foundation/voxels/autoannotation/autocounting/KdTree.h"
#include "foundation/voxels/projectaccess/ProjectBlockAccess.h"
#include "foundation/voxels/raster/Raster.h"

#include <glm/common.hpp>
#include <glm/geometric.hpp>

#include <algorithm>
#include <map>
#include <set>
#include <tuple>

namespace
{
struct PositionLess
{
    bool operator()(const glm::vec3& a, const glm::vec3& b) const
    {
        return std::tie(a.x, a.y, a.z) < std::tie(b.x, b.y, b.z);
    }
};

struct Edge
{
    size_t from;
    size_t to;
    float overlap;
};

// Pairs of points whose overlap is below this are not the same object.
constexpr float s_minOverlap = 0.1f;

glm::vec3 ToFloat(const point_t& p)
{
    return glm::vec3(static_cast<float>(p[0]), static_cast<float>(p[1]), static_cast<float>(p[2]));
}
} // namespace

ClimberPass::ClimberPass(const glm::vec3& voxelSize, const glm::vec3& kernelExtent)
    : m_voxelSize(voxelSize), m_kernelExtent(kernelExtent)
{
}

void ClimberPass::Setup(std::shared_ptr<VoxelGrid> grid, std::shared_ptr<Raster> raster, const glm::vec3& centre,
                        const glm::vec3& scale)
{
    m_grid = std::move(grid);
    m_raster = std::move(raster);
    m_centre = centre;
    m_scale = scale;
}

glm::ivec3 ClimberPass::Window(const glm::vec3& scale) const
{
    glm::ivec3 w(1);
    for (int axis = 0; axis < 3; ++axis)
        if (scale[axis] > 0.0f)
            w[axis] = std::max(1, static_cast<int>(std::max(m_kernelExtent[axis], scale[axis]) / scale[axis]));
    return w;
}

std::vector<glm::vec3> ClimberPass::Run()
{
    return FilterPoints(ClimbOnGpu());
}

std::vector<glm::vec3> ClimberPass::ClimbOnCpu(const Raster& raster, const glm::vec3& centre,
                                               const glm::vec3& scale) const
{
    std::vector<glm::vec3> candidates;
    if (!raster.Valid() || raster.GetDataType() != Raster::R8)
        return candidates;
    // Shares the bytes: the window maximum reads through a non-const handle.
    Raster field = raster;
    const glm::ivec3 rs = field.GetSize();
    const glm::ivec3 w = Window(scale);
    for (int sx = 0; sx < rs.x; sx += w.x)
        for (int sy = 0; sy < rs.y; sy += w.y)
            for (int sz = 0; sz < rs.z; sz += w.z)
            {
                glm::ivec3 p(sx, sy, sz);
                for (int i = 0;; ++i)
                {
                    const glm::ivec3 lo = glm::max(glm::ivec3(0), p - w);
                    const glm::ivec3 hi = glm::min(rs, p + w + 1);
                    const uint8_t largest = GetMaxValue(field, lo, hi);
                    int64_t n = 0;
                    int64_t sum[3] = {0, 0, 0};
                    for (int z = lo.z; z < hi.z; ++z)
                        for (int y = lo.y; y < hi.y; ++y)
                        {
                            const uint8_t* row = field.GetScanLinePtr(y, z, true);
                            for (int x = lo.x; x < hi.x; ++x)
                                if (row[x] == largest)
                                {
                                    ++n;
                                    sum[0] += x;
                                    sum[1] += y;
                                    sum[2] += z;
                                }
                        }
                    // Rounds halves away from zero, exactly: the centroid is never negative.
                    glm::ivec3 next;
                    for (int axis = 0; axis < 3; ++axis)
                        next[axis] = static_cast<int>((2 * sum[axis] + n) / (2 * n));
                    const bool stays = next == p;
                    p = next;
                    if (stays || i >= kMaxSteps)
                        break;
                }
                if (field.GetScanLinePtr(p.y, p.z, true)[p.x] < kAcceptedValue)
                    continue;
                const glm::vec3 voxel = glm::vec3(p) + 0.5f - glm::vec3(rs) * 0.5f;
                candidates.push_back(voxel * m_voxelSize * scale + centre);
            }
    return candidates;
}

float ClimberPass::Overlap(float d, float r)
{
    const float D = r + r;
    if (d >= D)
        return 0.0f;
    if (d == 0.0f)
        return 1.0f;
    const float v = (4.0f * r + d) * 0.2617994f * (D - d) * (D - d);
    return v / (4.1887903f * r * r * (r + r) - v);
}

void ClimberPass::StartStage(uint64_t total)
{
    m_progressBase = m_progressBase + 0.2f;
    m_progressDone = 0;
    m_progressTotal = std::max<uint64_t>(total, 1);
}

std::vector<glm::vec3> ClimberPass::FilterPoints(const std::vector<glm::vec3>& candidates)
{
    const float r = m_kernelExtent.x;
    const float D = 2.0f * r;

    std::map<glm::vec3, float, PositionLess> weights;
    for (const glm::vec3& c : candidates)
        weights[c] += 1.0f;
    const size_t count = weights.size();
    pointVec points;
    std::vector<float> w;
    points.reserve(count);
    w.reserve(count);
    for (const auto& [position, weight] : weights)
    {
        points.push_back({position.x, position.y, position.z});
        w.push_back(weight);
    }

    m_progressTotal = std::max<uint64_t>(count, 1);
    if (count == 0)
    {
        m_progressDone = 1;
        m_progressTotal = 1;
        return {};
    }
    const KdTree tree(points);
    std::vector<std::vector<size_t>> neighbourhoods(count);
    for (size_t i = 0; i < count; ++i)
    {
        neighbourhoods[i] = tree.IndicesWithinRadius(points[i], static_cast<double>(D));
        ++m_progressDone;
    }

    StartStage(count);
    std::vector<Edge> edges;
    for (size_t i = 0; i < count; ++i)
    {
        for (size_t j : neighbourhoods[i])
        {
            if (j == i)
                continue;
            const float t = Overlap(glm::distance(ToFloat(points[i]), ToFloat(points[j])), r);
            if (t > s_minOverlap)
                edges.push_back({i, j, t});
        }
        ++m_progressDone;
    }

    StartStage(edges.size());
    std::vector<std::pair<size_t, float>> scores(count);
    for (size_t i = 0; i < count; ++i)
        scores[i] = {i, w[i]};
    for (const Edge& e : edges)
    {
        scores[e.from].second += w[e.to] * e.overlap;
        scores[e.to].second += w[e.from] * e.overlap;
        ++m_progressDone;
    }
    std::stable_sort(scores.begin(), scores.end(), [](const auto& a, const auto& b) { return a.second > b.second; });

    StartStage(count);
    std::vector<bool> visited(count, false);
    std::map<size_t, std::vector<size_t>> clusters;
    for (const auto& [seed, score] : scores)
    {
        (void)score;
        ++m_progressDone;
        if (visited[seed])
            continue;
        std::vector<size_t>& members = clusters[seed];
        const glm::vec3 ps = ToFloat(points[seed]);
        for (size_t j : neighbourhoods[seed])
        {
            const float d = glm::distance(ps, ToFloat(points[j]));
            if (d < D && (d == 0.0f || Overlap(d, r) > s_minOverlap))
            {
                members.push_back(j);
                visited[j] = true;
            }
        }
    }

    StartStage(clusters.size());
    std::vector<glm::vec3> merged;
    merged.reserve(clusters.size());
    for (const auto& [seed, members] : clusters)
    {
        (void)seed;
        float total = 0.0f;
        for (size_t m : members)
            total += w[m];
        glm::vec3 point(0.0f);
        for (size_t m : members)
            point += ToFloat(points[m]) * (1.0f / total * w[m]);
        merged.push_back(point);
        ++m_progressDone;
    }
    return merged;
}

float ClimberPass::GetProgress() const
{
    const uint64_t total = m_progressTotal;
    return m_progressBase + 0.2f * static_cast<float>(m_progressDone) / static_cast<float>(std::max<uint64_t>(total, 1));
}
