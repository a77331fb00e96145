#pragma once

#include "foundation/measuringtoolmanager/MeasurementRecords.h"
#include "projectfileio/metadata/DBAccessor.h"

#include <glm/mat4x4.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class GeometryRenderer;
class IMeasurementHost;
class InteractiveCuboidDualTransformation;
class InteractivePointDualTransformation;

namespace TQ
{
class Texture;
}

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
// Every edit is written through at once unless "demoMode" is on or the multiplayer
// client takes part in a session; loading and the file imports write regardless.
// After every edit the changed list goes whole to the host's sharing. The project's
// own store (the one with a host) has a grabbable label per distance measurement and
// a grabbable scale bar.
class MeasuringToolManager
{
public:
    using Anchor = MeasurementAnchor;
    using AngleAnchor = MeasurementAngle;

    // What one hand points at. The indices are into the lists as they were when the
    // slot was filled, and are checked again before use.
    struct HighlightSlot
    {
        // 0 nothing, 1 an anchor of a distance measurement, 2 a point of an angle.
        int32_t kind = 0;
        // Kind 1: the measurement's index.
        int32_t measurement = -1;
        // Kind 1: the anchor's index in its measurement; kind 2: the angle's index.
        int32_t item = -1;
        // Kind 2: 1 the vertex, 2 ref1, 3 ref2.
        int32_t point = 0;
    };

    using Measurement = std::vector<Anchor>;

    MeasuringToolManager();
    ~MeasuringToolManager();
    MeasuringToolManager(const MeasuringToolManager&) = delete;
    MeasuringToolManager& operator=(const MeasuringToolManager&) = delete;

    // The application around the project's own store; null (the default) leaves the
    // store on its own, without labels or sharing. Clearing it removes the labels.
    void InjectCore(IMeasurementHost* host);

    // Keeps the database and loads both lists from it. Records of the older
    // "measurements::" and "angles::" forms (project-local positions) are brought
    // forward and removed. Stored lengths and angles are recomputed; measurements
    // of fewer than two anchors are not loaded. A record too short for its layout is
    // logged and left out. Each loaded measurement gets a label under its stored number.
    void InjectDB(ProjectIO::DBAccessor db);

    // Once per frame: takes over the lists shared in the world state, reloads the
    // stored ones when a session or a narration playback ends, and draws the scale
    // bar while it is switched on for the current project outside a session.
    void Update(GeometryRenderer& renderer);

    // Appends a measurement through the points; lengths[j] is the distance of
    // points[j] from the previous point (a missing length counts as 0).
    void AddMeasurement(const std::vector<glm::vec3>& points, const std::vector<float>& lengths);
    void AddAngle(glm::vec3 ref1, glm::vec3 vertex, glm::vec3 ref2);
    // Degrees between vertex->a and vertex->b; not a number when a point
    // coincides with the vertex.
    static float ComputeAngle(glm::vec3 a, glm::vec3 vertex, glm::vec3 b);

    // The label of the newest measurement, at the point given (project-local) moved a
    // little towards the viewer; nothing unless that measurement alone has no label.
    void SetLabelPosition(glm::vec3 point);
    // Takes every label out of the room and drops them.
    void RemoveLabels();

    // The anchor or angle point nearest to the room point, closer than 0.01, as the
    // hand's highlight (hand 0 or 1; any other value is 1).
    const HighlightSlot* UpdateHighlight(glm::vec3 roomPoint, uint8_t hand);
    void ClearHighlight(uint8_t hand);
    bool GetAnyHighlight() const { return m_anyHighlight; }
    // Deletes the measurement or angle the hand highlights; later labels move down.
    void DeleteHighlighted(uint8_t hand);

