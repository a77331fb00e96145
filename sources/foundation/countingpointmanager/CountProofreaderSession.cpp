#include "foundation/countingpointmanager/CountProofreader.h"

#include "configsettings/ConfigManager.h"
#include "foundation/countingpointmanager/PointInBox.h"

#include <algorithm>
#include <cmath>
#include <iterator>

// The regions of a proofreading session, the walk through them and the statistics
// of the visited ones.

namespace
{
// Student's t for 95 % with few samples, and the normal value beyond.
constexpr float kSmallSampleT = 4.3f;
constexpr float kLargeSampleT = 1.96f;
constexpr int kLargeSample = 30;

} // namespace

void CountProofreader::Reset()
{
    m_regionOrigins.clear();
    m_coverage.clear();
    m_visited.clear();
    m_regionCounts.clear();
    m_regionTimes.clear();
    m_falsePositives = 0;
    m_falseNegatives = 0;
    m_regionsVisited = 0;
    m_pointTotal = 0;
}

float CountProofreader::RegionPercentOfBox() const
{
    const glm::vec3 e = glm::abs(m_box.first - m_box.second);
    const float whole = e.x * e.y * e.z;
    if (!(whole > 0.0f))
        return 100.0f;
    return 100.0f * (m_regionSize.x * m_regionSize.y * m_regionSize.z) / whole;
}

bool CountProofreader::DistributePoints(const std::vector<glm::vec3>& points, int32_t regions, bool keepOverfull)
{
    const glm::vec3 e = glm::abs(m_box.first - m_box.second);
    const glm::vec3 min = m_box.first;
    const glm::vec3 max = m_box.second;
    // Regions per axis; one where the size is the whole extent.
    glm::ivec3 split(1);
    for (int axis = 0; axis < 3; ++axis)
        if (m_regionSize[axis] < e[axis])
            split[axis] = static_cast<int>(std::lround(e[axis] / m_regionSize[axis]));
    m_regionOrigins.clear();
    m_regionCounts.clear();
    for (int32_t i = 0; i < regions; ++i)
    {
        // x fastest, then y, then z. Origins come from the index rather than from
        // adding sizes up, so that rounding cannot shift the numbering; the last
        // region of an axis reaches the box's maximum exactly.
        const glm::ivec3 index(i % split.x, (i / split.x) % split.y, i / (split.x * split.y));
        const glm::vec3 origin = min + glm::vec3(index) * m_regionSize;
        glm::vec3 end = origin + m_regionSize;
        for (int axis = 0; axis < 3; ++axis)
            if (index[axis] == split[axis] - 1)
                end[axis] = max[axis];
        const auto inside = std::count_if(points.begin(), points.end(),
                                          [&](const glm::vec3& p) { return PointInBox(p, origin, end); });
        if (inside > kRegionCapacity && !keepOverfull)
            return false;
        m_regionOrigins.push_back(origin);
        m_regionCounts[i] = static_cast<int32_t>(inside);
    }
    return true;
}

