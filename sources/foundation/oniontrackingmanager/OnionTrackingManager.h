#pragma once

#include "interactiveobject/InteractiveObject.h"
#include "projectfileio/metadata/DBAccessor.h"
#include "tqframework/tqfilesystem/TQSerialisation.h"
#include "tqframework/tqfilesystem/TQSerialisationGLM.h"
#include "utilities/FrameThread.h"

#include <glm/vec3.hpp>

#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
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

namespace TQ
{
class Texture;
}

class GeometryRenderer;
class ILabelTextureFactory;
class IOnionTrackingHost;
class ObjectScene;

// The tracking series of one project: each series follows one object through the
// time frames of a time-lapse volume, one position per frame, in one colour.
// Positions in memory are project-local (physical units from the volume's
// centre); the database keeps them in voxels, one record per series under
// "experiment::multiTracking::id". The store is its own database handle once
// InjectDB has given it the project's. Every series has a grab handle in the
// store's object scene (key "Default") for the tracker tool. After every change the
// whole set goes to the shared world state (items 524 and 250), and the store takes
// the set over from there when a peer or a playback changes it. All of it runs on
// the frame thread: an edit, a load or a publication that the host calls from its
// own thread while the frames run elsewhere is queued and done at the start of the
// next frame, since the handles live in the tools' scene and the series go to the
// session. The series' mutex lets the host's export read them meanwhile.
class OnionTrackingManager : public ProjectIO::DBAccessor
{
public:
    struct OnionPointSeries
    {
        // Ascending frame order; the frame index is the volume's time frame.
        std::map<int, glm::vec3> m_framePositions;
        // The grabbable handle of the series; null for series read from the database.
        InteractiveObjectPtr m_grabHandle;
        // Red, green, blue, 0..255.
        glm::ivec3 m_color{0};
        // The handle has to be placed again before it is shown.
        bool m_isGrabHandleDirty = false;
    };

    // Series by id, ascending; ids start at 1.
    using MultiTrackingPoints = std::map<int, OnionPointSeries>;

    // The record of series id under "experiment::multiTracking::id".
    static constexpr const char* kSeriesName = "multiTracking::";
    // The key of the handles in the store's object scene.
    static constexpr const char* kHandleKey = "Default";

    OnionTrackingManager();
    ~OnionTrackingManager();

    // The application around the store; null leaves it on its own (it then writes
    // every change and shares nothing).
    void InjectCore(IOnionTrackingHost* host);

    // Adopts the database, brings records of the older "onion_series::" form
    // forward and loads every series of the current experiment, replacing those in
    // memory. A record too short for its layout, or whose key does not end in a
    // decimal id, is logged and left out; the others load.
    void InjectDB(ProjectIO::DBAccessor db);

    // A new series with one point; its id is the largest one plus 1 (1 for the first).
    // Nothing is added (logged) when the largest id is the largest int.
    void CreatePointSeries(int frame, glm::vec3 position, glm::ivec3 color);
    // The edits of the series whose handle is this object; nothing for another one.
    void ChangeSeriesColor(glm::ivec3 color, InteractiveObjectPtr handle);
    void DeleteSeries(InteractiveObjectPtr handle);
    // Removes the frame's point; the series goes with its last point.
    void RemovePointFromSeries(int frame, InteractiveObjectPtr handle);
    // Publishes every series and their hash to the shared world state.
    void UpdateWorldState();

    // Once per frame: takes over series that arrived through the world state, places
    // the handles, follows a grabbed one and draws into the project's renderer.
    // frame is the project's current time frame; lift is the world's up direction in
    // model units, 0.015 long, that raises the series numbers above their points.
    void Update(int frame, const glm::vec3& lift, GeometryRenderer* renderer, ILabelTextureFactory* labels);

