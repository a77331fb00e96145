#include "inworld/Wristwatch.h"
#include "inworld/gl/InWorldGLFixture.h"

#include "tqframework/tqmaterials/Material.h"
#include "tqframework/tqmaterials/MaterialFactory.h"
#include "tqframework/tqscene/SceneNode.h"

#include "support/FakeLocalClock.h"
#include "support/GlmExpect.h"
#include "support/LogCapture.h"

#include <glm/gtc/matrix_transform.hpp>
#include <gtest/gtest.h>

#include <array>
#include <memory>

namespace
{
using WatchDigitTextures = std::array<const TQ::Texture*, 4>;

class WristwatchTest : public ZvTest::InWorldGLTest
{
protected:
    void SetUp() override
    {
        InWorldGLTest::SetUp();
        m_materials = std::make_unique<MaterialFactory>();
        m_watch = std::make_unique<Wristwatch>(m_materials.get(), &m_camera,
                                               std::make_unique<ZvTest::FakeLocalClock>(m_clock));
    }

    void TearDown() override
    {
        m_watch.reset();
        m_materials.reset();
        InWorldGLTest::TearDown();
    }

    // The texture each digit node shows.
    WatchDigitTextures Shown() const
    {
        WatchDigitTextures shown{};
        for (int i = 0; i < 4; ++i)
        {
            SceneNode* node = m_watch->GetDigitNode(i);
            if (!node || node->GetProxies().empty() || !node->GetProxies().front().GetMaterialInstance())
                continue;
            const auto& textures = node->GetProxies().front().GetMaterialInstance()->GetTextures();
            shown[size_t(i)] = textures.empty() ? nullptr : textures.front().get();
        }
        return shown;
    }

    const TQ::Texture* Digit(int digit) const { return m_watch->GetDigitTexture(digit).get(); }

    ZvTest::FakeLocalClock m_clock;
    TQ::Camera m_camera;
    std::unique_ptr<MaterialFactory> m_materials;
    std::unique_ptr<Wristwatch> m_watch;
};
} // namespace

TEST_F(WristwatchTest, TheModelHasItsBodyAndDigitsAndReadsMidnightAtStart)
{
    ZvTest::LogCapture log;
    m_watch->Init();
    EXPECT_EQ(log.Text(), "") << "every node the watch looks up is in the model";
    for (int digit = 0; digit < 10; ++digit)
        ASSERT_NE(Digit(digit), nullptr) << digit;
    SceneNode* model = m_watch->GetModel();
    ASSERT_NE(model, nullptr);
    for (const char* name : {Wristwatch::kBodyNode, Wristwatch::kSecondBodyNode})
        ASSERT_NE(model->FindChild(name), nullptr) << name;
    ZvTest::ExpectNear(model->FindChild(Wristwatch::kBodyNode)->GetProxies().front().GetColor(),
                        RenderProxy::Linearise(glm::vec4(0.3f, 0.3f, 0.3f, 1.0f)), 1e-6f);
    ZvTest::ExpectNear(model->FindChild(Wristwatch::kSecondBodyNode)->GetProxies().front().GetColor(),
                        glm::vec4(0.0f, 0.0f, 0.0f, 1.0f), 1e-6f);

    // Both cached values start at 0, so nothing is written at 00:00: the model's own
    // digits must read 0.
    m_clock.Set(0, 0);
    m_watch->Update();
    const WatchDigitTextures midnight = {Digit(0), Digit(0), Digit(0), Digit(0)};
    EXPECT_EQ(Shown(), midnight);
}

TEST_F(WristwatchTest, OnlyTheDigitsThatChangeAreWritten)
{
    m_watch->Init();
    m_clock.Set(9, 59);
    m_watch->Update();
    WatchDigitTextures expected = {Digit(0), Digit(9), Digit(5), Digit(9)};
    ASSERT_EQ(Shown(), expected);

    // Every digit changes at 10:00.
    m_clock.Set(10, 0);
    m_watch->Update();
    expected = {Digit(1), Digit(0), Digit(0), Digit(0)};
    EXPECT_EQ(Shown(), expected);

    // Only the minute's units at 10:01: the others are left untouched, even when
    // the test puts something else there.
    SceneNode* tens = m_watch->GetDigitNode(2);
    tens->GetProxies().front().GetMaterialInstance()->GetTextures().front() = m_watch->GetDigitTexture(7);
    m_clock.Set(10, 1);
    m_watch->Update();
    expected = {Digit(1), Digit(0), Digit(7), Digit(1)};
    EXPECT_EQ(Shown(), expected);

    // Across midnight, and a clock out of range changes nothing.
    m_clock.Set(23, 58);
    m_watch->Update();
    m_clock.Set(0, 0);
    m_watch->Update();
    expected = {Digit(0), Digit(0), Digit(0), Digit(0)};
    EXPECT_EQ(Shown(), expected);
    for (const auto& [hour, minute] : {std::pair{24, 0}, std::pair{-1, 5}, std::pair{3, 60}})
    {
        m_clock.Set(hour, minute);
        m_watch->Update();
        EXPECT_EQ(Shown(), expected) << hour << ":" << minute;
    }
}

TEST_F(WristwatchTest, TheWatchSitsAtTheOffsetOfTheControllerFamilyAndWrist)
{
    m_watch->Init();
    struct Case
    {
        int type;
        bool primary;
        glm::vec3 offset;
    };
    const Case cases[] = {
        {0, true, {-0.03f, -0.02f, -0.01f}}, {0, false, {-0.03f, 0.02f, -0.01f}},
        {1, true, {-0.02f, -0.02f, 0.0f}},   {1, false, {-0.02f, 0.02f, 0.0f}},
        {2, true, {-0.03f, -0.15f, 0.0f}},   {2, false, {-0.03f, 0.15f, -0.03f}},
        {3, true, {-0.03f, -0.05f, 0.0f}},   {3, false, {-0.03f, 0.05f, 0.0f}},
        {4, true, {0.0f, 0.0f, 0.0f}},       {5, false, {0.0f, 0.0f, 0.0f}},
        {-1, true, {0.0f, 0.0f, 0.0f}},      {99, false, {0.0f, 0.0f, 0.0f}},
    };
    // A hand turned and scaled by the room, away from the origin.
    const glm::mat4 hand = glm::scale(glm::rotate(glm::translate(glm::mat4(1.0f), glm::vec3(0.4f, -0.2f, 1.1f)),
                                                  0.7f, glm::normalize(glm::vec3(1.0f, 2.0f, 0.5f))),
                                      glm::vec3(1.5f));
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "type " << c.type << ", primary wrist " << c.primary);
        ConfigManager::SetBoolVariable("isPrimaryWristHand", c.primary);
        m_watch->SetDeviceType(c.type);
        m_watch->PlaceOnWrist(hand);
        const glm::mat4 placed = m_watch->GetTransform();
        for (int column = 0; column < 3; ++column)
            ZvTest::ExpectNear(placed[column], hand[column], 1e-6f);
        ZvTest::ExpectNear(placed[3], hand * glm::vec4(c.offset, 1.0f), 1e-6f);
        ZvTest::ExpectNear(m_watch->GetModel()->GetWorldMatrix(), placed, 1e-6f);
    }
    ConfigManager::SetBoolVariable("isPrimaryWristHand", true);
}
