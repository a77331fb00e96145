#pragma once

#include "projectfileio/metadata/DBAccessor.h"

#include <glm/vec3.hpp>

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace boost::filesystem
{
class path;
}

namespace ProjectIO
{
class CoordinateFrame;
}

// The per-project store of counting points: markers in one of seven colour classes
// placed on the objects the user counts. Positions in memory are project-local
// (physical units from the volume's centre); the database keeps them in voxels, one
// 20-byte record per point under "experiment::countingPoints::id", with the next id
// under "experiment::countUniqueID". Edits write through at once unless "demoMode"
// is on.
class CountingPointManager
{
public:
    struct ColorPoint
    {
        glm::vec3 position{0.0f};
        // 0..6 the palette classes, 7 the eraser, 9 the empty result of GetNearestPoint.
        int32_t color = 0;
        uint32_t uniqueID = 0;
    };

    // The record family of the points, under the experiment.
    static constexpr const char* kPointsName = "countingPoints::";
    // The next unique id, as four raw bytes.
    static constexpr const char* kUniqueIDName = "countUniqueID";

    CountingPointManager();
    ~CountingPointManager();
    CountingPointManager(const CountingPointManager&) = delete;
    CountingPointManager& operator=(const CountingPointManager&) = delete;

    // Keeps the database, brings records of older projects forward and loads the
    // points of the current experiment. A record that does not decode throws.
    void InjectDB(ProjectIO::DBAccessor db);

    void InsertPoint(glm::vec3 position, int32_t color);
    // Removes the point with the argument's uniqueID; the empty result of
    // GetNearestPoint (class 9) is ignored.
    void ErasePoint(ColorPoint point);
    // Removes every point and restarts the ids at 0; the result is that of deleting
    // the stored proofreading session.
    bool EraseAllPoints();

    // Classes 0..6 back to 0; other classes keep their counts.
    void ResetCountMap();
    std::map<int, int> GetCountMap() const { return m_countMap; }
    std::vector<ColorPoint> GetCountPointList() const { return m_points; }
    int32_t GetTotalCount() const { return m_totalCount; }
    // The first of the nearest points; class 9 and id 0xFFFFFFFF when there is none.
    ColorPoint GetNearestPoint(glm::vec3 position) const;

    void SetShowCount(bool show, std::pair<bool, bool> menusDirty = {true, true});
    bool GetShowCount() const { return m_showCount; }
    void SetShowOutsideROI(bool show, std::pair<bool, bool> menusDirty = {true, true});
    bool GetShowOutsideROI() const { return m_showOutsideROI; }
    void SetShowLastProofOutput(bool show) { m_showLastProofOutput = show; }
    bool GetShowLastProofOutput() const { return m_showLastProofOutput; }
    // Each counting menu clears its own half once it has refreshed.
    void SetAreMenusDirty(std::pair<bool, bool> dirty) { m_menusDirty = dirty; }
    std::pair<bool, bool> GetAreMenusDirty() const { return m_menusDirty; }
    void SetAutoCountColor(int32_t color) { m_autoCountColor = color; }
    void SetState(int32_t state) { m_state = state; }
    int32_t GetState() const { return m_state; }
    float GetDefaultPointRadius() const { return m_defaultPointRadius; }

    static glm::ivec3 GetColorByID(int id);
    static std::string GetColorNameByID(int id);
    // Orders by class only.
    static bool ColorPointCompare(ColorPoint a, ColorPoint b) { return a.color < b.color; }

    // Write the points in the user's coordinate frame, after the statistics of the
    // stored proofreading session when it took any time. False when the file cannot
    // be written.
    bool DumpCSV(const boost::filesystem::path& path, const ProjectIO::CoordinateFrame& frame);
    bool DumpJSON(const boost::filesystem::path& path, const ProjectIO::CoordinateFrame& frame);
    // Replace every stored point of the experiment by the file's, numbered from 0 in
    // file order, and discard the stored proofreading session; the store then shows
    // the imported points. A file that cannot be read or holds a malformed number
    // leaves everything as it was and returns false.
    bool IngestCSV(const boost::filesystem::path& path, const ProjectIO::CoordinateFrame& frame);
    bool IngestJSON(const boost::filesystem::path& path, const ProjectIO::CoordinateFrame& frame);
    // Vaa3D markers: voxels from the volume's corner with y pointing the other way;
    // volumeSize is the volume's extent in voxels. Every marker becomes class 0.
    bool IngestCSVFromVaa3D(const boost::filesystem::path& path, glm::vec3 volumeSize);

private:
    // A point as the file imports hand it over: voxels from the volume's centre.
    struct StoredPoint
    {
        glm::vec3 position;
        int32_t color;
    };

    // "demoMode" keeps edits in memory only.
    static bool CanWrite();
    bool CanImport() const;
    glm::vec3 GetVoxelSize() const;
    std::string ExperimentKey(const std::string& name) const;
    void PutPoint(glm::vec3 voxelPosition, int32_t color, uint32_t uniqueID);
    void PutNextUniqueID();
    bool DiscardProofSession();
    void BringLegacyPointsForward(glm::vec3 voxelSize);
    // The import's last step: the file's points replace the stored ones.
    void ReplaceStoredPoints(const std::vector<StoredPoint>& points);
    // The statistics of the stored proofreading session, "" when it took no time.
    std::string StatisticsBlock(bool json) const;

    int32_t m_totalCount = 0;
    uint32_t m_nextUniqueID = 0;
    std::vector<ColorPoint> m_points;
    std::map<int, int> m_countMap;
    bool m_showCount = true;
    bool m_showOutsideROI = false;
    bool m_showLastProofOutput = false;
    std::pair<bool, bool> m_menusDirty{false, false};
    float m_defaultPointRadius = 0.005f;
    int32_t m_autoCountColor = 0;
    int32_t m_state = 0;
    ProjectIO::DBAccessor m_db;
};
