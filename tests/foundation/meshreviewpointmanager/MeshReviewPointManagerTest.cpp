#include "foundation/meshreviewpointmanager/MeshReviewPointManager.h"
#include "foundation/meshreviewpointmanager/MeshReviewScene.h"

#include "configsettings/ConfigManager.h"
#include "geometryrenderer/GeometryRenderer.h"
#include "projectfileio/ProjectMeta.h"
#include "support/StoreDatabase.h"

#include <json/value.h>

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace
{
using Record = MeshReviewPointManager::Record;

// Two meshes of the mesh store; "a" is under review while review mode is on.
struct FakeScene : IMeshReviewScene
{
    std::map<std::string, Record> GetReviewStates() const override { return records; }
    bool IsReviewMode() const override { return reviewMode; }
    Record GetCurrentReviewRecord() const override { return current; }
    glm::mat4 GetPointTransform() const override { return transform; }

    Record a = std::make_shared<MeshTagRecord>(MeshTagRecord{"a", 0, 0.0f});
    Record b = std::make_shared<MeshTagRecord>(MeshTagRecord{"b", 0, 0.0f});
    std::map<std::string, Record> records{{"a", a}, {"b", b}};
    bool reviewMode = true;
    Record current = a;
    glm::mat4 transform{1.0f};
};

struct ReviewFixture : ZvTest::StoreDatabase
{
    FakeScene scene;
    MeshReviewPointManager store;

    ReviewFixture() { store.InjectDB(db); }

    std::string Stored() const { return db.ReadString("default::meshReview", ""); }

    std::vector<int> Ids(const Record& record) const
    {
        std::vector<int> ids;
        auto found = store.GetReviewPoints().find(record);
        if (found != store.GetReviewPoints().end())
            for (const MeshReviewPoint& point : found->second)
                ids.push_back(point.id);
        return ids;
    }
};

// The store's database as the project container sees it.
class ContainerMeta final : public ProjectMeta
{
public:
    explicit ContainerMeta(const ProjectIO::DBAccessor& db) { m_dbAccessor = db; }
    std::string GetProjectName() override { return "review"; }
};
} // namespace

TEST(MeshReviewPoints, TheReviewIsWrittenAsOneDocument)
{
    ReviewFixture f;
    f.scene.a->reviewSeconds = 12.5f;
    f.scene.b->state = 1;
    f.scene.b->reviewSeconds = 3.0f;
    f.store.AddPoint({1.0f, 2.0f, 3.0f}, 2, f.scene.a);
    f.store.AddPoint({4.0f, 5.0f, 6.0f}, {0.0f, 1.0f, 0.0f}, 7, f.scene.a);
    // A graded mesh that was looked up but has no points is kept with null markers.
    f.scene.current = f.scene.b;
    EXPECT_EQ(f.store.FindNearestPoint({0, 0, 0}, &f.scene).id, -1);
    f.scene.current = f.scene.a;

    const Json::Value document = f.store.BuildJSON();
    ASSERT_TRUE(document["meshReview"].isArray());
    ASSERT_EQ(document["meshReview"].size(), 2u);
    for (const Json::Value& mesh : document["meshReview"])
    {
        if (mesh["label"] == "b")
        {
            EXPECT_EQ(mesh["grade"], "Good");
            EXPECT_TRUE(mesh["pointMarkers"].isNull());
            EXPECT_EQ(mesh["reviewTime"].asFloat(), 3.0f);
            continue;
        }
        EXPECT_EQ(mesh["grade"], "Unreviewed");
        const Json::Value& markers = mesh["pointMarkers"];
        ASSERT_EQ(markers.size(), 2u);
        EXPECT_FALSE(markers[0].isMember("direction_x"));
        EXPECT_FALSE(markers[0].isMember("id"));
        EXPECT_EQ(markers[0]["color"], 2);
        EXPECT_EQ(markers[1]["direction_y"].asFloat(), 1.0f);
        EXPECT_EQ(markers[1]["z"].asFloat(), 6.0f);
    }

    // A grade outside 0..2 is written as unreviewed.
    f.scene.b->state = 5;
    for (const Json::Value& mesh : f.store.BuildJSON()["meshReview"])
    {
        if (mesh["label"] == "b")
        {
            EXPECT_EQ(mesh["grade"], "Unreviewed");
        }
    }
}

