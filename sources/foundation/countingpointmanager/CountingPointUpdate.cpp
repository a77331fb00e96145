#include "foundation/countingpointmanager/CountingPointManager.h"

#include "configsettings/ConfigManager.h"
#include "foundation/countingpointmanager/CountProofreader.h"
#include "foundation/countingpointmanager/CountingHost.h"
#include "foundation/countingpointmanager/PointInBox.h"
#include "geometryrenderer/GeometryRenderer.h"
#include "projectfileio/metadata/DBValueCodec.h"
#include "tqframework/logging/Logging.h"

#include <exception>

// The per-frame work: the results of the last proofreading session, the lists that
// arrived through the shared world state, and the drawing of the points.

namespace
{
constexpr float kResultsSeconds = 30.0f;
constexpr int kOutsideAlpha = 25;

// Decodes a shared slot that must hold exactly one value; a slot whose bytes end
// inside the value or run on past it is refused.
template <typename T>
bool DecodeSlot(const std::string& bytes, T& value, const char* what)
{
    try
    {
        ProjectIO::DBValueCodec::Decode(bytes.data(), bytes.size(), value);
    }
    catch (const std::exception& e)
    {
        LogMessage(2, "The shared counting %s are damaged (%s); the current ones stay", what, e.what());
        return false;
    }
    if (ProjectIO::DBValueCodec::Encode(value).size() != bytes.size())
    {
        LogMessage(2, "The shared counting %s do not fill their %zu bytes; the current ones stay", what, bytes.size());
        return false;
    }
    return true;
}


glm::ivec4 WithAlpha(glm::ivec3 rgb, int alpha)
{
    return glm::ivec4(rgb, alpha);
}
} // namespace

void CountingPointManager::Update(float dt, GeometryRenderer* renderer, ITextLineSink* room)
{
    m_frameThread.Note();
    RunDeferredWork();
    if (m_resultsTimer < kResultsSeconds)
        m_resultsTimer += dt;
    if (m_state != 1 && (m_resultsTimer < kResultsSeconds || m_showLastProofOutput) && room)
        if (CountProofreader* proofreader = m_host ? m_host->GetProjectProofreader() : nullptr)
            proofreader->PrintResults(*room);

    if (!m_showCount)
        return;
    TakeOverSharedState();
    if (renderer)
        Draw(*renderer);
}

void CountingPointManager::TakeOverSharedState()
{
    std::string pointBytes;
    std::string countBytes;
    int32_t sharedNext = 0;
    if (!m_host || !m_host->GetChangedSharedCounts(pointBytes, countBytes, sharedNext))
        return;
    std::vector<ProjectIO::ColorPoint> receivedPoints;
    const bool takePoints = !pointBytes.empty() && DecodeSlot(pointBytes, receivedPoints, "points");
    std::map<int32_t, int32_t> receivedCounts;
    const bool takeCounts = !countBytes.empty() && DecodeSlot(countBytes, receivedCounts, "class counts");

    int32_t localNext = 0;
    {
        std::lock_guard<std::mutex> lock(m_pointsMutex);
        if (takePoints)
        {
            m_points.clear();
            m_points.reserve(receivedPoints.size());
            for (const ProjectIO::ColorPoint& point : receivedPoints)
                m_points.push_back({point.position, point.colorIndex, static_cast<uint32_t>(point.id)});
        }
        if (takeCounts)
            for (const auto& [color, count] : receivedCounts)
                m_countMap[color] = count;
        m_totalCount = static_cast<int32_t>(m_points.size());
        localNext = static_cast<int32_t>(m_nextUniqueID);
        if (sharedNext > localNext)
            m_nextUniqueID = static_cast<uint32_t>(sharedNext);
    }
    if (sharedNext < localNext)
        m_host->ShareUniqueID(localNext);
}

bool CountingPointManager::IsOutsideProofRegion(glm::vec3 position) const
{
    if (m_state != 1)
        return false;
    const CountProofreader* proofreader = m_host ? m_host->GetCurrentProofreader() : nullptr;
    if (!proofreader || !proofreader->HasRegions())
        return false;
    const auto box = proofreader->GetRegionBox();
    return !PointInBox(position, box.first, box.second);
}

bool CountingPointManager::PassesRegionOfInterest(glm::vec3 position) const
{
    const ICountRegionBox* region = m_host ? m_host->GetRegionBox() : nullptr;
    if (!region || !region->GetShowRoi() || m_showOutsideROI)
        return true;
    return PointInBox(position, region->GetMin(), region->GetMax());
}

void CountingPointManager::Draw(GeometryRenderer& renderer)
{
    const float size = ConfigManager::GetFloatVariable("radiusMultiplier") * m_defaultPointRadius;
    const bool showAllProofPoints = ConfigManager::GetBoolVariable("showAllProofPoints");

    // The visible points are copied so that the region questions are asked unlocked.
    std::vector<ColorPoint> points;
    bool hasPoints = false;
    {
        std::lock_guard<std::mutex> lock(m_pointsMutex);
        hasPoints = !m_points.empty();
        points.reserve(m_points.size());
        for (const ColorPoint& point : m_points)
            if (IsVisibleLocked(point.color))
                points.push_back(point);
    }
    if (hasPoints)
    {
        for (const ColorPoint& point : points)
        {
            const bool outside = IsOutsideProofRegion(point.position);
            if (!PassesRegionOfInterest(point.position))
                continue;
            if (outside && !showAllProofPoints)
                continue;
            renderer.AddVertex(point.position, size,
                               WithAlpha(GetColorByID(point.color), outside ? kOutsideAlpha : 255));
        }
        renderer.CommitPoints();
    }

    // The counter's worker appends only while the flag is false; the copy is taken
    // under the same lock.
    std::vector<glm::vec3> temporary;
    std::vector<glm::vec3> last;
    bool drawLast = false;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_drawTempPoints)
            temporary = m_tempPoints;
        drawLast = m_drawLastTempPoints;
        if (drawLast)
            last = m_lastTempPoints;
    }
    if (!temporary.empty())
    {
        const glm::ivec3 autoColor = GetColorByID(m_autoCountColor);
        for (const glm::vec3& point : temporary)
        {
            if (!PassesRegionOfInterest(point))
                continue;
            if (m_state == 1)
            {
                const bool outside = IsOutsideProofRegion(point);
                if (outside && !showAllProofPoints)
                    continue;
                renderer.AddVertex(point, size, WithAlpha(autoColor, outside ? kOutsideAlpha : 255));
            }
            else
                renderer.AddVertex(point, size, glm::ivec4(255, 0, 255, 255));
        }
        renderer.CommitPoints();
    }
    if (drawLast)
    {
        for (const glm::vec3& point : last)
            renderer.AddVertex(point, size, glm::ivec4(0, 255, 0, 255));
        renderer.CommitPoints();
    }
}
