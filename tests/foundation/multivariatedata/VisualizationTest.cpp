#include "MultivariateFixture.h"
#include "foundation/multivariatedata/IPlotHost.h"
#include "foundation/multivariatedata/Visualization.h"
#include "geometryrenderer/GeometryRenderer.h"
#include "interactiveobject/ObjectScene.h"
#include "support/LogCapture.h"
#include "tqframework/tqtextengine/ILabelTextureFactory.h"

#include <glm/gtc/matrix_transform.hpp>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace MVD;

namespace
{
// The room and the session as a plot sees them: a real geometry renderer and
// object scene, labels recorded, shared items kept in place of a session.
class FakePlotHost : public IPlotHost
{
public:
    GeometryRenderer* GetGeometryRenderer() override { return &renderer; }
    ObjectScene* GetObjectScene() override { return &scene; }
    ILabelTextureFactory* GetLabelTextureFactory() override { return &labels; }
    void ShareTransform(const glm::mat4& transform) override { sentTransforms.push_back(transform); }
    void ShareAxisIndex(const glm::ivec4& axes) override { sentAxes.push_back(axes); }
    bool GetSharedTransform(glm::mat4& transform) const override
    {
        transform = sharedTransform;
        return true;
    }
    bool GetSharedAxisIndex(glm::ivec4& axes) const override
    {
        axes = sharedAxes;
        return true;
    }

    class Labels : public ILabelTextureFactory
    {
    public:
        std::shared_ptr<TQ::Texture> GetLabelTexture(const std::string& text, const glm::vec4& /*textColour*/,
                                                     const glm::vec4& /*background*/, int32_t /*fontStyle*/,
                                                     glm::ivec2& /*size*/, bool /*flag*/) override
        {
            texts.push_back(text);
            // Never drawn without a GL context: any non-null handle will do.
            return std::shared_ptr<TQ::Texture>(std::shared_ptr<TQ::Texture>(), reinterpret_cast<TQ::Texture*>(this));
        }
        std::vector<std::string> texts;
    };

    GeometryRenderer renderer{0};
    ObjectScene scene;
    Labels labels;
    std::vector<glm::mat4> sentTransforms;
    std::vector<glm::ivec4> sentAxes;
    glm::mat4 sharedTransform{0.0f};
    glm::ivec4 sharedAxes{0};
};

std::shared_ptr<DataColumn> Floats(const std::string& name, const std::vector<std::string>& cells)
{
    auto column = std::make_shared<FloatColumn>(name);
    for (size_t i = 0; i < cells.size(); ++i)
        column->SetValue(std::to_string(i), cells[i]);
    return column;
}

std::shared_ptr<DataColumn> Texts(const std::string& name, const std::vector<std::string>& cells)
{
    auto column = std::make_shared<TextColumn>(name);
    for (size_t i = 0; i < cells.size(); ++i)
        column->SetValue(std::to_string(i), cells[i]);
    return column;
}

// n points on a line: x = y = z = colour = i.
DataTable Line(int n)
{
    std::vector<std::string> cells;
    for (int i = 0; i < n; ++i)
        cells.push_back(std::to_string(i));
    return DataTable("line", {Floats("x", cells), Floats("y", cells), Floats("z", cells), Floats("c", cells)});
}

class VisualizationTest : public testing::Test
{
protected:
    size_t Segments() const { return m_host.renderer.GetCylinderIndices().size() / 2; }
    std::vector<float> SphereSizes() const
    {
        std::vector<float> sizes;
        for (uint32_t i : m_host.renderer.GetSphereIndices())
            sizes.push_back(m_host.renderer.GetVertices()[i].size);
        return sizes;
    }
    void NextFrame(Visualization& plot)
    {
        m_host.renderer.Clear(false);
        plot.Update();
    }

    FakePlotHost m_host;
};
} // namespace

