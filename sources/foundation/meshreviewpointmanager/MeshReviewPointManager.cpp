#include "foundation/meshreviewpointmanager/MeshReviewPointManager.h"

#include "configsettings/ConfigManager.h"
#include "foundation/meshreviewpointmanager/MeshReviewScene.h"
#include "geometryrenderer/GeometryRenderer.h"

#include <json/value.h>

#include <glm/geometric.hpp>
#include <glm/mat4x4.hpp>

#include <algorithm>

namespace
{
constexpr const char* kGradeNames[] = {"Unreviewed", "Good", "Bad"};
// The annotation palette's seven colours, then the eraser's.
constexpr glm::ivec3 kPointColors[] = {{255, 0, 15}, {255, 127, 0}, {255, 240, 15}, {0, 240, 15},
                                       {0, 255, 255}, {0, 0, 255}, {139, 0, 139}, {250, 250, 250}};

int GradeFromName(const std::string& name)
{
    if (name == "Good")
        return 1;
    if (name == "Bad")
        return 2;
    return 0;
}

const char* GradeName(int grade)
{
    return grade >= 0 && grade <= 2 ? kGradeNames[grade] : kGradeNames[0];
}

bool RemoveById(std::vector<MeshReviewPoint>& points, int id)
{
    auto found = std::find_if(points.begin(), points.end(), [id](const MeshReviewPoint& p) { return p.id == id; });
    if (found == points.end())
        return false;
    points.erase(found);
    return true;
}
} // namespace

MeshReviewPointManager::MeshReviewPointManager()
{
    for (int color = 0; color <= 6; ++color)
        m_colorVisibility[color] = true;
}

MeshReviewPointManager::~MeshReviewPointManager() = default;

void MeshReviewPointManager::InjectDB(ProjectIO::DBAccessor db)
{
    m_db = db;
}

glm::ivec3 MeshReviewPointManager::MeshReviewGradeColor(int color)
{
    return color >= 0 && color <= 7 ? kPointColors[color] : glm::ivec3(0);
}

// Loading and saving.

bool MeshReviewPointManager::LoadFromDB(BaseProject* project)
{
    return LoadFromDB(ProjectMeshReviewScene(project));
}

bool MeshReviewPointManager::LoadFromDB(const IMeshReviewScene& scene)
{
    std::string key;
    Json::Value document;
    if (m_db.IsOpen() && m_db.MakeKey(kRecordName, key))
        m_db.ReadJson(key, document);
    if (!document.isObject() || !document.isMember(kRecordName))
        return false;
    // A reload starts the ids again at 0, so the points it would sit beside go first.
    m_reviewPoints.clear();
    m_strokes.clear();
    m_pendingStroke.clear();
    return ParseJSON(document, scene);
}

bool MeshReviewPointManager::ParseJSON(const Json::Value& document, const IMeshReviewScene& scene)
{
    m_nextPointId = 0;
    const std::map<std::string, Record> records = scene.GetReviewStates();
    const Json::Value& meshes = document.isObject() ? document[kRecordName] : Json::Value::nullSingleton();
    if (!meshes.isArray())
        return true;
    for (const Json::Value& mesh : meshes)
    {
        if (!mesh.isObject())
            continue;
        const Json::Value& label = mesh["label"];
        auto found = records.find(label.isString() ? label.asString() : std::string());
        if (found == records.end() || !found->second)
            continue;
        const Record& record = found->second;
        const Json::Value& grade = mesh["grade"];
        record->state = GradeFromName(grade.isString() ? grade.asString() : std::string());
        const Json::Value& markers = mesh["pointMarkers"];
        if (markers.isArray())
            for (const Json::Value& marker : markers)
            {
                if (!marker.isObject())
                    continue;
                auto number = [&marker](const char* name) {
                    const Json::Value& value = marker[name];
                    return value.isNumeric() ? value.asFloat() : 0.0f;
                };
                const Json::Value& color = marker["color"];
                const int colorIndex = color.isInt() ? color.asInt() : 0;
                const glm::vec3 position(number("x"), number("y"), number("z"));
                if (marker.isMember("direction_x"))
                    AddPoint(position, glm::vec3(number("direction_x"), number("direction_y"), number("direction_z")),
                             colorIndex, record);
                else
                    AddPoint(position, colorIndex, record);
            }
        const Json::Value& time = mesh["reviewTime"];
        record->reviewSeconds = time.isNumeric() ? time.asFloat() : 0.0f;
    }
    return true;
}

Json::Value MeshReviewPointManager::BuildJSON() const
{
    Json::Value root(Json::objectValue);
    Json::Value& meshes = root[kRecordName];
    for (const auto& [record, points] : m_reviewPoints)
    {
        if (!record)
            continue;
        Json::Value mesh(Json::objectValue);
        mesh["label"] = record->name;
        mesh["reviewTime"] = double(record->reviewSeconds);
        mesh["grade"] = GradeName(record->state);
        Json::Value& markers = mesh["pointMarkers"];
        for (const MeshReviewPoint& point : points)
        {
            Json::Value marker(Json::objectValue);
            marker["color"] = point.color;
            marker["x"] = double(point.position.x);
            marker["y"] = double(point.position.y);
            marker["z"] = double(point.position.z);
            if (point.direction != glm::vec3(0.0f))
            {
                marker["direction_x"] = double(point.direction.x);
                marker["direction_y"] = double(point.direction.y);
                marker["direction_z"] = double(point.direction.z);
            }
            markers.append(marker);
        }
        meshes.append(mesh);
    }
    return root;
}

