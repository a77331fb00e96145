#include "MeasurementStoreFixture.h"

#include "foundation/measuringtoolmanager/MeasurementDashes.h"
#include "foundation/pointtracemanager/IndexedColor.h"
#include "interactiveobject/InteractiveCuboidDualTransformation.h"

#include <glm/gtc/matrix_transform.hpp>

#include <cmath>
#include <limits>

using ZvTest::ExpectVec3;
using ZvTest::HostedMeasurementFixture;

namespace
{
struct Line
{
    glm::vec3 from, to;
    glm::ivec4 colour;
    float size;
};

glm::vec3 Position(const GeometryVertex& v)
{
    return {v.x, v.y, v.z};
}

glm::ivec4 Colour(const GeometryVertex& v)
{
    return {v.r, v.g, v.b, v.a};
}

std::vector<Line> Lines(const GeometryRenderer& renderer)
{
    std::vector<Line> lines;
    const auto& v = renderer.GetVertices();
    const auto& indices = renderer.GetLineIndices();
    for (size_t i = 0; i + 1 < indices.size(); i += 2)
        lines.push_back({Position(v[indices[i]]), Position(v[indices[i + 1]]), Colour(v[indices[i]]),
                         v[indices[i]].size});
    return lines;
}

// The glow points of one size, in drawing order.
std::vector<GeometryVertex> Points(const GeometryRenderer& renderer, float size)
{
    std::vector<GeometryVertex> points;
    for (uint32_t index : renderer.GetPointIndices())
        if (std::abs(renderer.GetVertices()[index].size - size) < 1e-7f)
            points.push_back(renderer.GetVertices()[index]);
    return points;
}

std::vector<glm::vec3> BillboardPositions(const GeometryRenderer& renderer)
{
    std::vector<glm::vec3> positions;
    for (const TexturedItem& item : renderer.GetBillboards())
        positions.push_back(Position(renderer.GetVertices()[size_t(item.vertex)]));
    return positions;
}

// A placement whose text offset is (0, 0, -0.1) project units: dashes of 0.2.
void UseDashOfPointTwo(ZvTest::FakeMeasurementHost& host)
{
    host.placement.toRoom = glm::scale(glm::mat4(1.0f), glm::vec3(0.12f));
    host.placement.toLocal = glm::inverse(host.placement.toRoom);
}

glm::mat4 Moved(float x)
{
    return glm::translate(glm::mat4(1.0f), glm::vec3(x, 0.5f, -0.25f)) * glm::scale(glm::mat4(1.0f), glm::vec3(2.0f));
}

glm::vec3 Apply(const glm::mat4& m, const glm::vec3& p)
{
    return glm::vec3(m * glm::vec4(p, 1.0f));
}

void UpdateStoreWith(HostedMeasurementFixture& f)
{
    ZvTest::UpdateStore(f.store);
}
} // namespace

TEST(MeasurementDashes, DashesAlternateFromADimOneAtTheStartAndTheLastIsCutAtTheEnd)
{
    GeometryRenderer renderer(1);
    const glm::ivec4 colour(201, 100, 51, 255);
    AddAlternatingDashes(renderer, nullptr, glm::vec3(0.5f, 0, 0), glm::vec3(0.0f), 0.2f, 0.001f, colour);
    const std::vector<Line> lines = Lines(renderer);
    ASSERT_EQ(lines.size(), 3u);
    const float ends[] = {0.5f, 0.3f, 0.1f, 0.0f};
    for (size_t k = 0; k < 3; ++k)
    {
        ExpectVec3(lines[k].from, {ends[k], 0, 0});
        ExpectVec3(lines[k].to, {ends[k + 1], 0, 0});
        EXPECT_EQ(lines[k].colour, k % 2 ? colour : glm::ivec4(100, 50, 25, 127)) << k;
        EXPECT_FLOAT_EQ(lines[k].size, 0.001f);
    }
}

TEST(MeasurementDashes, LinesWithoutALengthOrADashDrawNothingAndLongOnesStopAtTheCap)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    struct Case
    {
        glm::vec3 a, b;
        float dash;
    };
    for (const Case& c : {Case{glm::vec3(1.0f), glm::vec3(1.0f), 0.2f}, Case{glm::vec3(0.0f), glm::vec3(nan), 0.2f},
                          Case{glm::vec3(0.0f), glm::vec3(inf, 0, 0), 0.2f}, Case{glm::vec3(0.0f), glm::vec3(1.0f), 0.0f},
                          Case{glm::vec3(0.0f), glm::vec3(1.0f), nan}})
    {
        GeometryRenderer renderer(1);
        AddAlternatingDashes(renderer, nullptr, c.a, c.b, c.dash, 0.001f, glm::ivec4(255));
        EXPECT_TRUE(renderer.GetVertices().empty()) << c.dash;
    }
    GeometryRenderer renderer(1);
    AddAlternatingDashes(renderer, nullptr, glm::vec3(0.0f), glm::vec3(1e6f, 0, 0), 1.0f, 0.001f, glm::ivec4(255));
    EXPECT_EQ(Lines(renderer).size(), size_t(kMaxMeasurementDashes));
}

