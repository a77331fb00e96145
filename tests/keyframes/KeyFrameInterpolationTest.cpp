#include "keyframes/KeyFrameInterpolation.h"
#include "keyframes/WorldStateSnapshot.h"
#include "statesync/WorldState.h"
#include "tqframework/tqfilesystem/TQSerialisationGLM.h"

#include "support/GlmExpect.h"

#include <glm/gtc/matrix_transform.hpp>
#include <gtest/gtest.h>
#include <json/json.h>

#include <cmath>
#include <string>
#include <vector>

using namespace KeyFrames;

namespace
{
StateSync::WorldState StateWithProject(const glm::mat4& placement)
{
    StateSync::WorldState state;
    WriteGlobal(state, kProjectOffset, placement);
    return state;
}

std::string SlotText(const StateSync::WorldState& state, int slot)
{
    std::string text;
    state.m_dynamicState.GetEntry(slot, text);
    return text;
}
} // namespace

TEST(KeyFrameInterpolation, CatmullRomMeetsItsEndsAndHoldsWhenTheyMeet)
{
    // Repeated outer points are nudged apart, so the curve still runs from p1 to p2.
    EXPECT_NEAR(InterpolateCatmullRomScalar(0, 0, 10, 10, 0.0f, 0.5f), 0.0f, 1e-4f);
    EXPECT_NEAR(InterpolateCatmullRomScalar(0, 0, 10, 10, 1.0f, 0.5f), 10.0f, 1e-4f);
    const float middle = InterpolateCatmullRomScalar(0, 0, 10, 10, 0.5f, 0.5f);
    EXPECT_GT(middle, 0.0f);
    EXPECT_LT(middle, 10.0f);
    for (const float u : {0.0f, 0.3f, 0.9f})
        ZvTest::ExpectNear(InterpolateCatmullRomVec3(glm::vec3(-4), glm::vec3(2, 3, 4), glm::vec3(2, 3, 4),
                                                     glm::vec3(9), u, 0.5f),
                           glm::vec3(2, 3, 4));
}

TEST(KeyFrameInterpolation, QuaternionsTakeTheShortWayAndAVanishingBlendIsTheIdentity)
{
    const glm::quat q = glm::angleAxis(0.7f, glm::normalize(glm::vec3(1, 2, 3)));
    CameraKeyValue a;
    a.first.rotation = q;
    CameraKeyValue b;
    b.first.rotation = -q;
    for (const int t : {0, 250, 500, 999})
    {
        const glm::quat r = InterpolateCameraKey(0, a, 1000, b, t, a, b).first.rotation;
        EXPECT_NEAR(std::abs(glm::dot(r, q)), 1.0f, 1e-5f) << "t " << t;
    }

    const glm::quat zero(0.0f, 0.0f, 0.0f, 0.0f);
    const glm::quat r = InterpolateCatmullRomQuat(0, zero, 1000, zero, 500, zero, zero);
    EXPECT_EQ(r.w, 1.0f);
    EXPECT_EQ(r.x, 0.0f);
}

TEST(KeyFrameInterpolation, SpinAddsWholeTurnsOverTheSegment)
{
    const glm::mat4 placement = glm::translate(glm::mat4(1.0f), glm::vec3(1, 2, 3));
    StateSync::WorldState key1 = StateWithProject(placement);
    StateSync::WorldState key2 = StateWithProject(placement);
    WriteGlobal(key2, kRotationCountOffset, int32_t{2});
    WriteGlobal(key2, kRotationDirectionOffset, glm::vec3(0, 0, 1));
    WriteGlobal(key2, kRotationPointOffset, glm::vec3(0.5f, 0, 0));

    // Halfway the smoothstep is 0.5: a full turn of the two, so the placement is back.
    for (const int t : {0, 500})
    {
        const StateSync::WorldState out = InterpolateWorldState(0, key1, 1000, key2, t, key1, key2);
        ZvTest::ExpectNear(ReadGlobal<glm::mat4>(out, kProjectOffset), placement, 1e-4f);
    }
    // At a quarter: 2 * 2pi * (3/16 - 2/64) = 0.625 * 2pi about the point.
    const float u = 0.25f;
    const float angle = 2.0f * (18.849556f * u * u - 12.566371f * u * u * u);
    const glm::mat4 spin = glm::translate(glm::mat4(1.0f), glm::vec3(0.5f, 0, 0)) *
                           glm::rotate(glm::mat4(1.0f), angle, glm::vec3(0, 0, 1)) *
                           glm::translate(glm::mat4(1.0f), glm::vec3(-0.5f, 0, 0));
    const StateSync::WorldState quarter = InterpolateWorldState(0, key1, 1000, key2, 250, key1, key2);
    ZvTest::ExpectNear(ReadGlobal<glm::mat4>(quarter, kProjectOffset), placement * spin, 1e-4f);

    // The spin fields are key1's only at the segment's start.
    EXPECT_EQ(ReadGlobal<int32_t>(InterpolateWorldState(0, key1, 1000, key2, 0, key1, key2), kRotationCountOffset), 0);
    EXPECT_EQ(ReadGlobal<int32_t>(quarter, kRotationCountOffset), 2);
    EXPECT_TRUE(quarter.m_hasChanged);
}