void CountProofreader::SetupRegions(const std::vector<glm::vec3>& points)
{
    m_pointTotal = static_cast<int32_t>(points.size());
    m_box = {glm::min(m_box.first, m_box.second), glm::max(m_box.first, m_box.second)};
    const glm::vec3 e = m_box.second - m_box.first;
    m_regionOrigins.clear();
    m_regionCounts.clear();
    m_regionTimes.clear();
    m_coverage.clear();

    if (m_pointTotal <= kRegionCapacity || !(e.x * e.y * e.z > 0.0f))
    {
        // One region: few points, or a box without volume that cannot be divided.
        m_regionOrigins = {m_box.first};
        m_regionSize = e;
        m_regionCount = 1;
        m_regionCounts[0] = m_pointTotal;
        m_regionTimes[0] = 0.0f;
        m_coverage[1] = 100.0f;
        m_percentProofed = static_cast<float>(m_regionsVisited) * RegionPercentOfBox();
        return;
    }

    // The size and number of regions for k divisions per axis, one axis kept whole
    // when the box is thin along it.
    const auto layout = [&e](int k, glm::vec3& size) {
        size = e / static_cast<float>(k);
        bool undivided = true;
        if (3.0f * e.x <= e.y && 3.0f * e.x <= e.z)
            size.x = e.x;
        else if (3.0f * e.y <= e.x && 3.0f * e.y <= e.z)
            size.y = e.y;
        else if (3.0f * e.z <= e.x && 3.0f * e.z <= e.y)
            size.z = e.z;
        else
            undivided = false;
        return undivided ? k * k : k * k * k;
    };
    // Refining stops before a region edge drops below the smallest voxel, and before
    // there are more regions than points: points that lie that close together
    // cannot be separated, and their region stays over-full.
    const auto canRefine = [&](int k) {
        glm::vec3 size;
        const int regions = layout(k, size);
        const float smallest = std::min({size.x, size.y, size.z});
        return regions <= m_pointTotal && smallest >= m_minimumEdge && smallest > 0.0f;
    };

    int k = static_cast<int>(std::ceil(std::cbrt(static_cast<double>(m_pointTotal / kRegionCapacity))));
    k = std::max(k, 1);
    while (true)
    {
        m_regionCount = layout(k, m_regionSize);
        if (DistributePoints(points, m_regionCount, false))
            break;
        if (!canRefine(k + 1))
        {
            DistributePoints(points, m_regionCount, true);
            break;
        }
        ++k;
    }

    const float percent = RegionPercentOfBox();
    for (int32_t i = 0; i < m_regionCount; ++i)
        m_regionTimes[i] = 0.0f;
    for (int32_t step = 1; step <= m_regionCount - 2; ++step)
        m_coverage[step] =
            std::ceil(static_cast<float>(m_regionCount) / static_cast<float>(step)) * percent;
    m_percentProofed = static_cast<float>(m_regionsVisited) * percent;
}

float CountProofreader::GetRegionPercent(int32_t step) const
{
    if (m_coverage.size() < 2)
        return 100.0f;
    const auto above = m_coverage.lower_bound(step);
    if (above != m_coverage.end() && above->first == step)
        return above->second;
    // A step without a coverage answers the nearest one that has it.
    if (above == m_coverage.end())
        return std::prev(above)->second;
    if (above == m_coverage.begin())
        return above->second;
    const auto below = std::prev(above);
    return step - below->first <= above->first - step ? below->second : above->second;
}

int32_t CountProofreader::GetLastRegionKey() const
{
    return m_coverage.empty() ? 2 : m_coverage.rbegin()->first;
}

void CountProofreader::StartSession()
{
    m_currentRegion = m_regionStep == 1 ? 0 : m_random() % (m_regionStep - 1);
    // A step larger than the regions must still start on one.
    if (!m_regionOrigins.empty())
        m_currentRegion = std::clamp(m_currentRegion, 0, static_cast<int32_t>(m_regionOrigins.size()) - 1);
    m_visited.push_back(m_currentRegion);
    m_regionsVisited = 1;
    m_percentProofed = RegionPercentOfBox();
}

bool CountProofreader::NextRegion()
{
    const int64_t next = static_cast<int64_t>(m_currentRegion) + m_regionStep;
    if (next < 0 || next >= static_cast<int64_t>(m_regionOrigins.size()))
        return false;
    m_currentRegion = static_cast<int32_t>(next);
    if (std::find(m_visited.begin(), m_visited.end(), m_currentRegion) == m_visited.end())
    {
        m_visited.push_back(m_currentRegion);
        ++m_regionsVisited;
        m_percentProofed = static_cast<float>(m_regionsVisited) * RegionPercentOfBox();
    }
    return true;
}

void CountProofreader::PreviousRegion()
{
    if (m_currentRegion - m_regionStep >= 0)
        m_currentRegion -= m_regionStep;
}

void CountProofreader::CountAddition(bool add)
{
    const int32_t change = add ? 1 : -1;
    m_falseNegatives += change;
    m_regionCounts[m_currentRegion] += change;
}

