#pragma once

#include "foundation/meshmanager/MeshTagRecord.h"
#include "projectfileio/metadata/DBAccessor.h"

#include <glm/vec3.hpp>

#include <map>
#include <memory>
#include <vector>

class BaseProject;
class GeometryRenderer;
class IMeshReviewScene;

namespace Json
{
class Value;
}

// One review point on a mesh, in the mesh set's coordinates. A direction of
// (0, 0, 0) means the point has none; colour 9 in a lookup result means no point.
struct MeshReviewPoint
{
    glm::vec3 position{0.0f};
    glm::vec3 direction{0.0f};
    int color = 0;
    int id = 0;
};

// The review points of a mesh review: per reviewed mesh its points in the order they
// were added, grouped into undoable strokes, and the whole review (each mesh's label,
// grade, review time and points) kept as one JSON text under "experiment::meshReview".
// The grades and times live in the mesh store's review records, which key the points.
// Saving happens in the next frame in review mode after a change. Frame thread only.
class MeshReviewPointManager
{
public:
    using Record = std::shared_ptr<MeshTagRecord>;
    static constexpr const char* kRecordName = "meshReview";
    static constexpr int kNoPointColor = 9;

    MeshReviewPointManager();
    ~MeshReviewPointManager();

    // Adopts the database; loads nothing.
    void InjectDB(ProjectIO::DBAccessor db);
    // Replaces the held review by the stored one. False when nothing usable is stored.
    bool LoadFromDB(BaseProject* project);
    bool LoadFromDB(const IMeshReviewScene& scene);
    bool ParseJSON(const Json::Value& document, const IMeshReviewScene& scene);
    Json::Value BuildJSON() const;

    void AddPoint(const glm::vec3& position, const glm::vec3& direction, int color, const Record& record);
    void AddPoint(const glm::vec3& position, int color, const Record& record);
    // Files the points added since the last commit as one stroke under the id of the
    // mesh's last point; nothing for a mesh without points.
    void CommitStroke(const Record& record);
    void EndStroke(const Record& record) { CommitStroke(record); }
    void UndoLastStroke(const Record& record, BaseProject* project);
    void UndoLastStroke(const Record& record, const IMeshReviewScene& scene);
    void RemovePoint(const MeshReviewPoint& point, const Record& record);
    void RemoveCurrentMeshPoint(const MeshReviewPoint& point, BaseProject* project);
    void RemoveCurrentMeshPoint(const MeshReviewPoint& point, const IMeshReviewScene& scene);
    void RemovePointOfCurrentMesh(const MeshReviewPoint& point, BaseProject* project)
    {
        RemoveCurrentMeshPoint(point, project);
    }
    MeshReviewPoint FindNearestPoint(const glm::vec3& position, BaseProject* project);
    MeshReviewPoint FindNearestPoint(const glm::vec3& position, const IMeshReviewScene* scene);

    void SetIsDirty(bool dirty) { m_isDirty = dirty; }
    void MarkDirty() { SetIsDirty(true); }
    bool GetIsDirty() const { return m_isDirty; }
    float GetPointRadius() const { return m_pointRadius; }
    static glm::ivec3 MeshReviewGradeColor(int color);

    // Every frame: in review mode, draws the points of the mesh under review and
    // saves the review when it changed.
    void Update(GeometryRenderer* renderer, BaseProject* project);
    void Update(GeometryRenderer* renderer, const IMeshReviewScene& scene);

    const std::map<Record, std::vector<MeshReviewPoint>>& GetReviewPoints() const { return m_reviewPoints; }
    const std::vector<MeshReviewPoint>& GetPendingStroke() const { return m_pendingStroke; }

private:
    void Save();

    int m_nextPointId = 0;
    std::map<int, bool> m_colorVisibility;
    bool m_isDirty = false;
    std::map<int, std::vector<MeshReviewPoint>> m_strokes;
    std::vector<MeshReviewPoint> m_pendingStroke;
    std::map<Record, std::vector<MeshReviewPoint>> m_reviewPoints;
    float m_pointRadius = 0.005f;
    ProjectIO::DBAccessor m_db;
};
