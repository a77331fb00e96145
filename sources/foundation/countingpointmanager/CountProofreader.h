#pragma once

#include "projectfileio/metadata/DBAccessor.h"

#include <glm/vec3.hpp>

#include <cstdint>
#include <functional>
#include <map>
#include <utility>
#include <vector>

class GeometryRenderer;
class ICountingHost;
class ITextLineSink;

namespace TQSerialisation
{
class Stream;
}

// The proofreading of a count over sub-regions of the volume. The proofread box is
// cut into regions of at most 100 points each (numbered x fastest, then y, then z);
// the user visits every step-th region, deleting wrong points and adding missed
// ones, and the corrected counts of the visited regions give the mean count per
// region, its spread, a sampling error and the predicted total. The result of the
// last session is stored with the experiment under "proofSession".
class CountProofreader
{
public:
    // A region holds at most this many points, unless its edges would shrink below
    // the smallest voxel.
    static constexpr int kRegionCapacity = 100;

    using Box = std::pair<glm::vec3, glm::vec3>;

    // The result of a session; all zero or empty when none was stored.
    struct SessionRecord
    {
        int32_t regionsVisited = 0;
        int32_t regionCount = 0;
        int32_t falseNegatives = 0;
        int32_t falsePositives = 0;
        int32_t currentRegion = 0;
        int32_t regionStep = 0;
        int32_t originalCount = 0;
        int32_t finalCount = 0;
        float predictedTotal = 0.0f;
        // Seconds over all visited regions.
        float proofreadingTime = 0.0f;
        float percentProofed = 0.0f;
        float sampleMean = 0.0f;
        float sampleStandardDeviation = 0.0f;
        float samplingError = 0.0f;
        glm::vec3 regionSize{0.0f};
        std::pair<glm::vec3, glm::vec3> box{glm::vec3(0.0f), glm::vec3(0.0f)};
        std::vector<int32_t> visited;
        std::vector<glm::vec3> regionOrigins;
        std::map<int32_t, float> regionTimes;
        std::map<int32_t, int32_t> regionCounts;
    };

    // Seeds the C library's generator with the time; StartSession draws from it.
    CountProofreader();

    // Keeps the database and loads the stored session of its current experiment.
    void InjectDB(ProjectIO::DBAccessor db);
    SessionRecord GetSessionRecord() const { return m_session; }
    // Forgets the session and deletes the stored one; the result of that deletion.
    bool DiscardSession();

    // The working state back to empty (the box, step and stored session stay).
    void Reset();
    void SetBox(const Box& box) { m_box = box; }
    const Box& GetBox() const { return m_box; }
    // The smallest edge a region may have (the smallest voxel edge); 0 for no limit.
    void SetMinimumRegionEdge(float edge) { m_minimumEdge = edge; }
    // Divides the box into regions for the points (centred physical coordinates).
    void SetupRegions(const std::vector<glm::vec3>& points);
    bool HasRegions() const { return !m_regionOrigins.empty(); }
    int32_t GetRegionStep() const { return m_regionStep; }
    void SetRegionStep(int32_t step) { m_regionStep = step; }
    // The share of the volume that visiting every step-th region covers, in percent.
    float GetRegionPercent(int32_t step) const;
    // The largest step with a coverage, or 2 without any.
    int32_t GetLastRegionKey() const;
    // The generator StartSession draws the first region from (std::rand by default).
    void SetRandomSource(std::function<int()> random) { m_random = std::move(random); }
    void StartSession();
    // False, changing nothing, past the last region.
    bool NextRegion();
    void PreviousRegion();
    void CountAddition(bool add);
    void CountDeletion(bool add);
    // The current region's box, widened by a tenth on every side while
    // "showProofRegionOvelap" is on.
    Box GetRegionBox() const;
    // (mean, standard deviation, sampling error) of the visited regions' counts.
    glm::vec3 ComputeStatistics() const;
    void EndSession();
    // The working state from the stored session; its point total.
    int32_t ResumeSession();
    void PrintResults(ITextLineSink& room) const;
    // Every frame while proofreading: the region's time, the running statistics, the
    // region's outline and, while the store proofreads, the view cut to the region.
    void UpdateHUD(float dt, GeometryRenderer* renderer, ITextLineSink* room, ICountingHost* project, int32_t storeState);

    // Read by the counting menus and tests.
    int32_t GetRegionCount() const { return m_regionCount; }
    int32_t GetRegionsVisited() const { return m_regionsVisited; }
    int32_t GetCurrentRegion() const { return m_currentRegion; }
    int32_t GetPointTotal() const { return m_pointTotal; }
    int32_t GetFalsePositives() const { return m_falsePositives; }
    int32_t GetFalseNegatives() const { return m_falseNegatives; }
    float GetPercentProofed() const { return m_percentProofed; }
    glm::vec3 GetRegionSize() const { return m_regionSize; }
    const std::vector<glm::vec3>& GetRegionOrigins() const { return m_regionOrigins; }
    const std::vector<int32_t>& GetVisited() const { return m_visited; }
    const std::map<int32_t, int32_t>& GetRegionCounts() const { return m_regionCounts; }
    const std::map<int32_t, float>& GetRegionTimes() const { return m_regionTimes; }
    void SetRegionTime(int32_t region, float seconds) { m_regionTimes[region] = seconds; }
    void SetRegionCount(int32_t region, int32_t count) { m_regionCounts[region] = count; }
    void SetRegionsVisited(int32_t visited) { m_regionsVisited = visited; }
    void SetRegionCountTotal(int32_t regions) { m_regionCount = regions; }
    void SetCurrentRegion(int32_t region) { m_currentRegion = region; }

    // The session stored under the current experiment, empty when there is none or
    // when the stored record is too short for its layout (that is logged).
    static SessionRecord GetProofSession(const ProjectIO::DBAccessor& db);
    static bool PutProofSession(ProjectIO::DBAccessor& db, const SessionRecord& session);
    static bool DeleteProofSession(ProjectIO::DBAccessor& db);

private:
    // Volume of one region over the box's, times 100.
    float RegionPercentOfBox() const;
    // Counts the points in every region of the current size; false as soon as one
    // holds more than the capacity.
    bool DistributePoints(const std::vector<glm::vec3>& points, int32_t regions, bool keepOverfull);

    Box m_box{glm::vec3(0.0f), glm::vec3(0.0f)};
    std::vector<glm::vec3> m_regionOrigins;
    std::vector<int32_t> m_visited;
    std::map<int32_t, float> m_regionTimes;
    std::map<int32_t, int32_t> m_regionCounts;
    std::map<int32_t, float> m_coverage;
    int32_t m_pointTotal = 0;
    glm::vec3 m_regionSize{0.0f};
    int32_t m_falsePositives = 0;
    int32_t m_falseNegatives = 0;
    int32_t m_regionCount = 0;
    int32_t m_regionsVisited = 0;
    int32_t m_currentRegion = 0;
    int32_t m_regionStep = 1;
    float m_percentProofed = 0.0f;
    float m_minimumEdge = 0.0f;
    std::function<int()> m_random;
    ProjectIO::DBAccessor m_db;
    SessionRecord m_session;
};

namespace TQSerialisation
{
// Eight int32 (visited, N, additions, deletions, current region, step, original and
// final count), fifteen f32 (prediction, time, percent, mean, deviation, sampling
// error, region size, box min, box max), then the visited regions, the region
// origins, the region times and the region counts, each led by its int32 count.
void Transfer(Stream& stream, CountProofreader::SessionRecord& session);
} // namespace TQSerialisation