TEST(MeshReviewPoints, UpdateSavesOnlyInReviewModeAndTheRecordSurvivesTheContainer)
{
    ReviewFixture f;
    f.scene.a->state = 2;
    f.scene.a->reviewSeconds = 0.25f;
    f.store.AddPoint({1.0f, 2.0f, 3.0f}, {0.5f, 0.0f, 0.0f}, 4, f.scene.a);
    f.store.AddPoint({-1.0f, 0.0f, 0.125f}, 0, f.scene.a);
    f.scene.reviewMode = false;
    f.store.Update(nullptr, f.scene);
    EXPECT_EQ(f.Stored(), "");
    EXPECT_TRUE(f.store.GetIsDirty());
    f.scene.reviewMode = true;
    f.store.Update(nullptr, f.scene);
    EXPECT_FALSE(f.store.GetIsDirty());
    const std::string stored = f.Stored();
    ASSERT_FALSE(stored.empty());
    EXPECT_EQ(stored.back(), '\n');
    EXPECT_EQ(stored.find('\n'), stored.size() - 1);

    // Exported and imported by the container, the record comes back unchanged.
    ZvTest::TempDir files;
    ContainerMeta meta(f.db);
    const std::string file = (files / "review.json").string();
    ASSERT_TRUE(meta.ExportMeshReviewJSON("default", file));
    f.db.Delete("meshReview");
    ASSERT_TRUE(meta.ImportMeshReviewJSON("default", file));
    EXPECT_EQ(f.Stored(), stored);

    // A reload restores grades, times and points, without duplicate ids.
    f.scene.a->state = 0;
    f.scene.a->reviewSeconds = 0.0f;
    ASSERT_TRUE(f.store.LoadFromDB(f.scene));
    EXPECT_EQ(f.scene.a->state, 2);
    EXPECT_EQ(f.scene.a->reviewSeconds, 0.25f);
    EXPECT_EQ(f.Ids(f.scene.a), (std::vector<int>{0, 1}));
    const std::vector<MeshReviewPoint>& points = f.store.GetReviewPoints().at(f.scene.a);
    EXPECT_EQ(points[0].direction, glm::vec3(0.5f, 0.0f, 0.0f));
    EXPECT_EQ(points[1].direction, glm::vec3(0.0f));
    EXPECT_EQ(points[1].position, glm::vec3(-1.0f, 0.0f, 0.125f));
}

TEST(MeshReviewPoints, StrokesUndoInTheOrderTheyWereCommitted)
{
    ReviewFixture f;
    for (int stroke = 0; stroke < 2; ++stroke)
    {
        for (int i = 0; i < 3; ++i)
            f.store.AddPoint({float(stroke), float(i), 0.0f}, 1, f.scene.a);
        f.store.CommitStroke(f.scene.a);
    }
    EXPECT_TRUE(f.store.GetPendingStroke().empty());
    f.store.UndoLastStroke(f.scene.a, f.scene);
    EXPECT_EQ(f.Ids(f.scene.a), (std::vector<int>{0, 1, 2}));
    f.store.UndoLastStroke(f.scene.a, f.scene);
    EXPECT_TRUE(f.Ids(f.scene.a).empty());
    f.store.UndoLastStroke(f.scene.a, f.scene);

    // A commit for a mesh without points files nothing and keeps the pending points.
    f.store.AddPoint({0, 0, 0}, 1, f.scene.a);
    f.store.RemovePoint(MeshReviewPoint{{}, {}, 1, 6}, f.scene.a);
    f.store.CommitStroke(f.scene.a);
    EXPECT_EQ(f.store.GetPendingStroke().size(), 1u);
}

