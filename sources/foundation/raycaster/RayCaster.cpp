#include "foundation/raycaster/RayCaster.h"

#include "foundation/voxels/raster/Raster.h"
#include "tqframework/logging/Logging.h"

#include <epoxy/gl.h>
#include <glm/geometric.hpp>
#include <glm/gtc/matrix_transform.hpp>

#include <algorithm>
#include <cmath>

namespace
{
constexpr size_t kProfileSlots = 256;
constexpr int kInitialSamples = 256;

// The integer square root, exact for every size a grid can have.
int IntegerSqrt(size_t count)
{
    size_t side = static_cast<size_t>(std::sqrt(static_cast<double>(count)));
    while (side * side > count)
        --side;
    while ((side + 1) * (side + 1) <= count)
        ++side;
    return static_cast<int>(side);
}
} // namespace

RayCaster::RayCaster(IRayCasterHost* host)
    : m_host(host), m_intensityProfile(kProfileSlots, glm::vec4(0.0f)), m_meanProfile(kInitialSamples, 0.0f),
      m_rayValues(1, std::vector<float>(kInitialSamples, 0.0f))
{
    // The result colour map's texture; without a context there is nothing to
    // name.
    if (m_host != nullptr && m_host->HasGraphics())
    {
        GLuint name = 0;
        glGenTextures(1, &name);
        m_texture = name;
    }
}

RayCaster::~RayCaster() = default;

void RayCaster::SetDistanceThresholds(const glm::vec2& thresholds)
{
    m_distanceThresholds = thresholds;
    m_needsDetect = true;
}

glm::vec3 RayCaster::GetBoxSize() const
{
    return glm::vec3(glm::length(glm::vec3(m_modelMatrix[0])), glm::length(glm::vec3(m_modelMatrix[1])),
                     glm::length(glm::vec3(m_modelMatrix[2]))) *
           2.0f;
}

void RayCaster::ComputeSampleCount(const glm::vec3& voxelSize)
{
    const glm::vec3 width = 2.0f * glm::vec3(m_modelMatrix[0]) / voxelSize;
    const float s = std::round(glm::length(width) * 0.8f);
    // Also catches a zero voxel size, whose width is not a number.
    const float count = std::isfinite(s) ? std::clamp(s, 1.0f, GetMaxSampleCount()) : 1.0f;
    m_sampleCount = glm::vec2(count);
}

void RayCaster::SetPass(bool expanded, const glm::mat4& savedModelMatrix)
{
    m_passExpanded = expanded;
    m_savedModelMatrix = savedModelMatrix;
}

int RayCaster::GetGridSide() const
{
    return IntegerSqrt(m_rayPositions.size());
}

void RayCaster::SetBlockRanges(const std::vector<std::vector<float>>& values,
                               const std::vector<std::vector<float>>& second,
                               const std::vector<std::vector<float>>& weights)
{
    if (values.empty() || values.front().empty())
        return;
    const size_t n = values.front().size();
    const size_t rays = values.size();
    const auto sameShape = [n, rays](const std::vector<std::vector<float>>& list)
    {
        return list.size() == rays &&
               std::all_of(list.begin(), list.end(), [n](const auto& ray) { return ray.size() == n; });
    };
    if (!sameShape(values) || !sameShape(weights))
    {
        LogMessage(LogWarning,
                   "Ray samples ignored: %zu rays of %zu samples do not come with "
                   "one weight each.",
                   rays, n);
        return;
    }

    m_samplesPerRay = static_cast<int32_t>(n);
    m_rayValues = values;
    m_rayWeights = weights;
    m_raySecond = second;

    std::vector<double> sums(n, 0.0), weightSums(n, 0.0);
    for (size_t r = 0; r < rays; ++r)
    {
        std::vector<float>& value = m_rayValues[r];
        std::vector<float>& weight = m_rayWeights[r];
        for (size_t j = 0; j < n; ++j)
        {
            const float w = weights[r][j];
            weightSums[j] += w;
            sums[j] += values[r][j];
            if (w == 0.0f)
            {
                // A gap carries the previous (normalised) sample forward; at the
                // first sample there is nothing before it and the value stays.
                if (j > 0)
                {
                    weight[j] = 1.0f;
                    value[j] = value[j - 1];
                }
            }
            else
                value[j] = w > 0.0f ? values[r][j] / w : 0.0f;
        }
    }

    m_meanProfile.assign(n, 0.0f);
    for (size_t j = 0; j < n; ++j)
        m_meanProfile[j] = weightSums[j] > 0.0 ? static_cast<float>(sums[j] / weightSums[j]) : 0.0f;

    m_intensityProfile.assign(kProfileSlots, glm::vec4(0.0f));
    const float step = 255.0f / static_cast<float>(n);
    float largest = 0.0f;
    for (size_t j = 0; j < n; ++j)
    {
        const float m = m_meanProfile[j];
        const size_t slot = std::min(static_cast<size_t>(std::round(static_cast<float>(j) * step)), kProfileSlots - 1);
        m_intensityProfile[slot] = glm::vec4(m);
        largest = std::max(largest, m);
    }
    if (largest > 0.0f)
        for (glm::vec4& entry : m_intensityProfile)
            entry *= 1.0f / largest;

    m_hasRays = true;
    m_needsDetect = true;

    const int side = IntegerSqrt(rays);
    m_rayPositions.clear();
    m_rayPositions.reserve(static_cast<size_t>(side) * static_cast<size_t>(side));
    for (int i = 0; i < side; ++i)
        for (int k = 0; k < side; ++k)
            m_rayPositions.emplace_back((static_cast<float>(k) + 0.5f) / static_cast<float>(side) * 2.0f - 1.0f,
                                        (static_cast<float>(i) + 0.5f) / static_cast<float>(side) * 2.0f - 1.0f);
}

