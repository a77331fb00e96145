#pragma once

#include "interactiveobject/InteractiveObject.h"
#include "projectfileio/metadata/DBAccessor.h"
#include "tqframework/tqfilesystem/TQSerialisation.h"
#include "tqframework/tqfilesystem/TQSerialisationGLM.h"

#include <glm/vec3.hpp>

#include <map>
#include <string>

namespace boost::filesystem
{
class path;
}

namespace ProjectIO
{
class CoordinateFrame;
}

// The tracking series of one project: each series follows one object through the
// time frames of a time-lapse volume, one position per frame, in one colour.
// Positions in memory are project-local (physical units from the volume's
// centre); the database keeps them in voxels, one record per series under
// "experiment::multiTracking::id". The store is its own database handle once
// InjectDB has given it the project's.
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

    OnionTrackingManager();
    ~OnionTrackingManager();

    // Adopts the database, brings records of the older "onion_series::" form
    // forward and loads every series of the current experiment, replacing those in
    // memory. A record that does not decode, or whose key does not end in a
    // decimal id, throws and ends the load.
    void InjectDB(ProjectIO::DBAccessor db);

    const MultiTrackingPoints& GetMultiTrackingPoints() const { return m_multiTrackingPoints; }
    bool GetShowPoints() const { return m_showPoints; }
    void SetShowPoints(bool show) { m_showPoints = show; }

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
    // Puts the series, positions already in voxels, under its record key.
    void PutSeriesRecord(const std::string& idText, const OnionPointSeries& series);
    glm::vec3 GetVoxelSize() const;

    MultiTrackingPoints m_multiTrackingPoints;
    bool m_showPoints = true;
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
