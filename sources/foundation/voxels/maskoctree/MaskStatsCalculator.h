#pragma once

#include "foundation/voxels/maskoctree/MaskStatistics.h"
#include "projectfileio/Project.h"

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

// Measures every mask of a project inside a box (the whole volume or one stored
// region): voxel count, volume, centroid and per-channel intensity statistics, and
// writes them as a CSV table. One calculator serves one run. Calculate runs on the
// calling thread; Stop and the three getters may be called from any thread
// meanwhile.
class MaskStatsCalculator
{
public:
    explicit MaskStatsCalculator(ProjectIO::Project project);
    // Copies and moves take the current status and counters with the results.
    MaskStatsCalculator(const MaskStatsCalculator& other);
    MaskStatsCalculator(MaskStatsCalculator&& other) noexcept;
    MaskStatsCalculator& operator=(const MaskStatsCalculator& other);
    MaskStatsCalculator& operator=(MaskStatsCalculator&& other) noexcept;
    ~MaskStatsCalculator() = default;

    // Walks the box and gathers the statistics; true when every voxel of the box
    // was visited. A calculator that has run, or was stopped, refuses (false).
    bool Calculate(std::string& experiment, bool wholeVolume, int roiId = 0);
    void Stop();
    MaskStatsStatus GetMaskStatisticsStatus() const;
    uint64_t GetNumVoxelsProcessed() const;
    uint64_t GetTotalVoxelCount() const;
    // Writes the results sorted by mask id (header and rows, no final line feed);
    // false when the file cannot be written.
    bool ExportResultsToCSV(std::string& path);

    // The records in the order the ids were met (sorted once exported).
    const std::vector<MaskStatistics>& GetResults() const { return m_results; }

private:
    ProjectIO::Project m_project;
    std::atomic<int32_t> m_status{NotStarted};
    std::atomic<uint64_t> m_processed{0};
    std::atomic<uint64_t> m_total{0};
    std::vector<MaskStatistics> m_results;
};