TEST_F(VisualizationTest, ColumnsMapOntoTheAxesAndTheColourRamp)
{
    // Colour ramp: minimum red, middle blue, maximum green; one value only is red.
    const DataTable ramp("ramp", {Floats("x", {"0", "25", "50", "100"}), Floats("y", {"1", "1", "1", "1"}),
                                  Texts("z", {"b", "a", "c", "a"}), Floats("c", {"0", "25", "50", "100"})});
    Visualization plot(&m_host, ramp);
    plot.Build();
    const auto& points = plot.GetPoints();
    ASSERT_EQ(points.size(), 4u);
    const std::vector<glm::ivec4> colours{
        {255, 0, 0, 255}, {127, 0, 127, 255}, {0, 0, 255, 255}, {0, 255, 0, 255}};
    const std::vector<glm::vec3> positions{{0.0f, 0.0f, 0.5f}, {0.25f, 0.0f, 0.0f}, {0.5f, 0.0f, 1.0f}, {1.0f, 0.0f, 0.0f}};
    for (size_t i = 0; i < points.size(); ++i)
    {
        EXPECT_EQ(points[i].color, colours[i]) << i;
        EXPECT_EQ(points[i].position, positions[i]) << i;
        EXPECT_EQ(points[i].rowId, std::to_string(i));
        EXPECT_TRUE(points[i].valid);
    }
    EXPECT_TRUE(plot.GetShowColorScale());

    // Without a colour column every point keeps the plot's own colour and no scale shows.
    Visualization plain(&m_host, DataTable("plain", {Floats("x", {"1", "2"}), Floats("y", {"3", "4"})}));
    plain.Build();
    EXPECT_EQ(plain.GetAxisIndices(), glm::ivec4(0, 1, -1, -1));
    for (const VisualizationPoint& point : plain.GetPoints())
        EXPECT_EQ(point.color, glm::ivec4(255, 30, 10, 255));

    // Columns of different lengths pair values by position; extra points stay at 0.
    Visualization ragged(&m_host, DataTable("ragged", {Floats("x", {"0", "1", "2"}), Floats("y", {"0", "2"}),
                                                       Texts("z", {"only"})}));
    ragged.Build();
    ASSERT_EQ(ragged.GetPoints().size(), 3u);
    EXPECT_EQ(ragged.GetPoints()[2].position, glm::vec3(1.0f, 0.0f, 0.0f));
    EXPECT_EQ(ragged.GetPoints()[1].position, glm::vec3(0.5f, 1.0f, 0.0f));
    EXPECT_EQ(ragged.GetPoints()[0].position.z, 0.0f);
}

TEST_F(VisualizationTest, ACustomColourHookHidesTheScale)
{
    Visualization plot(&m_host, Line(3));
    std::string seen;
    plot.SetCustomizeColorsCallback([&seen](std::string& column, std::vector<VisualizationPoint>& points) {
        seen = column;
        for (VisualizationPoint& point : points)
            point.color = glm::ivec4(1, 2, 3, 0);
        return true;
    });
    plot.Build();
    EXPECT_EQ(seen, "c");
    EXPECT_FALSE(plot.GetShowColorScale());
    EXPECT_EQ(plot.GetPoints()[2].color, glm::ivec4(1, 2, 3, 0));
}

