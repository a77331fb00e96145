#include "toolchain/components/meshselector/MeshMaskRegion.h"
#include "toolchain/components/meshselector/MeshSelectorToolLogic.h"
#include "toolchain/components/meshselector/MeshSelectorToolMenuHandler.h"

#include <glm/gtc/matrix_transform.hpp>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
void ExpectCorner(const glm::vec3& actual, const glm::vec3& expected, const char* what)
{
    for (int i = 0; i < 3; ++i)
        EXPECT_NEAR(actual[i], expected[i], 1e-5f) << what << " component " << i;
}

glm::vec3 MapPoint(const glm::mat4& m, const glm::vec3& p)
{
    return glm::vec3(m * glm::vec4(p, 1.0f));
}

const MeshMaskRegion::Box kUnitBox{glm::vec3(-0.5f), glm::vec3(0.5f)};
const MeshMaskRegion::Box kDataBox{glm::vec3(-1.0f), glm::vec3(1.0f)};
} // namespace

TEST(MeshMaskRegion, AMeshBoxPartlyOutsideTheDataCoversOnlyThePartInside)
{
    // Mesh to project: doubled, then moved by 0.5 along x; the box reaches x = 1.5.
    const glm::mat4 meshToProject =
        glm::scale(glm::translate(glm::mat4(1.0f), glm::vec3(0.5f, 0.0f, 0.0f)), glm::vec3(2.0f));
    MeshMaskRegion request;
    ASSERT_TRUE(MeshMaskRegion::Compute(kUnitBox, meshToProject, kDataBox, glm::ivec3(10, 20, 40), request));
    ExpectCorner(request.region.first, glm::vec3(-0.5f, -1.0f, -1.0f), "region min");
    ExpectCorner(request.region.second, glm::vec3(1.0f, 1.0f, 1.0f), "region max");
    ExpectCorner(request.data.first, kDataBox.first, "data min");
    ExpectCorner(request.data.second, kDataBox.second, "data max");
    // Voxel steps (1.5/10, 2/20, 2/40) from the region's corner, then back into the
    // mesh: (p - (0.5, 0, 0)) / 2.
    const glm::mat4 expected(glm::vec4(0.075f, 0.0f, 0.0f, 0.0f), glm::vec4(0.0f, 0.05f, 0.0f, 0.0f),
                             glm::vec4(0.0f, 0.0f, 0.025f, 0.0f), glm::vec4(-0.5f, -0.5f, -0.5f, 1.0f));
    for (int c = 0; c < 4; ++c)
        ExpectCorner(glm::vec3(request.voxelToMesh[c]), glm::vec3(expected[c]), "voxel-to-mesh column");
    EXPECT_NEAR(request.voxelToMesh[3][3], 1.0f, 1e-6f);
    // The far corner voxel lands on the clamped region's corner in the mesh's frame.
    ExpectCorner(MapPoint(request.voxelToMesh, glm::vec3(10.0f, 20.0f, 40.0f)), glm::vec3(0.25f, 0.5f, 0.5f), "far corner");
}

TEST(MeshMaskRegion, ATurnedMeshTakesTheAxisAlignedBoxOfItsTurnedCorners)
{
    const MeshMaskRegion::Box flat{glm::vec3(0.0f, 0.0f, -0.1f), glm::vec3(0.4f, 0.2f, 0.1f)};
    const glm::mat4 quarterTurn = glm::rotate(glm::mat4(1.0f), glm::radians(90.0f), glm::vec3(0.0f, 0.0f, 1.0f));
    MeshMaskRegion request;
    ASSERT_TRUE(MeshMaskRegion::Compute(flat, quarterTurn, kDataBox, glm::ivec3(4), request));
    ExpectCorner(request.region.first, glm::vec3(-0.2f, 0.0f, -0.1f), "region min");
    ExpectCorner(request.region.second, glm::vec3(0.0f, 0.4f, 0.1f), "region max");
}