TEST(MeasurementDrawing, AnglesDrawTheirPointsDashedArmsAndTextInTheirCycleColour)
{
    HostedMeasurementFixture f;
    UseDashOfPointTwo(f.host);
    f.store.AddAngle(glm::vec3(0.5f, 0, 0), glm::vec3(0.0f, 0, 0.25f), glm::vec3(0, 0.5f, 0.25f));
    // Move the first arm's end so that the arm is 0.5 long, vertex away from the origin.
    f.store.AddAngle(glm::vec3(1.5f, 1, 1), glm::vec3(1, 1, 1), glm::vec3(1, 1.5f, 1));
    GeometryRenderer renderer(1);
    f.store.Update(renderer);

    const auto points = Points(renderer, 0.004f);
    ASSERT_EQ(points.size(), 6u);
    for (size_t i = 0; i < 6; ++i)
        EXPECT_EQ(Colour(points[i]), GetIndexedColorIntWithAlpha(int(i / 3))) << i;
    ExpectVec3(Position(points[3]), {1, 1, 1});

    const std::vector<Line> lines = Lines(renderer);
    // Each 0.5 arm: [0, 0.2] dim, [0.2, 0.4] full, [0.4, 0.5] dim from its end point.
    ASSERT_EQ(lines.size(), 12u);
    const glm::ivec4 c = GetIndexedColorIntWithAlpha(1);
    ExpectVec3(lines[6].from, {1.5f, 1, 1});
    ExpectVec3(lines[6].to, {1.3f, 1, 1});
    EXPECT_EQ(lines[6].colour, c / 2);
    ExpectVec3(lines[7].to, {1.1f, 1, 1});
    EXPECT_EQ(lines[7].colour, c);
    ExpectVec3(lines[8].to, {1.0f, 1, 1});
    EXPECT_EQ(lines[8].colour, c / 2);
    ExpectVec3(lines[9].from, {1, 1.5f, 1});

    EXPECT_EQ(f.host.textures.texts, (std::vector<std::string>{"90.00\xC2\xB0", "90.00\xC2\xB0"}));
    const auto texts = BillboardPositions(renderer);
    ASSERT_EQ(texts.size(), 2u);
    ExpectVec3(texts[1], {1, 1, 0.9f});
    // The angles' texts take the first size of the frame.
    EXPECT_EQ(renderer.GetBillboards()[0].textureTransform, glm::vec4(49, 15, 24, 7));
}

TEST(MeasurementDrawing, TheColourCycleRepeatsAfterTwentyFourAndAnglesAndDistancesCountApart)
{
    ZvTest::MeasurementStoreFixture f;
    f.store.AddAngle(glm::vec3(1, 0, 0), glm::vec3(2, 0, 0), glm::vec3(2, 1, 0));
    for (int i = 0; i < 25; ++i)
        f.store.AddMeasurement({glm::vec3(float(i), 5, 0), glm::vec3(float(i), 6, 0)}, {0.0f, 1.0f});
    GeometryRenderer renderer(1);
    f.store.Update(renderer);
    const auto points = Points(renderer, 0.004f);
    ASSERT_EQ(points.size(), 3u + 50u);
    EXPECT_EQ(Colour(points[0]), GetIndexedColorIntWithAlpha(0));
    EXPECT_EQ(Colour(points[3]), GetIndexedColorIntWithAlpha(0)) << "the first distance starts the cycle again";
    EXPECT_EQ(Colour(points[5]), GetIndexedColorIntWithAlpha(1));
    EXPECT_EQ(Colour(points[3 + 48]), Colour(points[3])) << "measurement 24 takes measurement 0's colour";
    EXPECT_NE(Colour(points[3 + 46]), Colour(points[3]));
    // Without a host, lengths are in voxels and the text sits beside the last anchor.
    EXPECT_EQ(BillboardPositions(renderer).back(), glm::vec3(24, 6, -0.012f));
}

TEST(MeasurementDrawing, HighlightsAreMarkedExceptAtTheOrigin)
{
    HostedMeasurementFixture f;
    f.store.AddMeasurement({glm::vec3(0.0f), glm::vec3(0.5f, 0, 0)}, {0.0f, 0.5f});
    f.store.AddAngle(glm::vec3(0, 0.3f, 0), glm::vec3(0, 0.5f, 0), glm::vec3(0.2f, 0.5f, 0));

    f.store.UpdateHighlight(glm::vec3(0.001f, 0, 0), 0);
    GeometryRenderer atOrigin(1);
    f.store.Update(atOrigin);
    EXPECT_TRUE(f.store.GetAnyHighlight());
    EXPECT_TRUE(Points(atOrigin, 0.006f).empty());

    f.store.UpdateHighlight(glm::vec3(0.5f, 0, 0.002f), 0);
    f.store.UpdateHighlight(glm::vec3(0.2f, 0.5f, 0), 1);
    GeometryRenderer two(1);
    f.store.Update(two);
    const auto marks = Points(two, 0.006f);
    ASSERT_EQ(marks.size(), 2u);
    ExpectVec3(Position(marks[0]), {0.5f, 0, 0});
    ExpectVec3(Position(marks[1]), {0.2f, 0.5f, 0});
    EXPECT_EQ(Colour(marks[0]), glm::ivec4(255, 60, 0, 255));
}