TEST_F(VisualizationTest, GridAxesScaleAndLabelsGoToTheRenderer)
{
    struct Case
    {
        const char* what;
        DataTable table;
        size_t segments;
        std::vector<std::string> labels;
    };
    const std::vector<Case> cases{
        {"no columns: the grid alone", DataTable(), 75, {}},
        {"numbers: name and maximum per axis, the scale with its minimum",
         DataTable("t", {Floats("x", {"1", "3"}), Floats("y", {"2", "4"}), Floats("z", {"0", "1"}),
                         Floats("c", {"5", "6"})}),
         // The axes are one strip from the origin out and back (5 joins), the scale two.
         75 + 5 + 2,
         {"x", "3.000", "y", "4.000", "z", "1.000", "c", "6.000", "5.000"}},
        {"categories label every place; one category sits at 0",
         DataTable("t", {Texts("x", {"b", "a", "c"}), Texts("y", {"one", "one", "one"})}),
         75 + 3,
         {"a", "b", "c", "one"}},
    };
    for (const Case& c : cases)
    {
        m_host.labels.texts.clear();
        Visualization plot(&m_host, c.table);
        plot.Build();
        NextFrame(plot);
        EXPECT_EQ(Segments(), c.segments) << c.what;
        EXPECT_EQ(m_host.labels.texts, c.labels) << c.what;
        EXPECT_EQ(m_host.renderer.GetBillboards().size(), c.labels.size()) << c.what;
    }

    // The scale is a strip of two segments from green at the top to red at the bottom.
    Visualization plot(&m_host, Line(2));
    plot.Build();
    NextFrame(plot);
    const auto& vertices = m_host.renderer.GetVertices();
    const auto& cylinders = m_host.renderer.GetCylinderIndices();
    const GeometryVertex& top = vertices[cylinders[cylinders.size() - 4]];
    const GeometryVertex& bottom = vertices[cylinders.back()];
    EXPECT_EQ(glm::ivec4(top.r, top.g, top.b, top.a), glm::ivec4(0, 255, 0, 255));
    EXPECT_EQ(glm::ivec4(bottom.r, bottom.g, bottom.b, bottom.a), glm::ivec4(255, 0, 0, 255));
    EXPECT_EQ(glm::vec3(bottom.x, bottom.y, bottom.z), glm::vec3(1.0f, 1.0f, 0.0f));
}

TEST_F(VisualizationTest, PointSizesFollowTheCountAndTheHighlight)
{
    struct Case
    {
        int points;
        float size;
        float highlighted;
        bool pulse;
    };
    for (const Case& c : {Case{1, 0.025f, 0.0275f, true}, Case{29, 0.1f / 29, 0.008f, true},
                          Case{100, 0.002f, 0.008f, false}})
    {
        Visualization plot(&m_host, Line(c.points));
        plot.Build();
        NextFrame(plot);
        const std::vector<float> sizes = SphereSizes();
        ASSERT_EQ(sizes.size(), size_t(c.points));
        EXPECT_FLOAT_EQ(sizes.front(), c.size) << c.points;
        const auto& object = plot.GetPoints().front().object;
        EXPECT_FLOAT_EQ(object->GetRadius(), c.highlighted) << c.points;
        EXPECT_EQ(object->m_hapticFeedback, c.pulse) << c.points;
        EXPECT_EQ(object->m_priority, 1);
        // The pick object stands where the point is drawn.
        EXPECT_EQ(object->GetPosition(), plot.ToWorld(plot.GetPoints().front().position));
    }
}

TEST_F(VisualizationTest, HoverSelectAndReleaseElsewhere)
{
    Visualization plot(&m_host, DataTable("t", {Floats("x", {"0", "1", "2"}), Floats("y", {"0", "1", "2"}),
                                                Texts("name", {"a", "b", "c"}), Floats("extra", {"7", "8", "9"})}));
    plot.SetAxisIndex(-1, 3);
    std::vector<std::string> selected;
    std::vector<std::string> hovered;
    plot.SetPointSelectedCallback([&](VisualizationPoint& p) { selected.push_back(p.valid ? p.rowId : "-"); });
    plot.SetPointHoveredCallback([&](VisualizationPoint& p) { hovered.push_back(p.valid ? p.rowId : "-"); });
    plot.Build();
    ASSERT_EQ(m_host.scene.FindNearest(plot.ToWorld(plot.GetPoints()[1].position), 0.01f), nullptr)
        << "pick objects are placed by the first draw";
    NextFrame(plot);
    auto object = [&](int i) { return plot.GetPoints()[size_t(i)].object; };
    EXPECT_EQ(m_host.scene.FindNearest(plot.ToWorld(plot.GetPoints()[1].position), 0.0f), object(1));

    object(1)->m_onHoverBegin(true);
    EXPECT_EQ(hovered, std::vector<std::string>{"1"});
    object(1)->m_onRelease();
    EXPECT_EQ(selected, std::vector<std::string>{"1"});
    EXPECT_EQ(plot.GetSelected().label,
              "<c#FFFF00FF>*x: </c>1\n<c#FFFF00FF>*y: </c>1\n<c#FFFF00FF>*name: </c>b\nextra: 8\n");
    NextFrame(plot);
    EXPECT_EQ(SphereSizes().size(), 1u) << "only the selection is drawn";

    // Hovering another point while one is selected changes nothing.
    object(2)->m_onHoverBegin(false);
    EXPECT_EQ(hovered.size(), 1u);
    // Releasing on another point deselects; releasing on the first again selects it again.
    object(2)->m_onRelease();
    EXPECT_EQ(selected.back(), "-");
    object(1)->m_onRelease();
    EXPECT_EQ(selected.back(), "1");
    object(0)->m_onDeselect();
    EXPECT_EQ(selected.back(), "-");

    // A rebuild forgets hover and selection without telling the hooks.
    object(0)->m_onHoverBegin(true);
    object(0)->m_onRelease();
    const size_t calls = selected.size() + hovered.size();
    const InteractiveObjectPtr old = object(0);
    plot.Build();
    EXPECT_FALSE(plot.GetSelected().valid);
    EXPECT_EQ(selected.size() + hovered.size(), calls);
    old->m_onRelease();
    EXPECT_EQ(selected.size() + hovered.size(), calls) << "an object of an earlier build is inert";

    // A hidden plot's grab box cannot be picked.
    const glm::vec3 centre = plot.ToWorld(glm::vec3(0.5f));
    m_host.scene.Add(plot.GetInteractiveObject(), "Default");
    plot.RemoveFromScene();
    EXPECT_EQ(m_host.scene.FindNearest(centre, 0.0f), plot.GetInteractiveObject());
    plot.SetVisible(false);
    EXPECT_EQ(m_host.scene.FindNearest(centre, 0.0f), nullptr);
}