void RayCaster::DetectSurfaces()
{
    m_rayHits.clear();
    m_avgThickness = 0.0f;
    m_porosity = 0.0f;
    m_missCount = 0;
    m_needsDetect = false;
    // Until a cast measures the sheet there is nothing to show.
    m_resultsAvailable = false;

    const int n = m_samplesPerRay;
    const std::vector<float>& profile = m_meanProfile;
    if (n <= 0 || profile.size() < static_cast<size_t>(n))
        return;
    const int lo =
        std::clamp(static_cast<int>(std::lround(static_cast<float>(n - 1) * m_distanceThresholds.x)), 0, n - 1);
    const int hi =
        std::clamp(static_cast<int>(std::lround(static_cast<float>(n - 1) * m_distanceThresholds.y)), 0, n - 1);

    float refFront = 0.0f, refBack = 0.0f;
    if (profile[lo] > 0.0f)
        refFront = profile[lo];
    else
        for (int j = lo + 1; j <= hi - 1 && refFront == 0.0f; ++j)
            if (profile[j] > 0.0f)
                refFront = profile[j];
    if (profile[hi] > 0.0f)
        refBack = profile[hi];
    else
        for (int j = hi - 1; j >= lo + 1 && refBack == 0.0f; --j)
            if (profile[j] > 0.0f)
                refBack = profile[j];

    const int side = GetGridSide();
    const size_t rays = std::min(static_cast<size_t>(side) * static_cast<size_t>(side), m_rayValues.size());
    const float fn = static_cast<float>(n);
    bool anyThick = false;
    m_rayHits.reserve(rays);
    for (size_t r = 0; r < rays; ++r)
    {
        const std::vector<float>& v = m_rayValues[r];
        int t = -1, o = -1;
        for (int j = 0; j < n && (t == -1 || o == -1); ++j)
        {
            const int k = n - 1 - j;
            if (t == -1 && v[j] > 0.1f * refFront)
                t = j;
            if (o == -1 && v[k] > 0.1f * refBack)
                o = k;
        }
        if (o < t)
            t = o = (lo + hi) / 2;
        RayHit hit;
        hit.front = 1.0f - (2.0f / fn) * (static_cast<float>(t) + 0.5f);
        hit.back = 1.0f - (2.0f * static_cast<float>(o) / fn + 1.0f / fn);
        hit.ratio = 0.0f;
        if (hit.front > 1.0f)
            ++m_missCount;
        anyThick = anyThick || hit.front > hit.back;
        m_rayHits.push_back(hit);
    }
    if (anyThick)
        CastRays();
}

void RayCaster::ResetSites()
{
    m_intensityProfile.assign(kProfileSlots, glm::vec4(0.0f));
    m_hasRays = false;
    m_needsDetect = false;
    m_modelMatrix = glm::mat4(0.0f);
}

void RayCaster::SaveSite()
{
    if (!m_casting)
        return;
    m_savedSites[m_nextSiteKey] = CurrentSite();
    ++m_nextSiteKey;
    m_casting = false;
    ResetSites();
    MarkMenus();
}

void RayCaster::DeleteSavedSites()
{
    // Peers read the identity placement as "no sites" and clear theirs.
    if (IRayCasterSharing* sharing = m_host != nullptr ? m_host->GetRayCasterSharing() : nullptr)
        sharing->UpdateRayCasterTransform(glm::mat4(1.0f));
    m_savedSites.clear();
    m_nextSiteKey = 0;
}

void RayCaster::ClearSiteLabels()
{
    m_resultLabels.clear();
    m_numberLabels.clear();
}

glm::mat4 RayCaster::ComputeLaunchPlacement(const RayCasterLaunchFrame& frame)
{
    const glm::vec3& lo = frame.boundsMin;
    const glm::vec3& hi = frame.boundsMax;
    // For a box centred on the origin the third component is its top.
    const glm::vec3 centre((lo.x + hi.x) * 0.5f, (lo.y + hi.y) * 0.5f, (hi.z - lo.z) * 0.5f);
    glm::mat4 rx(1.0f);
    rx[1] = glm::vec4(0.0f, 0.0f, 1.0f, 0.0f);
    rx[2] = glm::vec4(0.0f, -1.0f, 0.0f, 0.0f);
    glm::mat4 a = rx * frame.correctedInverse * frame.rotation;
    a[3] = glm::vec4(centre, 1.0f);
    const glm::vec3 extent = (hi - lo) * frame.dimensions * frame.scale * 0.5f;
    const float w = std::min(extent.x, extent.y);
    const float u = extent.z;
    return a * glm::scale(glm::mat4(1.0f), glm::vec3(w, u, w)) *
           glm::translate(glm::mat4(1.0f), glm::vec3(0.0f, -1.0f, 0.0f));
}

double RayCaster::AreaUnitFactor(const std::string& unit)
{
    if (unit == "nm")
        return 1e-18;
    if (unit == "\xCE\xBCm")
        return 1e-12;
    if (unit == "mm")
        return 1e-6;
    if (unit == "cm")
        return 1e-4;
    return 1.0;
}
