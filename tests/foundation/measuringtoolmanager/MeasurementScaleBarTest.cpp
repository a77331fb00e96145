#include "MeasurementStoreFixture.h"

#include "interactiveobject/InteractiveCuboidDualTransformation.h"

#include <glm/gtc/matrix_transform.hpp>

using ZvTest::ExpectVec3;
using ZvTest::HostedMeasurementFixture;

namespace
{
const char kMicrometre[] = "\xCE\xBCm";

glm::mat4 Bar(float roomScale)
{
    return glm::translate(glm::mat4(1.0f), glm::vec3(0.3f, 0.2f, 0.1f)) * glm::scale(glm::mat4(1.0f), glm::vec3(roomScale));
}
} // namespace

TEST(MeasurementScaleBar, TheBarStartsAtTheDataCornerAndKeepsItsProjectPlacement)
{
    HostedMeasurementFixture f;
    f.host.placement.toRoom =
        glm::translate(glm::mat4(1.0f), glm::vec3(1, 2, 3)) * glm::scale(glm::mat4(1.0f), glm::vec3(0.5f));
    f.host.placement.toLocal = glm::inverse(f.host.placement.toRoom);
    f.host.placement.scale = 0.5f;
    f.host.placement.boundsMin = glm::vec3(-1.0f);
    f.host.placement.unit = kMicrometre;

    f.store.PlaceScaleBar();
    const auto bar = f.store.GetScaleBar();
    // 0.1 room units are 0.2 project units of 1 μm: 200 nm, already a round length.
    ASSERT_EQ(f.host.textures.texts, (std::vector<std::string>{"200 nm"}));
    EXPECT_FLOAT_EQ(bar->GetScale(), 0.1f);
    ExpectVec3(bar->GetPosition(), {0.5f, 1.5f, 2.5f});
    ExpectVec3(bar->m_secondPosition, {-1, -1, -1});
    EXPECT_FLOAT_EQ(bar->m_secondScale, 0.2f);
    ExpectVec3(glm::vec3(bar->GetSecondTransform() * glm::vec4(1, 0, 0, 1)), {-0.8f, -1, -1});

    // Without a placement the bar keeps its text and size.
    f.host.hasPlacement = false;
    bar->SetTransform(Bar(0.3f));
    EXPECT_EQ(f.host.textures.texts.size(), 1u);
    EXPECT_FLOAT_EQ(bar->GetScale(), 0.3f);
}

TEST(MeasurementScaleBar, TheLengthRoundsToAPlainNumberAndTheBarSnapsToIt)
{
    HostedMeasurementFixture f;
    f.store.PlaceScaleBar();
    struct Case
    {
        float roomScale; // metres in a project of scale 1
        const char* unit;
        const char* text;
        float snapped;
    };
    const Case cases[] = {
        {0.0374f, "m", "4 cm", 0.04f},
        {0.0137f, "m", "1 cm", 0.01f},
        {0.137f, "m", "15 cm", 0.15f},
        {0.1249f, "m", "10 cm", 0.10f},
        {0.768f, "m", "75 cm", 0.75f},
        {1.04e-4f, "m", "100 \xCE\xBCm", 1e-4f},
        {1.05e-4f, "m", "110 \xCE\xBCm", 1.1e-4f},
        {0.005f, "m", "5 mm", 0.005f},
        // From a metre on the text has no unit.
        {2.4f, "m", "2 ", 2.0f},
        // A bar too short for any unit still states one of it.
        {1e-12f, "m", "1 nm", 1e-9f},
        // In millimetres: 0.5 project units are 500 μm.
        {0.5f, "mm", "500 \xCE\xBCm", 0.5f},
        // A project without a unit counts voxels.
        {12.3f, "", "10 voxels", 10.0f},
    };
    for (const Case& c : cases)
    {
        f.host.placement.unit = c.unit;
        f.store.GetScaleBar()->SetTransform(Bar(c.roomScale));
        EXPECT_EQ(f.host.textures.texts.back(), c.text) << c.roomScale;
        EXPECT_NEAR(f.store.GetScaleBar()->GetScale(), c.snapped, c.snapped * 1e-5f) << c.roomScale;
        EXPECT_GT(f.store.GetScaleBar()->m_secondScale, 0.0f);
    }
}