TEST_F(VisualizationTest, PlacementAndAxesFollowTheSession)
{
    Visualization plot(&m_host, Line(3));
    plot.Build();
    const glm::mat4 start = glm::translate(glm::mat4(1.0f), glm::vec3(-2.5f, 0.0f, 0.5f));
    plot.GetInteractiveObject()->SetTransform(start);

    // All-zero items are never adopted.
    NextFrame(plot);
    EXPECT_EQ(plot.GetInteractiveObject()->GetTransform(), start);
    EXPECT_EQ(plot.GetAxisIndices(), glm::ivec4(0, 1, 2, 3));

    // Another choice of axes is adopted and rebuilds the plot.
    m_host.sharedAxes = glm::ivec4(1, 0, 2, -1);
    const InteractiveObjectPtr before = plot.GetPoints()[0].object;
    NextFrame(plot);
    EXPECT_EQ(plot.GetAxisIndices(), m_host.sharedAxes);
    EXPECT_NE(plot.GetPoints()[0].object, before);
    EXPECT_EQ(plot.GetPoints()[2].color, glm::ivec4(255, 30, 10, 255));

    // A peer's placement is adopted while the box is not held.
    const glm::mat4 peer = glm::translate(glm::mat4(1.0f), glm::vec3(1.0f, 2.0f, 3.0f));
    m_host.sharedTransform = peer;
    NextFrame(plot);
    EXPECT_EQ(plot.GetInteractiveObject()->GetTransform(), peer);

    // Held: sent every frame, peers ignored; once more after the release.
    InteractiveObject& box = *plot.GetInteractiveObject();
    box.m_grabbed = true;
    box.m_moved = true;
    box.SetTransform(start);
    NextFrame(plot);
    NextFrame(plot);
    EXPECT_EQ(m_host.sentTransforms.size(), 2u);
    EXPECT_EQ(box.GetTransform(), start);
    box.m_grabbed = false;
    NextFrame(plot);
    EXPECT_EQ(m_host.sentTransforms.size(), 3u);
    EXPECT_FALSE(box.m_moved);
    m_host.sharedTransform = start;
    NextFrame(plot);
    EXPECT_EQ(m_host.sentTransforms.size(), 3u);

    // Hidden: nothing is shared, adopted or drawn.
    plot.SetVisible(false);
    box.m_moved = true;
    m_host.sharedAxes = glm::ivec4(2, 2, 2, 2);
    m_host.renderer.Clear(false);
    plot.Update();
    EXPECT_EQ(m_host.sentTransforms.size(), 3u);
    EXPECT_NE(plot.GetAxisIndices(), m_host.sharedAxes);
    EXPECT_TRUE(m_host.renderer.GetVertices().empty());

    // A peer's choice naming columns this table lacks draws no point on those axes.
    plot.SetVisible(true);
    m_host.sharedAxes = glm::ivec4(7, -5, 1, 99);
    NextFrame(plot);
    EXPECT_EQ(plot.GetPoints().size(), 3u);
    EXPECT_EQ(plot.GetPoints()[2].position, glm::vec3(0.0f, 0.0f, 1.0f));
}