void CountProofreader::CountDeletion(bool add)
{
    const int32_t change = add ? 1 : -1;
    m_falsePositives += change;
    m_regionCounts[m_currentRegion] -= change;
}

CountProofreader::Box CountProofreader::GetRegionBox() const
{
    if (m_currentRegion < 0 || m_currentRegion >= static_cast<int32_t>(m_regionOrigins.size()))
        return {glm::vec3(0.0f), glm::vec3(0.0f)};
    const glm::vec3 origin = m_regionOrigins[static_cast<size_t>(m_currentRegion)];
    if (!ConfigManager::GetBoolVariable("showProofRegionOvelap"))
        return {origin, origin + m_regionSize};
    const glm::vec3 margin = 0.1f * m_regionSize;
    return {origin - margin, origin + m_regionSize + margin};
}

glm::vec3 CountProofreader::ComputeStatistics() const
{
    std::vector<float> samples;
    for (const auto& [region, seconds] : m_regionTimes)
    {
        if (!(seconds > 0.0f) && region != m_currentRegion)
            continue;
        // A region without a count (a stored session that lacks it) counts 0.
        const auto count = m_regionCounts.find(region);
        samples.push_back(count == m_regionCounts.end() ? 0.0f : static_cast<float>(count->second));
    }
    if (samples.empty())
        return glm::vec3(0.0f);
    const float k = static_cast<float>(samples.size());
    double sum = 0.0;
    for (float v : samples)
        sum += v;
    const float mean = static_cast<float>(sum) / k;
    double squares = 0.0;
    for (float v : samples)
    {
        const float difference = v - mean;
        squares += difference * difference;
    }
    const float deviation = std::sqrt(static_cast<float>(squares) / k);

    float error = 0.0f;
    const int32_t n = m_regionsVisited;
    if (m_regionCount >= 2 && n >= 1)
    {
        const float finite = std::sqrt(static_cast<float>(m_regionCount - n) / static_cast<float>(m_regionCount - 1));
        const float t = n < kLargeSample ? kSmallSampleT : kLargeSampleT;
        error = static_cast<float>(finite * static_cast<double>(deviation) / std::sqrt(static_cast<double>(n)) * t);
    }
    return glm::vec3(mean, deviation, error);
}

void CountProofreader::EndSession()
{
    const glm::vec3 statistics = ComputeStatistics();
    SessionRecord& record = m_session;
    record = SessionRecord();
    record.regionsVisited = m_regionsVisited;
    record.regionCount = m_regionCount;
    record.falseNegatives = m_falseNegatives;
    record.falsePositives = m_falsePositives;
    record.currentRegion = m_currentRegion;
    record.regionStep = m_regionStep;
    record.originalCount = m_pointTotal;
    record.finalCount = m_pointTotal + m_falseNegatives - m_falsePositives;
    record.predictedTotal = static_cast<float>(m_regionCount) * statistics.x;
    for (const auto& [region, seconds] : m_regionTimes)
        record.proofreadingTime += seconds;
    record.percentProofed = m_percentProofed;
    record.sampleMean = statistics.x;
    record.sampleStandardDeviation = statistics.y;
    record.samplingError = statistics.z;
    record.regionSize = m_regionSize;
    record.box = m_box;
    record.visited = m_visited;
    record.regionOrigins = m_regionOrigins;
    record.regionTimes = m_regionTimes;
    record.regionCounts = m_regionCounts;
    Reset();
}

int32_t CountProofreader::ResumeSession()
{
    Reset();
    const SessionRecord& record = m_session;
    m_regionCount = record.regionCount;
    m_regionsVisited = record.regionsVisited;
    m_falseNegatives = record.falseNegatives;
    m_falsePositives = record.falsePositives;
    m_percentProofed = record.percentProofed;
    m_currentRegion = record.currentRegion;
    m_regionStep = record.regionStep;
    m_box = record.box;
    m_regionSize = record.regionSize;
    m_regionOrigins = record.regionOrigins;
    m_visited = record.visited;
    m_regionTimes = record.regionTimes;
    m_regionCounts = record.regionCounts;
    m_pointTotal = record.originalCount;
    return m_pointTotal;
}