    // The series themselves: for the frame thread only.
    const MultiTrackingPoints& GetMultiTrackingPoints() const { return m_multiTrackingPoints; }
    // A copy of every series for any thread; its handles are the series' own, which
    // the edits above take.
    MultiTrackingPoints CopyMultiTrackingPoints() const;
    std::shared_ptr<ObjectScene> GetObjectScene() const { return m_objectScene; }
    bool GetShowPoints() const { return m_showPoints; }
    void SetShowPoints(bool show) { m_showPoints = show; }
    // Refresh requests for the tracker tools' menus: first for the tool of hand
    // flag 1, second for the other.
    std::pair<bool, bool> GetAreMenusDirty() const { return m_areMenusDirty; }
    void SetAreMenusDirty(std::pair<bool, bool> dirty) { m_areMenusDirty = dirty; }
    // A tool drags a handle; the shared set is not taken over meanwhile.
    void SetIsDragging(bool dragging, bool hand);
    // The handle under a controller, drawn highlighted; null for none.
    void SetHighlightedPoint(InteractiveObjectPtr handle) { m_highlightedPoint = std::move(handle); }

    // Writes every series, frame by frame, in the user's coordinate frame; false
    // when the file cannot be written.
    bool DumpCSV(const boost::filesystem::path& path, const ProjectIO::CoordinateFrame& frame);
    // Replaces every series record of the current experiment by the file's series;
    // the series in memory change only with the next InjectDB. A file that cannot
    // be read, or a line with a wrong field count, leaves the records as they were
    // and returns false. A field without a number, or one outside its type, leaves
    // them as they were too but throws the conversion's error
    // (std::invalid_argument or std::out_of_range).
    bool IngestCSV(const boost::filesystem::path& path, const ProjectIO::CoordinateFrame& frame);

private:
    // Off the frame thread (once frames run): queues the call for the next frame and
    // answers true.
    bool DeferToFrame(std::function<void()> call);
    void RunDeferredCalls();
    // Puts the series, positions already in voxels, under its record key.
    void PutSeriesRecord(const std::string& idText, const OnionPointSeries& series);
    glm::vec3 GetVoxelSize() const;
    // Whether edits reach the database: not in demo mode, not in a session.
    bool ShouldPersist() const;
    // Writes the series, positions in voxels, when edits reach the database.
    void SaveSeries(int id, const OnionPointSeries& series);
    MultiTrackingPoints::iterator FindSeries(const InteractiveObjectPtr& handle);
    InteractiveObjectPtr AddHandle(float radius);
    void TakeOverWorldState(int frame);
    void DrawSeries(int id, OnionPointSeries& series, int frame, const glm::vec3& lift, GeometryRenderer* renderer,
                    ILabelTextureFactory* labels, float radiusMultiplier);
    static void DrawTrail(const OnionPointSeries& series, int frame, GeometryRenderer& renderer);

    std::shared_ptr<ObjectScene> m_objectScene;
    MultiTrackingPoints m_multiTrackingPoints;
    std::map<int, std::shared_ptr<TQ::Texture>> m_seriesLabelTextures;
    InteractiveObjectPtr m_highlightedPoint;
    std::atomic<bool> m_showPoints{true};
    int m_lastFrame = -1;
    std::pair<bool, bool> m_areMenusDirty{false, false};
    std::pair<bool, bool> m_isDragging{false, false};
    std::string m_lastSeriesHash;
    IOnionTrackingHost* m_core = nullptr;
    FrameThread m_frameThread;
    std::mutex m_deferredMutex;
    std::vector<std::function<void()>> m_deferred;
    // Held by the frame while it changes the series, and by the export while it reads them.
    mutable std::mutex m_seriesMutex;
};

using MultiTrackingPoints = OnionTrackingManager::MultiTrackingPoints;

namespace TQSerialisation
{
// The stored series: the colour as three int32, the int32 frame count, then per
// frame the int32 frame and x, y, z as float32, in ascending frame order. The
// handle and the dirty flag are not stored.
inline void Transfer(Stream& stream, OnionTrackingManager::OnionPointSeries& series)
{
    Transfer(stream, series.m_color);
    if (stream.IsReading())
        series.m_framePositions.clear();
    Transfer(stream, series.m_framePositions);
}
} // namespace TQSerialisation