TEST_F(VisualizationTest, ChangedRowsRebuildOnTheNextFrame)
{
    Visualization plot(&m_host, Line(2));
    plot.Build();
    plot.UpdatePointValues("7", {"5", "5", "5", "5", "ignored"});
    plot.UpdatePointValues("8", {"1" + std::string(39, '0')});
    EXPECT_EQ(plot.GetPoints().size(), 2u);
    NextFrame(plot);
    EXPECT_EQ(plot.GetPoints().size(), 3u);
    EXPECT_FALSE(plot.GetTable().IsModified());

    plot.Clear();
    EXPECT_TRUE(plot.GetPoints().empty());
    ASSERT_EQ(plot.GetTable().GetColumns().size(), 4u);
    EXPECT_EQ(plot.GetTable().GetColumns()[0]->GetName(), "x");
    EXPECT_EQ(plot.GetTable().GetColumns()[0]->GetMax(), 0.0f);
}

TEST_F(VisualizationTest, SetAxisIndexIgnoresOutOfRangeRequests)
{
    Visualization plot(&m_host, Line(2));
    for (const glm::ivec2& request : {glm::ivec2(4, 0), glm::ivec2(-2, 0), glm::ivec2(0, 4), glm::ivec2(0, -1)})
        plot.SetAxisIndex(request.x, request.y);
    EXPECT_EQ(plot.GetAxisIndices(), glm::ivec4(0, 1, 2, 3));
    EXPECT_TRUE(m_host.sentAxes.empty());
    plot.SetAxisIndex(-1, 2);
    EXPECT_EQ(m_host.sentAxes, std::vector<glm::ivec4>{glm::ivec4(0, 1, -1, 3)});

    // A table's own table again puts the axes back.
    plot.SetTable(plot.GetTable());
    EXPECT_EQ(plot.GetAxisIndices(), glm::ivec4(0, 1, 2, 3));
}

class AxisIndexStoreTest : public ZvTest::MultivariateDatabase
{
};

TEST_F(AxisIndexStoreTest, StoredAxesAreCheckedAgainstTheTable)
{
    auto db = std::make_shared<ProjectIO::DBAccessor>(m_db);
    const DataTable three("t", {Floats("a", {"1"}), Floats("b", {"2"}), Floats("c", {"3"})});
    Visualization plot(nullptr, three);
    plot.SetAxisIndex(2, 0);

    plot.LoadAxisIndices(db);
    EXPECT_EQ(plot.GetAxisIndices(), glm::ivec4(2, 1, 2, -1)) << "nothing stored";
    m_db.Write("default::mvdAxisIndex", glm::ivec4(0));
    plot.LoadAxisIndices(db);
    EXPECT_EQ(plot.GetAxisIndices(), glm::ivec4(2, 1, 2, -1)) << "all zero counts as nothing stored";

    m_db.Write("default::mvdAxisIndex", glm::ivec4(2, 0, 5, -1));
    plot.LoadAxisIndices(db);
    EXPECT_EQ(plot.GetAxisIndices(), glm::ivec4(2, 0, 2, -1));

    plot.SetTable(three);
    m_db.Put("default::mvdAxisIndex", std::string(10, '\1'));
    ZvTest::LogCapture log;
    plot.LoadAxisIndices(db);
    EXPECT_EQ(plot.GetAxisIndices(), glm::ivec4(0, 1, 2, -1));
    EXPECT_TRUE(log.Contains("The stored axes of the scatter plot are damaged"));
}
