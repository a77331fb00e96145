#include "foundation/countingpointmanager/CountProofreader.h"

#include "foundation/countingpointmanager/CountingHost.h"
#include "geometryrenderer/GeometryRenderer.h"

#include <cstdarg>
#include <cstdio>
#include <string>

// What a proofreading session shows: the running statistics and the region's
// outline while it runs, and the stored results after it ended.

namespace
{
constexpr float kEdgeSize = 0.0001f;

std::string Line(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::string Line(const char* format, ...)
{
    char text[1024];
    va_list arguments;
    va_start(arguments, format);
    std::vsnprintf(text, sizeof(text), format, arguments);
    va_end(arguments);
    return text;
}

void Edge(GeometryRenderer& renderer, glm::vec3 a, glm::vec3 b, const glm::ivec4& colour)
{
    renderer.AddVertex(a, kEdgeSize, colour);
    renderer.AddVertex(b, kEdgeSize, colour);
    renderer.CommitLines();
}

// The region's twelve edges: the face at minimum z and the z-edges at minimum y in
// green, the z-edges at maximum y and the face at maximum z in red.
void DrawRegion(GeometryRenderer& renderer, glm::vec3 o, glm::vec3 e)
{
    const glm::ivec4 green(0, 255, 0, 255);
    const glm::ivec4 red(255, 0, 0, 255);
    const auto corner = [&](int x, int y, int z) {
        return o + glm::vec3(float(x) * e.x, float(y) * e.y, float(z) * e.z);
    };
    Edge(renderer, corner(0, 0, 0), corner(1, 0, 0), green);
    Edge(renderer, corner(1, 0, 0), corner(1, 1, 0), green);
    Edge(renderer, corner(1, 1, 0), corner(0, 1, 0), green);
    Edge(renderer, corner(0, 1, 0), corner(0, 0, 0), green);
    Edge(renderer, corner(0, 0, 0), corner(0, 0, 1), green);
    Edge(renderer, corner(1, 0, 0), corner(1, 0, 1), green);
    Edge(renderer, corner(0, 1, 0), corner(0, 1, 1), red);
    Edge(renderer, corner(1, 1, 0), corner(1, 1, 1), red);
    Edge(renderer, corner(0, 0, 1), corner(1, 0, 1), red);
    Edge(renderer, corner(1, 0, 1), corner(1, 1, 1), red);
    Edge(renderer, corner(1, 1, 1), corner(0, 1, 1), red);
    Edge(renderer, corner(0, 1, 1), corner(0, 0, 1), red);
}
} // namespace

void CountProofreader::UpdateHUD(float dt, GeometryRenderer* renderer, ITextLineSink* room, ICountingHost* project,
                                 int32_t storeState)
{
    m_regionTimes[m_currentRegion] += dt;
    const glm::vec3 statistics = ComputeStatistics();
    const float regions = static_cast<float>(m_regionCount);
    if (room)
    {
        room->PushTextline(Line("<c#20a0d0ff>Original Count: %d</c>", m_pointTotal));
        room->PushTextline(Line("<c#20a0d0ff>Final Count: %d</c>", m_pointTotal - m_falsePositives + m_falseNegatives));
        room->PushTextline(Line("<c#20a0d0ff>Total Count Predicted: %f points</c>", double(regions * statistics.x)));
        room->PushTextline(Line("<c#20a0d0ff>False Negatives (Additions): %d</c>", m_falseNegatives));
        room->PushTextline(Line("<c#20a0d0ff>False Positives (Deletions): %d</c>", m_falsePositives));
        room->PushTextline(Line("<c#20a0d0ff>Average Region Count: %f</c>", double(statistics.x)));
        room->PushTextline(Line("<c#20a0d0ff>Average Region Variance: +/- %f</c>", double(statistics.y)));
        room->PushTextline(Line("<c#20a0d0ff>Total Count After Correction: %f +/- %f</c>",
                                double(regions * statistics.x), double(regions * statistics.z)));
        room->PushTextline(
            Line("<c#20a0d0ff>Current Subregion Time: %f seconds</c>", double(m_regionTimes[m_currentRegion])));
    }
    if (m_currentRegion < 0 || m_currentRegion >= static_cast<int32_t>(m_regionOrigins.size()))
        return;
    if (renderer)
        DrawRegion(*renderer, m_regionOrigins[static_cast<size_t>(m_currentRegion)], m_regionSize);
    if (project && storeState == 1)
    {
        const Box box = GetRegionBox();
        project->ShowOnlyBox(box.first, box.second);
    }
}

void CountProofreader::PrintResults(ITextLineSink& room) const
{
    const SessionRecord& s = m_session;
    room.PushTextline("<c#20a0d0ff>Proofread Session Results:</c>");
    room.PushTextline(Line("<c#20a0d0ff>Original Count: %d</c>", s.originalCount));
    room.PushTextline(Line("<c#20a0d0ff>Final Count: %d</c>", s.finalCount));
    room.PushTextline(Line("<c#20a0d0ff>Total Count Predicted: %f points</c>", double(s.predictedTotal)));
    room.PushTextline(Line("<c#20a0d0ff>False Negatives (Additions): %d</c>", s.falseNegatives));
    room.PushTextline(Line("<c#20a0d0ff>False Positives (Deletions): %d</c>", s.falsePositives));
    room.PushTextline(Line("<c#20a0d0ff>%d of %d Regions Proofed</c>", s.regionsVisited, s.regionCount));
    room.PushTextline(Line("<c#20a0d0ff>Average Region Count: %f</c>", double(s.sampleMean)));
    room.PushTextline(Line("<c#20a0d0ff>Average Region Variance: +/- %f</c>", double(s.sampleStandardDeviation)));
    room.PushTextline(Line("<c#20a0d0ff>Total Count After Correction: %f +/- %f</c>", double(s.predictedTotal),
                           double(static_cast<float>(s.regionCount) * s.samplingError)));
    room.PushTextline(Line("<c#20a0d0ff>Total Time to Proof: %f seconds</c>", double(s.proofreadingTime)));
    room.PushTextline("<c#606060ff>Statistics can be exported with counting points</c>");
    room.PushTextline("<c#606060ff>from the annotations menu.</c>");
}