    // Changes with every edit that removes, reorders or replaces records (deletes,
    // clears, loads, imports, lists taken from the world state), never with an
    // append or a move; no two stores ever share a value. Whoever keeps an index
    // into the lists across frames compares it before using the index again.
    uint64_t GetListGeneration() const { return m_listGeneration; }
    // Moves one anchor (project-local) and recomputes its measurement's lengths;
    // false when there is no such anchor. In memory only: RewriteDB stores it.
    bool MoveAnchor(size_t measurement, size_t anchor, glm::vec3 position);
    // Moves the vertex (point 1), ref1 (2) or ref2 (3) of an angle and recomputes
    // it; false when there is no such point. In memory only, as MoveAnchor.
    bool MoveAnglePoint(size_t angle, int32_t point, glm::vec3 position);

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
    bool GetFollowWorldState() const { return m_followWorldState; }
    // The two hands' menu refresh flags as one value, byte 0 first.
    uint16_t GetMenuRefreshFlags() const;
    void SetMenuRefreshFlags(uint16_t flags);

    const std::vector<std::shared_ptr<InteractivePointDualTransformation>>& GetLabels() const { return m_labels; }
    std::shared_ptr<InteractiveCuboidDualTransformation> GetScaleBar() const { return m_scaleBar; }
    std::shared_ptr<InteractiveCuboidDualTransformation> GetScaleBarObject() const { return GetScaleBar(); }
    // Places the scale bar 0.1 room units long at the data's lower corner.
    void PlaceScaleBar();
    // The scale bar's placement hook: rounds its length to a plain number of a unit,
    // renders that text and snaps the bar to the length it states.
    void UpdateScaleBarLabel();
    void DrawScaleBar(GeometryRenderer& renderer);
    // While measurements are shown: the highlighted points, every angle and every
    // distance measurement with its text, and the labels and the scale bar kept on
    // the data when the project has moved in the room since the last shown frame.
    void DrawMeasurements(GeometryRenderer& renderer);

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
    void ShareAngles();
    void ShareLengths();
    // Also marks every kept index stale (see GetListGeneration).
    void ClearHighlights();
    void BumpListGeneration();
    void DrawHighlights(GeometryRenderer& renderer);
    void FollowWorldState();
    void ReloadAfterSessionOrNarration();
    // A label in the room at room and project-local positions, under the number.
    void CreateLabel(int32_t number, const glm::vec3& room, const glm::vec3& local);
    void CreateLoadedLabel(int32_t number, const Measurement& measurement, const glm::vec3& voxelSize);
    void RemoveLabel(const std::shared_ptr<InteractivePointDualTransformation>& label);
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
    // After a load that left stored measurements out, writes the list as numbers
    // 1.. (label positions moving along) before the first change is stored, so that
    // no new record takes the number of a stored one.
    void BringStoredNumbersInStep();
    void LoadAngles(const glm::vec3& voxelSize);

    IMeasurementHost* m_host = nullptr;
    std::vector<Measurement> m_distances;
    std::vector<AngleAnchor> m_angles;
    std::shared_ptr<InteractiveCuboidDualTransformation> m_scaleBar;
    bool m_showMeasurements = true;
    ProjectIO::DBAccessor m_db;
    bool m_angleMode = false;
    std::array<HighlightSlot, 2> m_highlights{};
    bool m_anyHighlight = false;
    bool m_wasConnected = false;
    bool m_wasNarrating = false;
    bool m_followWorldState = true;
    uint8_t m_menuRefreshFlags[2] = {0, 0};
    // Label i belongs to distance measurement i.
    std::vector<std::shared_ptr<InteractivePointDualTransformation>> m_labels;
    // The stored number of each loaded measurement, and whether they differ from 1..n.
    std::vector<int32_t> m_storedNumbers;
    bool m_renumberPending = false;
    uint64_t m_listGeneration = 0;
    // The project's room placement at the last shown frame.
    glm::mat4 m_lastRoomMatrix{1.0f};
    glm::ivec2 m_scaleBarTextSize{0, 0};
    std::shared_ptr<TQ::Texture> m_scaleBarTexture;
};
