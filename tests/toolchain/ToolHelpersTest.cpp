#include "geometryrenderer/GeometryRenderer.h"
#include "geometryrenderer/ILineSharer.h"
#include "toolchain/Tool.h"
#include "toolchain/components/DrawAxisCross.h"
#include "toolchain/components/radialmenu/RadialMenuComponent.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace
{
// Records, at each share, the pending vertices the sharer would send.
class RecordingSharer : public ILineSharer
{
public:
    void ShareLines(const GeometryRenderer& renderer) override
    {
        std::vector<GeometryVertex> pending(renderer.GetVertices().begin() + renderer.GetCommittedVertexCount(),
                                            renderer.GetVertices().end());
        shared.push_back(std::move(pending));
    }
    std::vector<std::vector<GeometryVertex>> shared;
};

TEST(ToolRadialMenuLookup, AnswersOnlyFromAFilledSlotAndNeverGrowsTheSlots)
{
    Tool tool(nullptr, "lookup");
    // Looking up first fixes the class's index; the tool has no slots yet.
    EXPECT_EQ(tool.GetRadialMenu(), nullptr);
    EXPECT_EQ(tool.GetComponentSlotCount(), 0u);
    const size_t index = size_t(ComponentTypeIndex<RadialMenuComponent>());

    // Slots that reach the index but leave it empty.
    tool.ResizeComponentSlots(index + 1);
    EXPECT_EQ(tool.GetRadialMenu(), nullptr);
    EXPECT_EQ(tool.GetComponentSlotCount(), index + 1);

    // A later creation lands in the slot the lookup found.
    RadialMenuComponent* menu = tool.AddComponent<RadialMenuComponent>();
    EXPECT_EQ(tool.GetComponentAt(index), menu);
    EXPECT_EQ(tool.GetRadialMenu(), menu);
}

TEST(DrawAxisCrossTest, DrawsThreeSharedGlowLinesAboutTheCentre)
{
    GeometryRenderer renderer(0);
    RecordingSharer sharer;
    const glm::vec3 centre(1.0f, 2.0f, 3.0f);
    DrawAxisCross(renderer, &sharer, centre, 0.01f, 0.001f, glm::ivec4(255, 0, 0, 255));

    const std::vector<GeometryVertex>& vertices = renderer.GetVertices();
    ASSERT_EQ(vertices.size(), 6u);
    EXPECT_EQ(renderer.GetLineIndices(), (std::vector<uint32_t>{0, 1, 2, 3, 4, 5}));
    EXPECT_EQ(renderer.GetCommittedVertexCount(), 6);
    for (int axis = 0; axis < 3; ++axis)
    {
        SCOPED_TRACE(axis);
        const GeometryVertex& plus = vertices[size_t(2 * axis)];
        const GeometryVertex& minus = vertices[size_t(2 * axis + 1)];
        const glm::vec3 p(plus.x, plus.y, plus.z), m(minus.x, minus.y, minus.z);
        for (int k = 0; k < 3; ++k)
        {
            EXPECT_FLOAT_EQ(p[k], centre[k] + (k == axis ? 0.01f : 0.0f));
            EXPECT_FLOAT_EQ(m[k], centre[k] - (k == axis ? 0.01f : 0.0f));
        }
        for (const GeometryVertex* v : {&plus, &minus})
        {
            EXPECT_FLOAT_EQ(v->size, 0.001f);
            EXPECT_EQ(v->r, 255);
            EXPECT_EQ(v->g, 0);
            EXPECT_EQ(v->b, 0);
            EXPECT_EQ(v->a, 255);
        }
        // Each segment was shared before its commit: the sharer saw exactly its two vertices.
        ASSERT_EQ(sharer.shared.size(), 3u);
        ASSERT_EQ(sharer.shared[size_t(axis)].size(), 2u);
        EXPECT_FLOAT_EQ(sharer.shared[size_t(axis)][0].x, plus.x);
        EXPECT_FLOAT_EQ(sharer.shared[size_t(axis)][1].z, minus.z);
    }
}

TEST(DrawAxisCrossTest, DrawsWithoutASharer)
{
    GeometryRenderer renderer(0);
    DrawAxisCross(renderer, nullptr, glm::vec3(0.0f), 0.0f, 0.002f, glm::ivec4(0, 255, 0, 128));
    EXPECT_EQ(renderer.GetVertices().size(), 6u);
    EXPECT_EQ(renderer.GetLineIndices().size(), 6u);
}
} // namespace
