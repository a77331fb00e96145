#include "geometryrenderer/GeometryRenderer.h"

#include "support/gl/AssetShaders.h"
#include "support/gl/GLTest.h"
#include "tqframework/tqtexture/TextureManager.h"

#include <glm/geometric.hpp>
#include <glm/gtc/matrix_transform.hpp>

#include <algorithm>
#include <vector>

namespace
{
// A head at (1, 2, 3) with the identity axes: a face point (a, b, c) lies at
// (1 - a, 2 - b, 3 - c).
const glm::mat4 kHead = glm::translate(glm::mat4(1.0f), glm::vec3(1.0f, 2.0f, 3.0f));
const glm::ivec3 kColour(201, 100, 51);

glm::vec2 FacePoint(const GeometryVertex& v)
{
    return glm::vec2(1.0f - v.x, 2.0f - v.y);
}

class AvatarFace : public ZvTest::GLTest
{
protected:
    void SetUp() override
    {
        GLTest::SetUp();
        ZvTest::UseAssetShaders(ZV_ASSETS_DIR);
        TextureManager::GetInstance().SetSearchPath("Textures/");
    }
    void TearDown() override
    {
        TextureManager::GetInstance().SetSearchPath("");
        GLTest::TearDown();
    }

    // The face's vertices added after the frame's eighteen.
    static std::vector<GeometryVertex> Features(const GeometryRenderer& renderer)
    {
        const std::vector<GeometryVertex>& all = renderer.GetVertices();
        return std::vector<GeometryVertex>(all.begin() + std::min<size_t>(18, all.size()), all.end());
    }

    // The lowest point (largest b) of the strokes in front of the face, texture plane excluded.
    static float MouthBottom(const GeometryRenderer& renderer)
    {
        float bottom = -1.0f;
        for (const GeometryVertex& v : Features(renderer))
            if (v.size < 0.005f)
                bottom = std::max(bottom, FacePoint(v).y);
        return bottom;
    }
};

TEST_F(AvatarFace, TheFrameAloneIsEighteenStrokePointsInHalvedColours)
{
    GeometryRenderer renderer(0);
    renderer.DrawAvatarFace(kColour, kHead, 0.5f, false, 0);
    const std::vector<GeometryVertex>& v = renderer.GetVertices();
    ASSERT_EQ(v.size(), 18u);
    EXPECT_TRUE(renderer.GetPlanes().empty());
    // Front loop in the halved colour, back loop in a fifth of it.
    EXPECT_EQ(glm::ivec4(v[0].r, v[0].g, v[0].b, v[0].a), glm::ivec4(100, 50, 25, 255));
    EXPECT_EQ(glm::ivec4(v[17].r, v[17].g, v[17].b, v[17].a), glm::ivec4(20, 10, 5, 255));
    // F1 at (0.18, 0.12) on the face plane; the back loop 0.12 behind it.
    EXPECT_NEAR(glm::distance(glm::vec3(v[0].x, v[0].y, v[0].z), glm::vec3(0.82f, 1.88f, 3.0f)), 0.0f, 1e-5f);
    EXPECT_NEAR(v[17].z, 3.12f, 1e-5f);
    for (const GeometryVertex& vertex : v)
        EXPECT_FLOAT_EQ(vertex.size, 0.006f);
    // Six strokes: two loops and four edges, each a chain of spheres and cylinders.
    EXPECT_EQ(renderer.GetSphereIndices().size(), 18u);
    EXPECT_EQ(renderer.GetSWCCylinderIndices().size(), 2u * (4 + 4 + 4 * 1));
}

TEST_F(AvatarFace, TheMouthOpensWithTheVoiceWithinItsRange)
{
    struct Case
    {
        float mouth;
        float bottom;
    };
    for (const Case c : {Case{0.0f, 0.03f}, Case{1.0f, 0.09f}, Case{0.5f, 0.06f}, Case{-3.0f, 0.03f},
                         Case{7.0f, 0.09f}})
    {
        SCOPED_TRACE(c.mouth);
        GeometryRenderer renderer(0);
        renderer.DrawAvatarFace(kColour, kHead, c.mouth, true, 0);
        EXPECT_NEAR(MouthBottom(renderer), c.bottom, 1e-5f);
        // The face texture lies on the front plane, with the eyes as two dots.
        ASSERT_EQ(renderer.GetPlanes().size(), 3u);
        EXPECT_NE(renderer.GetPlanes()[0].texture, nullptr);
        EXPECT_EQ(renderer.GetSphereIndices().size(), 18u + 2u + 5u);
    }
}

TEST_F(AvatarFace, ExpressionFourWearsATiltedConeAndTheNeutralFaceOnlyAnUprightOne)
{
    GeometryRenderer tilted(0);
    tilted.DrawAvatarFace(kColour, kHead, 0.0f, true, 4);
    GeometryRenderer upright(0);
    upright.DrawAvatarFaceNeutral(kColour, kHead);

    // The cone's wide end stands at (k, -0.075), its tip at (1.55 k, -0.225).
    const auto coneBase = [](const GeometryRenderer& renderer) {
        for (const GeometryVertex& v : renderer.GetVertices())
            if (std::abs(v.size - 0.0632f) < 1e-6f)
                return FacePoint(v);
        return glm::vec2(-1.0f);
    };
    EXPECT_NEAR(glm::distance(coneBase(tilted), glm::vec2(0.125f, -0.075f)), 0.0f, 1e-5f);
    EXPECT_NEAR(glm::distance(coneBase(upright), glm::vec2(0.0f, -0.075f)), 0.0f, 1e-5f);
    // Neutral: the cone (two points) and its three strokes, nothing else.
    EXPECT_EQ(upright.GetVertices().size(), 2u + 3u * 2u);
    EXPECT_EQ(upright.GetSWCCylinderIndices().size(), 2u + 3u * 2u);
    EXPECT_TRUE(upright.GetPlanes().empty());
    EXPECT_EQ(glm::ivec3(upright.GetVertices()[0].r, upright.GetVertices()[0].g, upright.GetVertices()[0].b),
              kColour / 2);
}

TEST_F(AvatarFace, EachExpressionDrawsItsOwnEyesAndMouth)
{
    // Vertices after the frame and the texture plane: eyes, then mouth and extras.
    struct Case
    {
        int expression;
        size_t features;
    };
    // dots 2 + open mouth 5; dots 2 + smile 7; dots 2 + brows 4 + frown 4; arched 8 + smile 7 + cone 2 + 6;
    // crossed 8 + open mouth 5; an unknown expression as 0.
    for (const Case c : {Case{0, 7}, Case{1, 9}, Case{2, 10}, Case{3, 10}, Case{4, 23}, Case{5, 13}, Case{9, 7}})
    {
        SCOPED_TRACE(c.expression);
        GeometryRenderer renderer(0);
        renderer.DrawAvatarFace(kColour, kHead, 0.0f, true, c.expression);
        EXPECT_EQ(renderer.GetVertices().size(), 18u + 3u + c.features);
    }
    // A frown closes into an open mouth once the voice is above 0.1.
    GeometryRenderer loud(0);
    loud.DrawAvatarFace(kColour, kHead, 0.5f, true, 2);
    EXPECT_EQ(loud.GetVertices().size(), 18u + 3u + 2u + 4u + 7u);
}
} // namespace