TEST(MeshMaskRegion, NoRequestForAnEmptyMaskSizeOrAMapThatCannotBeInverted)
{
    struct Row
    {
        const char* name;
        glm::ivec3 size;
        glm::mat4 meshToProject;
    };
    const Row rows[] = {
        {"zero width", glm::ivec3(0, 4, 4), glm::mat4(1.0f)},
        {"zero height", glm::ivec3(4, 0, 4), glm::mat4(1.0f)},
        {"zero depth", glm::ivec3(4, 4, 0), glm::mat4(1.0f)},
        {"negative size", glm::ivec3(4, -4, 4), glm::mat4(1.0f)},
        {"flattened mesh frame", glm::ivec3(4), glm::scale(glm::mat4(1.0f), glm::vec3(1.0f, 1.0f, 0.0f))},
    };
    for (const Row& row : rows)
    {
        MeshMaskRegion request;
        request.voxelToMesh = glm::mat4(7.0f);
        EXPECT_FALSE(MeshMaskRegion::Compute(kUnitBox, row.meshToProject, kDataBox, row.size, request)) << row.name;
        EXPECT_EQ(request.voxelToMesh, glm::mat4(7.0f)) << row.name << ": the result is left alone";
    }
}

TEST(MeshSelectorLabel, TheBoldNameThenOneLinePerTag)
{
    EXPECT_EQ(MeshSelectorToolLogic::InfoLabelText("cube", {}), "<b>cube</b>");
    EXPECT_EQ(MeshSelectorToolLogic::InfoLabelText("cube", {"A", "B"}), "<b>cube</b><n>A<n>B");
}

TEST(MeshSelectorLabel, TheTwoPlanesStandBesideTheControllerTheLabelJustInFront)
{
    // A label of 200 x 100 pixels: s = 200 x 0.00015 + 0.075 = 0.105 along x.
    const std::array<glm::vec3, 6> corners = MeshSelectorToolLogic::InfoLabelCorners(
        glm::vec3(1, 0, 0), glm::vec3(0, 1, 0), glm::vec3(0, 0, 1), glm::vec3(1, 2, 3), glm::ivec2(200, 100));
    // Background: centre (1.105, 2, 3.05), half extents 210 and 110 pixels.
    ExpectCorner(corners[0], glm::vec3(1.1365f, 2.0f, 3.0335f), "background corner 0");
    ExpectCorner(corners[1], glm::vec3(1.1365f, 2.0f, 3.0665f), "background corner 1");
    ExpectCorner(corners[2], glm::vec3(1.0735f, 2.0f, 3.0335f), "background corner 2");
    // Label: 0.001 nearer along y, half extents 200 and 100 pixels.
    ExpectCorner(corners[3], glm::vec3(1.075f, 2.001f, 3.065f), "label corner 0");
    ExpectCorner(corners[4], glm::vec3(1.135f, 2.001f, 3.065f), "label corner 1");
    ExpectCorner(corners[5], glm::vec3(1.075f, 2.001f, 3.035f), "label corner 2");
}

TEST(MeshSelectorMenuText, PercentagesAndTheRadioIndex)
{
    EXPECT_EQ(MeshSelectorToolMenuHandler::FormatPercent(50.0f), "50%");
    EXPECT_EQ(MeshSelectorToolMenuHandler::FormatPercent(12.6f), "13%");
    EXPECT_EQ(MeshSelectorToolMenuHandler::FormatPercent(0.0f), "0%");

    struct Row
    {
        const char* text;
        bool parsed;
        int value;
    };
    const Row rows[] = {{"0", true, 0},      {"1", true, 1},      {"-3", true, -3},  {"+2", true, 2},
                        {"", false, 0},      {"-", false, 0},     {"1a", false, 0},  {" 1", false, 0},
                        {"x", false, 0},     {"1.5", false, 0},   {"1234567890", false, 0}};
    for (const Row& row : rows)
    {
        int value = 99;
        EXPECT_EQ(MeshSelectorToolMenuHandler::ParseInteger(row.text, value), row.parsed) << '"' << row.text << '"';
        if (row.parsed)
        {
            EXPECT_EQ(value, row.value) << row.text;
        }
    }
}
