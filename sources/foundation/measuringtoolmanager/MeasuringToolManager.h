#pragma once

#include "projectfileio/metadata/DBAccessor.h"
#include "tqframework/tqfilesystem/TQSerialisation.h"
#include "tqframework/tqfilesystem/TQSerialisationGLM.h"

#include <glm/vec3.hpp>

#include <cstdint>
#include <string>
#include <vector>

namespace boost::filesystem
{
class path;
}

namespace ProjectIO
{
class CoordinateFrame;
}

// The distance and angle measurements of one project. A distance measurement is a
// poly-line of two or more anchors, each with the length of its segment and the
// running total; an angle is a vertex with two arm points. Positions in memory are
// project-local (physical units from the volume's centre); the database keeps them
// in voxels, divided by "voxelSize":
//   "experiment::distanceMeasurements::i::j"  anchor j of measurement i (from 1)
//   "experiment::numberOfMeasurements"        int32, four raw bytes
//   "experiment::measurementsLabelPos::i"     the label of measurement i (vec3)
//   "experiment::angleMeasurements::i"        angle i (from 1)
//   "experiment::numberOfAngles"              int32, four raw bytes
// Every edit is written through at once unless "demoMode" is on; loading and the
// file imports write regardless.
class MeasuringToolManager
{
public:
    struct Anchor
    {
        glm::vec3 position{0.0f};
        // Distance from the previous anchor; 0 for the first.
        float segmentLength = 0.0f;
        // Sum of the segment lengths up to this anchor; the last one's is the
        // measurement's length.
        float totalLength = 0.0f;
    };

    struct AngleAnchor
    {
        glm::vec3 position{0.0f}; // the vertex
        glm::vec3 ref1{0.0f};
        glm::vec3 ref2{0.0f};
        // Degrees between the arms at the vertex.
        float angle = 0.0f;
    };

    using Measurement = std::vector<Anchor>;

    MeasuringToolManager();
    ~MeasuringToolManager();

    // Keeps the database and loads both lists from it. Records of the older
    // "measurements::" and "angles::" forms (project-local positions) are brought
    // forward and removed. Stored lengths and angles are recomputed; measurements
    // of fewer than two anchors are not loaded.
    void InjectDB(ProjectIO::DBAccessor db);

    // Appends a measurement through the points; lengths[j] is the distance of
    // points[j] from the previous point (a missing length counts as 0).
    void AddMeasurement(const std::vector<glm::vec3>& points, const std::vector<float>& lengths);
    void AddAngle(glm::vec3 ref1, glm::vec3 vertex, glm::vec3 ref2);
    // Degrees between vertex->a and vertex->b; not a number when a point
    // coincides with the vertex.
    static float ComputeAngle(glm::vec3 a, glm::vec3 vertex, glm::vec3 b);

    // Renumbers every stored measurement and angle from 1 in list order.
    void RewriteDB();
    void DeleteLastMeasurement();
    void DeleteLastAngle();
    void ClearDistances();
    void ClearAngles();

    std::vector<Measurement> GetMeasurements() const { return m_distances; }
    std::vector<AngleAnchor> GetAngles() const { return m_angles; }

    bool GetShowMeasurements() const { return m_showMeasurements; }
    void SetShowMeasurements(bool show) { m_showMeasurements = show; }
    bool GetAngleMode() const { return m_angleMode; }
    void SetAngleMode(bool angleMode) { m_angleMode = angleMode; }
    void SetFollowWorldState(bool follow) { m_followWorldState = follow; }
    // The two hands' menu refresh flags as one value, byte 0 first.
    uint16_t GetMenuRefreshFlags() const;
    void SetMenuRefreshFlags(uint16_t flags);

    // The distance measurements as CSV (one line of x,y,z triples each) and both
    // lists as JSON, in the user's coordinate frame. False when the file cannot
    // be written.
    bool DumpCSV(const boost::filesystem::path& path, const ProjectIO::CoordinateFrame& frame);
    bool DumpJSON(const boost::filesystem::path& path, const ProjectIO::CoordinateFrame& frame);
    // Replaces the stored distance measurements (and their label positions) by the
    // file's lines, taken as project-local coordinates; the angles stay.
    bool IngestCSV(const boost::filesystem::path& path);
    // Replaces the stored distance measurements, label positions and angles by the
    // document's. A document that does not parse or holds values of other kinds
    // than coordinates changes nothing and returns false.
    bool IngestJSON(const boost::filesystem::path& path, const ProjectIO::CoordinateFrame& frame);

private:
    // Whether edits reach the database.
    bool CanWrite() const;
    glm::vec3 GetVoxelSize() const;
    int32_t GetInt(const std::string& name, int32_t fallback) const;
    void PutInt(const std::string& name, int32_t value);
    void PutAnchor(int measurement, int anchor, const Anchor& stored);
    void PutAngleAnchor(int number, const AngleAnchor& stored);
    void DeleteName(const std::string& name);
    // Writes the measurements as numbers 1.. with the count, positions divided by
    // voxelSize, lengths as they are. The list becomes exactly these.
    void StoreMeasurements(std::vector<Measurement> measurements);
    // Anchors through the points with their segment lengths and running totals.
    static Measurement MakeMeasurement(const std::vector<glm::vec3>& points);
    void LoadDistances(const glm::vec3& voxelSize);
    void LoadAngles(const glm::vec3& voxelSize);

    std::vector<Measurement> m_distances;
    std::vector<AngleAnchor> m_angles;
    bool m_showMeasurements = true;
    ProjectIO::DBAccessor m_db;
    bool m_angleMode = false;
    bool m_followWorldState = true;
    uint8_t m_menuRefreshFlags[2] = {0, 0};
};

// The stored and shared forms (the world state carries the same bytes).
namespace TQSerialisation
{
// 20 bytes: x, y, z, segment length, total length (float32 each).
inline void Transfer(Stream& stream, MeasuringToolManager::Anchor& anchor)
{
    Transfer(stream, anchor.position);
    Transfer(stream, anchor.segmentLength);
    Transfer(stream, anchor.totalLength);
}

// 40 bytes: vertex, ref1, ref2 (three floats each), then the angle.
inline void Transfer(Stream& stream, MeasuringToolManager::AngleAnchor& angle)
{
    Transfer(stream, angle.position);
    Transfer(stream, angle.ref1);
    Transfer(stream, angle.ref2);
    Transfer(stream, angle.angle);
}
} // namespace TQSerialisation
