#pragma once

#include "projectfileio/metadata/DBAccessor.h"

#include <glm/vec3.hpp>

#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

class GeometryRenderer;

namespace boost::filesystem
{
class path;
}

namespace ProjectIO
{
class CoordinateFrame;
}

namespace TQSerialisation
{
class Stream;
}

// One position per time frame, in ascending frame order.
using PointMap = std::map<uint32_t, glm::vec3>;

// The point traces of one project: for each of the seven annotation colours one
// trace following a single object through the time frames, at most one position
// per frame. Positions in memory are project-local (physical units from the
// volume's centre); the database keeps them in voxels, one record per trace under
// "experiment::tracking::name". Every edit is written through at once unless
// "demoMode" is on. Traces are not shared with session peers.
// The host calls the store from its own thread while the frame thread draws it:
// every operation holds the store's mutex (GetTraces hands out the list itself and
// is for the frame thread only).
class PointTraceManager
{
public:
    using key_type = PointMap::key_type;

    struct Trace
    {
        // Normally the palette name of the trace's index.
        std::string name;
        PointMap pointMap;
    };

    // Where the nearest stored point lies; frame -1 and colour 7 when there is none.
    struct NearestPoint
    {
        int frame = -1;
        int colorIndex = 7;
        glm::vec3 position{0.0f};
    };

    static constexpr int kTraceCount = 7;
    // The record of a trace under "experiment::tracking::name".
    static constexpr const char* kTracePrefix = "tracking::";

    PointTraceManager();
    ~PointTraceManager();

    std::vector<Trace>& GetTraces() { return m_traces; }
    bool GetShowPoints() const;
    void SetShowPoints(bool show);
    float GetDefaultPointRadius() const { return m_defaultPointRadius; }

    // 0..6 for the palette names, 7 for "Eraser", -1 for anything else.
    static int GetIDNameByColor(std::string name);
    static glm::ivec3 GetColorByID(int id);
    static std::string GetColorNameByID(int id);

    // Keeps the database, converts records of the older "traces::" form and loads
    // the stored traces. Traces without a record keep their points; a record that
    // does not decode is logged and left as it is stored.
    void InjectDB(ProjectIO::DBAccessor db);

    // Colour indices outside 0..6 address no trace: edits do nothing and queries
    // answer (false, origin).
    void InsertPoint(int color, key_type frame, glm::vec3 position);
    void ErasePoint(int color, key_type frame);
    // Empties every trace in memory only; the records stay.
    void ClearAllTrace();

    NearestPoint GetNearestPoint(glm::vec3 position) const;
    // The position at the frame: true when it is a stored point (or the first or
    // last one outside the traced range), false when interpolated or when the
    // trace is empty.
    std::pair<bool, glm::vec3> GetPositionAtFrame(int color, key_type frame) const;
    // The stored point before the frame (the first point when the frame lies before it).
    std::pair<bool, glm::vec3> GetPositionLowerBoundAtFrame(int color, key_type frame) const;
    // The stored point after the frame.
    std::pair<bool, glm::vec3> GetPositionUpperBoundAtFrame(int color, key_type frame) const;

    // Draws every trace's points; when the project shows more than one frame, as
    // its trajectory with a marker at the current frame.
    void Update(GeometryRenderer& renderer, int currentFrame, int frameCount);

    // Writes the traces in the user's coordinate frame; false when the file
    // cannot be written.
    bool DumpCSV(const boost::filesystem::path& path, const ProjectIO::CoordinateFrame& frame);
    bool DumpJSON(const boost::filesystem::path& path, const ProjectIO::CoordinateFrame& frame);
    // Replace every trace record of the database by the file's traces; memory
    // shows them after the next InjectDB. A file that cannot be read or holds a
    // malformed row leaves the records as they were and returns false.
    bool IngestCSV(const boost::filesystem::path& path, const ProjectIO::CoordinateFrame& frame);
    bool IngestJSON(const boost::filesystem::path& path, const ProjectIO::CoordinateFrame& frame);

private:
    static bool IsTrace(int color) { return color >= 0 && color < kTraceCount; }
    // GetPositionAtFrame for callers that hold the mutex.
    std::pair<bool, glm::vec3> PositionAtFrame(int color, key_type frame) const;
    void SaveTrace(int color);
    // Every non-empty record under the prefix, in key order.
    std::vector<Trace> LoadTracesWithPrefix(const std::string& prefix) const;
    // Replaces every trace record of the current experiment by these traces.
    void ReplaceStoredTraces(const std::vector<Trace>& traces);
    glm::vec3 GetVoxelSize() const;

    bool m_showPoints = true;
    std::vector<Trace> m_traces;
    float m_defaultPointRadius = 0.001f;
    ProjectIO::DBAccessor m_db;
    mutable std::mutex m_mutex;
};

namespace TQSerialisation
{
// The stored trace: the name (int32 length, then its bytes), the int32 point
// count, then per point the uint32 frame and x, y, z in ascending frame order.
// Reading a record that repeats a frame keeps the first position of that frame.
void Transfer(Stream& stream, PointTraceManager::Trace& trace);
} // namespace TQSerialisation