TEST(KeyFrameInterpolation, CutPlanes)
{
    StateSync::WorldState key1;
    StateSync::WorldState key2;
    const glm::vec4 tilted(0.0f, std::sqrt(0.5f), std::sqrt(0.5f), 0.2f);
    // Plane 0: zero in key2, key1's plane stays. Plane 1: -Z normals fall back to (0, 0, -1).
    // Plane 2: +Z to tilted blends to a unit normal between them.
    WriteGlobal(key1, kCutplanesOffset, glm::vec4(1, 0, 0, 0.3f));
    WriteGlobal(key2, kCutplanesOffset, glm::vec4(0.0f));
    WriteGlobal(key1, kCutplanesOffset + 16, glm::vec4(0, 0, -1, 0.1f));
    WriteGlobal(key2, kCutplanesOffset + 16, glm::vec4(0, 0, -1, 0.3f));
    WriteGlobal(key1, kCutplanesOffset + 32, glm::vec4(0, 0, 1, 0.0f));
    WriteGlobal(key2, kCutplanesOffset + 32, tilted);

    const StateSync::WorldState out = InterpolateWorldState(0, key1, 1000, key2, 500, key1, key2);
    ZvTest::ExpectNear(ReadGlobal<glm::vec4>(out, kCutplanesOffset), glm::vec4(1, 0, 0, 0.3f));
    const glm::vec4 fallback = ReadGlobal<glm::vec4>(out, kCutplanesOffset + 16);
    ZvTest::ExpectNear(glm::vec3(fallback), glm::vec3(0, 0, -1));
    EXPECT_FALSE(std::isnan(fallback.w));
    const glm::vec4 blended = ReadGlobal<glm::vec4>(out, kCutplanesOffset + 32);
    EXPECT_NEAR(glm::length(glm::vec3(blended)), 1.0f, 1e-5f);
    EXPECT_GT(blended.y, 0.0f);
    EXPECT_LT(blended.y, tilted.y);
}

TEST(KeyFrameInterpolation, TransferFunctionsKeepTheLongerList)
{
    StateSync::WorldState key1;
    StateSync::WorldState key2;
    key1.m_dynamicState.SetEntry(kTransferFunctionColorsSlot,
                                 std::vector<glm::vec4>{glm::vec4(0), glm::vec4(0), glm::vec4(0)});
    key2.m_dynamicState.SetEntry(kTransferFunctionColorsSlot,
                                 std::vector<glm::vec4>{glm::vec4(1), glm::vec4(1), glm::vec4(1), glm::vec4(7),
                                                        glm::vec4(8)});
    const StateSync::WorldState out = InterpolateWorldState(0, key1, 1000, key2, 500, key1, key2);
    std::vector<glm::vec4> colours;
    out.m_dynamicState.GetEntry(kTransferFunctionColorsSlot, colours);
    ASSERT_EQ(colours.size(), 5u);
    ZvTest::ExpectNear(colours[0], glm::vec4(0.5f));
    ZvTest::ExpectNear(colours[2], glm::vec4(0.5f));
    ZvTest::ExpectNear(colours[3], glm::vec4(7));
    ZvTest::ExpectNear(colours[4], glm::vec4(8));
}

TEST(KeyFrameInterpolation, ShaderUniformsBlendAsText)
{
    auto a = std::make_shared<Json::Value>();
    (*a)["colour"] = "0 0 1";
    (*a)["gain"] = "2";
    (*a)["five"] = "1 2 3 4 5";
    (*a)["missing"] = "4";
    auto b = std::make_shared<Json::Value>();
    (*b)["colour"] = "1 0 1";
    (*b)["gain"] = "3";
    (*b)["five"] = "1 2 3 4 5";
    const auto out = InterpolateShaderUniforms(a, 0, b, 1000, 500);
    EXPECT_EQ((*out)["colour"].asString(), "0.5 0 1");
    EXPECT_EQ((*out)["gain"].asString(), "2.5");
    EXPECT_EQ((*out)["five"].asString(), "");
    EXPECT_EQ((*out)["missing"].asString(), "2");

    // Through the world state: slot 2 is written back compactly; text that is no JSON is null.
    StateSync::WorldState key1;
    StateSync::WorldState key2;
    key1.m_dynamicState.SetEntry(kShaderUniformsSlot, std::string("{\"colour\": \"0 0 1\"}"));
    key2.m_dynamicState.SetEntry(kShaderUniformsSlot, std::string("{\"colour\": \"1 0 1\"}"));
    EXPECT_EQ(SlotText(InterpolateWorldState(0, key1, 1000, key2, 500, key1, key2), kShaderUniformsSlot),
              "{\"colour\":\"0.5 0 1\"}");
    key1.m_dynamicState.SetEntry(kShaderUniformsSlot, std::string("not json"));
    EXPECT_EQ(SlotText(InterpolateWorldState(0, key1, 1000, key2, 500, key1, key2), kShaderUniformsSlot), "null");
}

TEST(KeyFrameInterpolation, DecomposeAndComposeRoundTrip)
{
    const glm::mat4 m = glm::translate(glm::mat4(1.0f), glm::vec3(1, -2, 3)) *
                        glm::rotate(glm::mat4(1.0f), 0.8f, glm::normalize(glm::vec3(1, 1, 0))) *
                        glm::scale(glm::mat4(1.0f), glm::vec3(2.5f));
    const CameraKeyValue d = DecomposeTransform(m);
    EXPECT_NEAR(d.first.scale, 2.5f, 1e-5f);
    ZvTest::ExpectNear(ComposeTransform(d.first), m, 1e-5f);
    EXPECT_EQ(d.second.scale, 1.0f);

    ZvTest::ExpectNear(RotationBetweenDirections(glm::vec3(0, 0, 1), glm::vec3(0, 0, 1)), glm::mat4(1.0f));
    ZvTest::ExpectNear(glm::vec3(RotationBetweenDirections(glm::vec3(1, 0, 0), glm::vec3(0, 0, 1)) *
                                 glm::vec4(0, 0, 1, 0)),
                       glm::vec3(1, 0, 0));
}