TEST(MeasurementDrawing, LabelsFollowTheProjectWhileShownAndCatchUpAfterBeingHidden)
{
    HostedMeasurementFixture f;
    f.host.placement.unit = "mm";
    f.host.placement.toRoom = Moved(0.0f);
    f.host.placement.toLocal = glm::inverse(f.host.placement.toRoom);
    f.store.AddMeasurement({glm::vec3(0, 0, 0), glm::vec3(3, 4, 0)}, {0.0f, 5.0f});
    f.store.SetLabelPosition(glm::vec3(1.5f, 2, 0));
    // The newest measurement has no label yet.
    f.store.AddMeasurement({glm::vec3(1, 1, 1), glm::vec3(1, 2, 1)}, {0.0f, 1.0f});
    ASSERT_EQ(f.store.GetLabels().size(), 1u);
    const auto& label = f.store.GetLabels()[0];
    const glm::vec3 onData = label->GetSecondPosition();

    GeometryRenderer first(1);
    f.store.Update(first);
    ExpectVec3(label->GetPosition(), Apply(Moved(0.0f), onData));
    EXPECT_EQ(f.host.textures.texts, (std::vector<std::string>{"5.00 mm", "1.00 mm"}));
    const auto texts = BillboardPositions(first);
    ASSERT_EQ(texts.size(), 2u);
    ExpectVec3(texts[0], onData);
    // Without a label: 0.012 room units towards -z from the last anchor, no leader line.
    ExpectVec3(texts[1], glm::vec3(1, 2, 1) + glm::vec3(f.host.placement.toLocal * glm::vec4(0, 0, -0.012f, 0)));
    EXPECT_EQ(first.GetBillboards()[1].textureTransform, glm::vec4(75, 15, 37, 7));
    // One leader line, from the labelled measurement's last anchor to its label.
    std::vector<Line> leader;
    for (const Line& line : Lines(first))
        if (line.colour == glm::ivec4(25, 25, 25, 255) || line.colour == glm::ivec4(12, 12, 12, 127))
            leader.push_back(line);
    ASSERT_FALSE(leader.empty());
    ExpectVec3(leader.front().from, {3, 4, 0});
    EXPECT_EQ(leader.front().colour, glm::ivec4(12, 12, 12, 127));
    ExpectVec3(leader.back().to, onData);

    // An unchanged room re-places nothing: a label the user holds stays where it is.
    label->m_position = glm::vec3(9.0f);
    UpdateStoreWith(f);
    ExpectVec3(label->GetPosition(), glm::vec3(9.0f));

    f.host.placement.toRoom = Moved(1.0f);
    UpdateStoreWith(f);
    ExpectVec3(label->GetPosition(), Apply(Moved(1.0f), onData));

    f.store.SetShowMeasurements(false);
    f.host.placement.toRoom = Moved(2.0f);
    GeometryRenderer hidden(1);
    f.store.Update(hidden);
    EXPECT_TRUE(hidden.GetVertices().empty());
    ExpectVec3(label->GetPosition(), Apply(Moved(1.0f), onData));
    f.store.SetShowMeasurements(true);
    UpdateStoreWith(f);
    ExpectVec3(label->GetPosition(), Apply(Moved(2.0f), onData));
    // The scale bar was never placed: it has no place on the data to follow.
    const glm::mat4 bar = f.store.GetScaleBar()->GetTransform();
    for (int column = 0; column < 4; ++column)
        for (int row = 0; row < 4; ++row)
            EXPECT_TRUE(std::isfinite(bar[column][row])) << column << " " << row;
}

TEST(MeasurementDrawing, TheScaleBarFollowsAMovedProjectButNotOnTheFirstFrame)
{
    HostedMeasurementFixture f;
    f.host.placement.toRoom = Moved(0.0f);
    f.host.placement.toLocal = glm::inverse(f.host.placement.toRoom);
    f.host.placement.scale = 2.0f;
    f.store.PlaceScaleBar();
    const auto bar = f.store.GetScaleBar();
    const glm::vec3 onData = bar->m_secondPosition;
    bar->m_position = glm::vec3(7.0f);
    UpdateStoreWith(f);
    ExpectVec3(bar->GetPosition(), glm::vec3(7.0f));

    f.host.placement.toRoom = Moved(1.0f);
    f.host.placement.toLocal = glm::inverse(f.host.placement.toRoom);
    UpdateStoreWith(f);
    ExpectVec3(bar->GetPosition(), Apply(Moved(1.0f), onData));

    // Only the current project's bar moves.
    f.host.current = false;
    f.host.placement.toRoom = Moved(2.0f);
    f.host.placement.toLocal = glm::inverse(f.host.placement.toRoom);
    UpdateStoreWith(f);
    ExpectVec3(bar->GetPosition(), Apply(Moved(1.0f), onData));
}