void MeshReviewPointManager::Save()
{
    std::string key;
    if (m_db.IsOpen() && m_db.MakeKey(kRecordName, key))
        m_db.WriteJson(key, BuildJSON());
}

// Points and strokes.

void MeshReviewPointManager::AddPoint(const glm::vec3& position, const glm::vec3& direction, int color,
                                      const Record& record)
{
    const MeshReviewPoint point{position, direction, color, m_nextPointId++};
    m_reviewPoints[record].push_back(point);
    m_isDirty = true;
    m_pendingStroke.push_back(point);
}

void MeshReviewPointManager::AddPoint(const glm::vec3& position, int color, const Record& record)
{
    AddPoint(position, glm::vec3(0.0f), color, record);
}

void MeshReviewPointManager::CommitStroke(const Record& record)
{
    if (m_pendingStroke.empty())
        return;
    const std::vector<MeshReviewPoint>& points = m_reviewPoints[record];
    if (points.empty())
        return;
    m_strokes[points.back().id] = std::move(m_pendingStroke);
    m_pendingStroke.clear();
}

void MeshReviewPointManager::UndoLastStroke(const Record& record, BaseProject* project)
{
    UndoLastStroke(record, ProjectMeshReviewScene(project));
}

void MeshReviewPointManager::UndoLastStroke(const Record& record, const IMeshReviewScene& scene)
{
    const std::vector<MeshReviewPoint>& points = m_reviewPoints[record];
    if (points.empty())
        return;
    m_isDirty = true;
    auto stroke = m_strokes.find(points.back().id);
    if (stroke == m_strokes.end())
        return;
    for (const MeshReviewPoint& point : stroke->second)
    {
        RemoveCurrentMeshPoint(point, scene);
        RemovePoint(point, record);
    }
    stroke->second.clear();
}

void MeshReviewPointManager::RemovePoint(const MeshReviewPoint& point, const Record& record)
{
    RemoveById(m_reviewPoints[record], point.id);
}

void MeshReviewPointManager::RemoveCurrentMeshPoint(const MeshReviewPoint& point, BaseProject* project)
{
    if (project)
        RemoveCurrentMeshPoint(point, ProjectMeshReviewScene(project));
}

void MeshReviewPointManager::RemoveCurrentMeshPoint(const MeshReviewPoint& point, const IMeshReviewScene& scene)
{
    if (unsigned(point.color) > 8u)
        return;
    if (RemoveById(m_reviewPoints[scene.GetCurrentReviewRecord()], point.id))
        m_isDirty = true;
}

MeshReviewPoint MeshReviewPointManager::FindNearestPoint(const glm::vec3& position, BaseProject* project)
{
    if (!project)
        return FindNearestPoint(position, static_cast<const IMeshReviewScene*>(nullptr));
    const ProjectMeshReviewScene scene(project);
    return FindNearestPoint(position, &scene);
}

MeshReviewPoint MeshReviewPointManager::FindNearestPoint(const glm::vec3& position, const IMeshReviewScene* scene)
{
    MeshReviewPoint nearest{glm::vec3(0.0f), glm::vec3(0.0f), kNoPointColor, -1};
    if (!scene)
        return nearest;
    float best = 1e12f;
    for (const MeshReviewPoint& point : m_reviewPoints[scene->GetCurrentReviewRecord()])
    {
        const float distance = glm::distance(point.position, position);
        if (distance < best)
        {
            best = distance;
            nearest = point;
            nearest.direction = glm::vec3(0.0f);
        }
    }
    return nearest;
}

// The frame.

void MeshReviewPointManager::Update(GeometryRenderer* renderer, BaseProject* project)
{
    if (project)
        Update(renderer, ProjectMeshReviewScene(project));
}

void MeshReviewPointManager::Update(GeometryRenderer* renderer, const IMeshReviewScene& scene)
{
    if (!scene.IsReviewMode())
        return;
    const float size = ConfigManager::GetFloatVariable("radiusMultiplier") * m_pointRadius;
    const glm::mat4 transform = scene.GetPointTransform();
    if (const Record current = scene.GetCurrentReviewRecord(); current && renderer)
    {
        for (const MeshReviewPoint& point : m_reviewPoints[current])
        {
            // A colour not yet known is entered as hidden.
            if (!m_colorVisibility[point.color])
                continue;
            renderer->AddVertex(glm::vec3(transform * glm::vec4(point.position, 1.0f)), size,
                                glm::ivec4(MeshReviewGradeColor(point.color), 255));
        }
        renderer->CommitPoints();
    }
    if (m_isDirty)
    {
        Save();
        m_isDirty = false;
    }
}
