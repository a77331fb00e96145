#pragma once

#include "projectfileio/metadata/ColorPoint.h"
#include "projectfileio/metadata/DBAccessor.h"
#include "utilities/FrameThread.h"

#include <glm/vec3.hpp>

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

class GeometryRenderer;
class ICountingHost;
class IOverlapMask;
class ITextLineSink;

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
// is on or the multiplayer client takes part in a session; after every edit the
// points and their counts go to the session (or the local world state).
//
// Besides the points the store keeps a temporary list (the running automated count,
// or the points added while proofreading) and the previous automated result. The
// automated counter appends to the temporary list from a worker thread: the
// temporary lists and the flags it sets are guarded by the store's mutex.
// The host edits the points from its own thread while the frame thread draws them:
// the points, their counts and ids are guarded by a second mutex, taken before the
// first where both are needed and never held while the store calls out. A change
// made off the frame thread reaches the session (and the proofreader's session
// record) with the next frame.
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
    // The previous automated result: a count, then the points unconverted.
    static constexpr const char* kLastTempPointsName = "lastTempPoints";
    // At or above this many points a kept automated count is not sent to the session.
    static constexpr size_t kSendLimit = 3000;

    CountingPointManager();
    ~CountingPointManager();
    CountingPointManager(const CountingPointManager&) = delete;
    CountingPointManager& operator=(const CountingPointManager&) = delete;

    // The application around the store; null leaves it on its own.
    void InjectCore(ICountingHost* host) { m_host = host; }
    // Keeps the database, brings records of older projects forward and loads the
    // points of the current experiment and the last automated result. A record too
    // short for its layout is logged and skipped; its id is never handed out again.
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
    std::map<int, int> GetCountMap() const;
    std::vector<ColorPoint> GetCountPointList() const;
    int32_t GetTotalCount() const;
    // The first of the nearest points; class 9 and id 0xFFFFFFFF when there is none.
    ColorPoint GetNearestPoint(glm::vec3 position) const;

    // Sends the points (item 506) and the count map (item 507).
    void SyncCountingPoints();
    // The id the next new point receives (item 214).
    uint32_t GetNextUniqueID() const;

    // The temporary list. AddTempPoint counts an addition in the main project's
    // proofreading region; InsertTempPoints (the automated counter, any thread)
    // appends every point clamped into the box (first, second).
    void AddTempPoint(glm::vec3 position);
    void InsertTempPoints(const std::vector<glm::vec3>& points, std::pair<glm::vec3, glm::vec3> box);
    int32_t GetTempPointCount() const;
    std::vector<glm::vec3> GetTempPoints() const;
    std::vector<glm::vec3> GetLastTempPoints() const;
    // keep: the temporary points join the count in the auto-count colour; otherwise
    // they become the last result, stored under "lastTempPoints".
    void ClearTempPoints(bool keep);
    // keepCurrent false takes the last result back as the temporary list; either way
    // the last result is forgotten.
    void ChooseTempPointsList(bool keepCurrent);
    void SetDrawTempPoints(bool draw);
    bool GetDrawTempPoints() const;
    // True only with a last result to show and "showLastCountResult" on.
    void SetDrawLastTempPoints(bool draw);
    bool GetDrawLastTempPoints() const;

    void SetShowCount(bool show, std::pair<bool, bool> menusDirty = {true, true});
    bool GetShowCount() const { return m_showCount; }
    void SetShowOutsideROI(bool show, std::pair<bool, bool> menusDirty = {true, true});
    bool GetShowOutsideROI() const { return m_showOutsideROI; }
    void SetShowLastProofOutput(bool show) { m_showLastProofOutput = show; }
    bool GetShowLastProofOutput() const { return m_showLastProofOutput; }
    // Each counting menu clears its own half once it has refreshed.
    void SetAreMenusDirty(std::pair<bool, bool> dirty);
    std::pair<bool, bool> GetAreMenusDirty() const;
    void SetAutoCountColor(int32_t color) { m_autoCountColor = color; }
    int32_t GetAutoCountColor() const { return m_autoCountColor; }
    void SetState(int32_t state) { m_state = state; }
    int32_t GetState() const { return m_state; }
    float GetDefaultPointRadius() const { return m_defaultPointRadius; }
    // Which classes are drawn and take part in proofreading; a class never set is hidden.
    void SetColorVisibility(int color, bool visible);
    bool GetColorVisibility(int color);
    // Seconds since the last proofreading session ended, counted up to 30.
    float GetResultsTimer() const { return m_resultsTimer; }
    void SetResultsTimer(float seconds) { m_resultsTimer = seconds; }

    // Proofreading a count over sub-regions, on the current project's proofreader.
    // Setup divides the region box (or the data box) among the visible points.
    void SetupProofreading();
    void StartProofreading();
    // The stored session's point total. The proofreader belongs to the frame: these
    // calls from another thread take effect at the start of the next frame.
    int32_t ResumeProofreading();
    // The added points join the count, the session is stored and the view given back.
    void StopProofreading();
    // Removes an added point at exactly that position (an addition undone), or else
    // the stored point with the id (one more false positive).
    bool EraseProofPoint(glm::vec3 position, int32_t uniqueID);
    void MoveProofPoint(glm::vec3 from, glm::vec3 to);
    struct ProofPoint
    {
        // The stored point's id; -2 for an added point or when there is none.
        int32_t id = -2;
        glm::vec3 position{0.0f};
    };
    ProofPoint GetNearestProofPoint(glm::vec3 position) const;

    // Marks the points strictly inside the region box in the renderer's overlap mask.
    // Needs the GL context.
    void CreateMaskRasterWithPoints(IOverlapMask& mask);
    // The invocation grid that places n points (at most 512 wide on each axis).
    static glm::ivec3 MaskInvocationGrid(int n);
    // The work groups of 4 x 4 x 4 invocations that cover the grid.
    static glm::ivec3 MaskWorkGroups(glm::ivec3 grid);

    // Once per frame: the results text, the shared state that arrived and the drawing.
    void Update(float dt, GeometryRenderer* renderer, ITextLineSink* room);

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

    // "demoMode" and an active multiplayer client keep edits out of the database.
    bool CanWrite() const;
    bool CanImport() const;
    glm::vec3 GetVoxelSize() const;
    std::string ExperimentKey(const std::string& name) const;
    void PutPoint(glm::vec3 voxelPosition, int32_t color, uint32_t uniqueID);
    void PutNextUniqueID();
    bool DiscardProofSession();
    // The work a change off the frame thread left to the next frame.
    void RunDeferredWork();
    // The proofreader belongs to the frame: a call from another thread runs at the
    // start of the next frame, in the order the calls came.
    void CallOnFrameThread(std::function<void()> call);
    // A deletion or addition counted (add) or taken back, on the frame's thread.
    void CountOnProofreader(bool deletion, bool add);
    // The point total of the session stored with the points, 0 without a proofreader.
    int32_t StoredProofreadingTotal() const;
    // Holding m_pointsMutex.
    void LoadLocked(ProjectIO::DBAccessor db);
    bool IsVisibleLocked(int color);
    // Every record under the prefix in key order; a record that does not decode is
    // logged and left out, its id (from the key) goes to skippedIDs.
    std::vector<ProjectIO::ColorPoint> ReadPointRecords(const std::string& prefix, std::vector<int64_t>& skippedIDs) const;
    void BringLegacyPointsForward(glm::vec3 voxelSize);
    void SendPoints();
    void TakeOverSharedState();
    void Draw(GeometryRenderer& renderer);
    // Holding m_pointsMutex: the point and its count go, and its record unless the
    // write gate is closed.
    void RemovePointLocked(std::vector<ColorPoint>::iterator point);
    // Whether a point takes part in drawing under the region rules; alpha is 25 for a
    // point outside the proofreading region.
    bool PassesRegionOfInterest(glm::vec3 position) const;
    bool IsOutsideProofRegion(glm::vec3 position) const;
    // The import's last step: the file's points replace the stored ones.
    void ReplaceStoredPoints(const std::vector<StoredPoint>& points);
    // The statistics of the stored proofreading session, "" when it took no time.
    std::string StatisticsBlock(bool json) const;

    // Guards the points, the counts, the total, the next id, the class visibility and
    // the database handle.
    mutable std::mutex m_pointsMutex;
    int32_t m_totalCount = 0;
    uint32_t m_nextUniqueID = 0;
    std::vector<ColorPoint> m_points;
    std::map<int, int> m_countMap;
    std::map<int, bool> m_colorVisibility;
    ProjectIO::DBAccessor m_db;

    std::atomic<bool> m_showCount{true};
    std::atomic<bool> m_showOutsideROI{false};
    std::atomic<bool> m_showLastProofOutput{false};
    float m_defaultPointRadius = 0.005f;
    std::atomic<int32_t> m_autoCountColor{0};
    std::atomic<int32_t> m_state{0};
    std::atomic<float> m_resultsTimer{31.0f};
    ICountingHost* m_host = nullptr;
    FrameThread m_frameThread;
    // Left by a change off the frame thread for the next frame.
    std::atomic<bool> m_sendDue{false};
    std::mutex m_frameCallsMutex;
    std::vector<std::function<void()>> m_frameCalls;

    // Guards what the automated counter's worker touches.
    mutable std::mutex m_mutex;
    std::vector<glm::vec3> m_tempPoints;
    std::vector<glm::vec3> m_lastTempPoints;
    bool m_drawTempPoints = false;
    bool m_drawLastTempPoints = false;
    std::pair<bool, bool> m_menusDirty{false, false};
};