TEST(MeshReviewPoints, LookupsAndRemovalsOfTheMeshUnderReview)
{
    ReviewFixture f;
    f.store.AddPoint({0, 0, 0}, {0, 0, 1}, 3, f.scene.a);
    f.store.AddPoint({2, 0, 0}, 3, f.scene.a);
    f.store.AddPoint({1, 0, 0}, 3, f.scene.b);
    f.store.SetIsDirty(false);
    const MeshReviewPoint nearest = f.store.FindNearestPoint({0.9f, 0, 0}, &f.scene);
    EXPECT_EQ(nearest.id, 0);
    EXPECT_EQ(nearest.direction, glm::vec3(0.0f));
    EXPECT_EQ(f.store.FindNearestPoint({0, 0, 0}, static_cast<const IMeshReviewScene*>(nullptr)).color, MeshReviewPointManager::kNoPointColor);

    // Only the mesh under review loses a point, and only a point of a colour 0..8.
    MeshReviewPoint other = nearest;
    other.color = 9;
    f.store.RemoveCurrentMeshPoint(other, f.scene);
    EXPECT_FALSE(f.store.GetIsDirty());
    f.store.RemoveCurrentMeshPoint(MeshReviewPoint{{}, {}, 3, 2}, f.scene);
    EXPECT_FALSE(f.store.GetIsDirty());
    f.store.RemoveCurrentMeshPoint(nearest, f.scene);
    EXPECT_TRUE(f.store.GetIsDirty());
    EXPECT_EQ(f.Ids(f.scene.a), (std::vector<int>{1}));
    EXPECT_EQ(f.Ids(f.scene.b), (std::vector<int>{2}));
}

TEST(MeshReviewPoints, PointsOfTheMeshUnderReviewAreDrawnInTheirColours)
{
    ReviewFixture f;
    ConfigManager::SetFloatVariable("radiusMultiplier", 2.0f);
    f.scene.transform[3] = glm::vec4(10.0f, 0.0f, 0.0f, 1.0f);
    f.store.AddPoint({1, 0, 0}, 2, f.scene.a);
    f.store.AddPoint({1, 0, 0}, 7, f.scene.a); // the eraser's colour is hidden
    f.store.AddPoint({1, 0, 0}, 1, f.scene.b);
    GeometryRenderer renderer(10);
    f.store.Update(&renderer, f.scene);
    ASSERT_EQ(renderer.GetVertices().size(), 1u);
    const GeometryVertex& vertex = renderer.GetVertices()[0];
    EXPECT_EQ(glm::ivec4(vertex.r, vertex.g, vertex.b, vertex.a), glm::ivec4(255, 240, 15, 255));
    EXPECT_EQ(vertex.x, 11.0f);
    EXPECT_FLOAT_EQ(vertex.size, 0.01f);

    struct Case
    {
        int color;
        glm::ivec3 rgb;
    };
    for (const Case& c : std::vector<Case>{{0, {255, 0, 15}}, {7, {250, 250, 250}}, {8, {0, 0, 0}}, {-1, {0, 0, 0}}})
        EXPECT_EQ(MeshReviewPointManager::MeshReviewGradeColor(c.color), c.rgb) << c.color;
    ConfigManager::SetFloatVariable("radiusMultiplier", 1.0f);
}

TEST(MeshReviewPoints, ARecordThatIsNoReviewLoadsNothing)
{
    ReviewFixture f;
    EXPECT_FALSE(f.store.LoadFromDB(f.scene));
    for (const char* text : {"[1, 2]\n", "{\"other\": 1}\n", "not json\n"})
    {
        f.db.WriteString("default::meshReview", text);
        EXPECT_FALSE(f.store.LoadFromDB(f.scene)) << text;
    }
    // A label that names no mesh is skipped.
    f.db.WriteString("default::meshReview",
                     "{\"meshReview\":[{\"label\":\"c\",\"grade\":\"Bad\",\"pointMarkers\":[{\"color\":1}]}]}\n");
    EXPECT_TRUE(f.store.LoadFromDB(f.scene));
    EXPECT_TRUE(f.store.GetReviewPoints().empty());
}
