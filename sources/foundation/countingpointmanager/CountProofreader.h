#pragma once

#include "projectfileio/metadata/DBAccessor.h"

#include <glm/vec3.hpp>

#include <cstdint>
#include <map>
#include <utility>
#include <vector>

namespace TQSerialisation
{
class Stream;
}

// The proofreading of a count over sub-regions of the volume. What the count's
// files need of it: the result of the last session, stored with the experiment
// under "proofSession".
class CountProofreader
{
public:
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

    // Keeps the database and loads the stored session of its current experiment.
    void InjectDB(ProjectIO::DBAccessor db);
    SessionRecord GetSessionRecord() const { return m_session; }
    // Forgets the session and deletes the stored one; the result of that deletion.
    bool DiscardSession();

    // The session stored under the current experiment, empty when there is none. A
    // record too short for its layout throws.
    static SessionRecord GetProofSession(const ProjectIO::DBAccessor& db);
    static bool PutProofSession(ProjectIO::DBAccessor& db, const SessionRecord& session);
    static bool DeleteProofSession(ProjectIO::DBAccessor& db);

private:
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
