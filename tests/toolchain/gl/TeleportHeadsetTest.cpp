#include "toolchain/components/locomotion/TeleportComponent.h"

#include "support/GlmExpect.h"
#include "tqframework/tqgui/GUILoader.h"
#include "tqframework/tqvr/VRTypes.h"
#include "LocomotionHeadset.h"

#include <glm/gtc/matrix_transform.hpp>

#include <functional>
#include <limits>

namespace
{
using TQ::VR::IController;
using ZvTest::ScriptedVRDevice;

glm::ivec3 ColourVariable(const char* name)
{
    const glm::vec4 colour = GUILoader::GetInstance().GetColorVariable(name) * 255.0f;
    return glm::ivec3(int(colour.r), int(colour.g), int(colour.b));
}

// The touchpad gestures of hand 1 drive the teleport: grip held and the touchpad
// clicked aims, releasing the touchpad lets go.
class TeleportHeadsetTest : public ZvTest::LocomotionHeadsetTest
{
public:
    void SetUp() override
    {
        LocomotionHeadsetTest::SetUp();
        // The colour variables, as the application loads them.
        GUILoader::GetInstance().SetSearchPath("Menus/");
        UseHeadset(TQ::VR::Vive);
        // The room where the world is: the floor is the room's.
        World().SetPosition(glm::vec3(0.0f));
        World().SetRotation(0.0f);
        World().SetHeadPosition(glm::vec3(0.0f, 0.0f, 1.7f));
        Aim(glm::vec3(1.0f, 0.0f, -1.0f));
        Frame(0.01f);
    }

    // The right controller at (0, 0, 1.5) in the room, pointing along the direction.
    void Aim(const glm::vec3& direction)
    {
        m_right->SetPose(glm::vec3(0.0f, 0.0f, 1.5f), ZvTest::Pointing(direction));
    }
    // Where the aim meets the floor, from the controller's tip 0.07 ahead.
    glm::vec3 FloorPoint(const glm::vec3& direction) const
    {
        const glm::vec3 d = glm::normalize(direction);
        const glm::vec3 tip = World().TransformPoint(glm::vec3(0.0f, 0.0f, 1.5f) + 0.07f * d);
        return tip + d * (tip.z / -d.z);
    }

    void Press()
    {
        m_right->SetButton(IController::Grip, IController::kPressed);
        m_right->SetButton(IController::Pad, IController::kTouched | IController::kPressed);
        Send(ScriptedVRDevice::Pressed, m_right, IController::Pad);
    }
    void Release()
    {
        m_right->SetButton(IController::Pad, IController::kTouched);
        Send(ScriptedVRDevice::Released, m_right, IController::Pad);
        m_right->SetButton(IController::Grip, 0);
    }
    // Presses, holds for that many frames of 0.05 s and releases.
    void Hold(int frames)
    {
        Press();
        for (int i = 0; i < frames; ++i)
            Frame(0.05f);
        Release();
    }

    TeleportComponent& Teleport() const { return *ToolOf(true)->GetTeleport(); }

    // Whether the vertex belongs to the gizmo that each hand's move tool draws at its tip.
    bool IsGizmo(const GeometryVertex& v) const
    {
        const glm::vec3 p(v.x, v.y, v.z);
        const ToolComponent& any = Teleport();
        return glm::distance(p, any.GetControllerTip(m_right)) < 0.06f ||
               glm::distance(p, any.GetControllerTip(m_left)) < 0.06f;
    }
    // The cylinder indices of everything but the gizmos.
    std::vector<uint32_t> CylindersBesideGizmos() const
    {
        std::vector<uint32_t> kept;
        for (const uint32_t index : Renderer().GetCylinderIndices())
            if (!IsGizmo(Renderer().GetVertices()[index]))
                kept.push_back(index);
        return kept;
    }
    // The colour of the cross, the last cylinder drawn away from the hands.
    glm::ivec4 CrossColour() const
    {
        const GeometryVertex& v = Renderer().GetVertices()[CylindersBesideGizmos().back()];
        return glm::ivec4(v.r, v.g, v.b, v.a);
    }
};
} // namespace

TEST_F(TeleportHeadsetTest, AHoldOfMoreThan100msJumpsAtTheFirstUpdate100msAfterTheRelease)
{
    const glm::vec3 target = FloorPoint(glm::vec3(1.0f, 0.0f, -1.0f));
    Hold(3);
    EXPECT_TRUE(Teleport().IsValid());
    ZvTest::ExpectNear(Teleport().GetTarget(), target, 1e-4f);
    EXPECT_TRUE(Teleport().IsArmed());
    EXPECT_FALSE(Teleport().IsPressed()) << "armed";

    Frame(0.05f);
    Frame(0.05f);
    EXPECT_FALSE(World().IsMoving()) << "100 ms after the release is not yet more than 100";
    Frame(0.01f);
    EXPECT_TRUE(World().IsMoving());
    EXPECT_FALSE(Teleport().IsArmed());
    Settle();
    const glm::vec3 head = World().GetHeadPosition();
    EXPECT_NEAR(head.x, target.x, 1e-4f);
    EXPECT_NEAR(head.y, target.y, 1e-4f);
    EXPECT_NEAR(head.z, 1.7f, 1e-4f) << "the height stays outside the Oculus runtime";
}

TEST_F(TeleportHeadsetTest, ATapDoesNotJump)
{
    Hold(2);
    EXPECT_FALSE(Teleport().IsArmed());
    EXPECT_FALSE(Teleport().IsPressed());
    for (int i = 0; i < 5; ++i)
        Frame(0.05f);
    EXPECT_FALSE(World().IsMoving());
    ZvTest::ExpectNear(World().GetPosition(), glm::vec3(0.0f));
}

TEST_F(TeleportHeadsetTest, AnAimOutsideTheWalkingAreaOrMissingTheFloorIsRedAndDoesNotJump)
{
    struct Case
    {
        const char* name;
        glm::vec3 direction;
        bool hitsFloor;
    };
    const Case cases[] = {
        {"beyond the area", {4.0f, 0.0f, -1.0f}, true},
        {"level", {1.0f, 0.0f, 0.0f}, false},
        {"upward", {1.0f, 0.5f, 1.0f}, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Aim(c.direction);
        Hold(3);
        EXPECT_FALSE(Teleport().IsValid());
        if (c.hitsFloor)
            ZvTest::ExpectNear(Teleport().GetTarget(), FloorPoint(c.direction), 1e-4f);
        else
            ZvTest::ExpectNear(Teleport().GetTarget(), glm::vec3(-1000.0f));
        if (c.direction.z < 0.0f)
        {
            EXPECT_EQ(Teleport().GetPointer().colour, TeleportComponent::kOutsideColour);
        }
        for (int i = 0; i < 5; ++i)
            Frame(0.05f);
        EXPECT_FALSE(World().IsMoving());
        EXPECT_FALSE(Teleport().IsPressed()) << "the release still ends the aim";
        ZvTest::ExpectNear(World().GetPosition(), glm::vec3(0.0f));
    }
}

TEST_F(TeleportHeadsetTest, AimingAboveTheHorizonFadesTheRayTowardGreen)
{
    struct Case
    {
        const char* name;
        glm::vec3 direction;
        float f;
    };
    const Case cases[] = {
        {"45 degrees up", {1.0f, 0.0f, 1.0f}, 0.642857f},
        {"straight up", {0.0f, 0.0f, 1.0f}, 1.0f},
        {"level: no fade", {1.0f, 0.0f, -0.0001f}, 0.0f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Aim(c.direction);
        Press();
        Frame(0.01f);
        const glm::ivec3 red = TeleportComponent::kOutsideColour;
        const glm::ivec3 expected(int(float(red.r) - float(red.r) * c.f),
                                  int(float(red.g) + (50.0f - float(red.g)) * c.f),
                                  int(float(red.b) - float(red.b) * c.f));
        EXPECT_EQ(Teleport().GetPointer().colour, expected);
        Teleport().Clear();
    }
}

TEST_F(TeleportHeadsetTest, TheDashesStopAtTheFloorAndNumberAtMostFifty)
{
    for (const glm::vec3& direction : {glm::vec3(1.0f, 0.0f, -1.0f), glm::vec3(1.0f, 0.0f, -0.01f)})
    {
        Aim(direction);
        Press();
        Frame(0.01f);
        const TeleportPointer& pointer = Teleport().GetPointer();
        const auto onRay = [&](const GeometryVertex& v) {
            const glm::vec3 p(v.x, v.y, v.z);
            return glm::length(glm::cross(p - pointer.origin, pointer.direction)) < 1e-3f;
        };
        size_t dashes = 0;
        const auto& indices = Renderer().GetLineIndices();
        const auto& vertices = Renderer().GetVertices();
        for (size_t i = 0; i + 1 < indices.size(); i += 2)
        {
            const GeometryVertex& a = vertices[indices[i]];
            const GeometryVertex& b = vertices[indices[i + 1]];
            if (!onRay(a) || !onRay(b))
                continue;
            ++dashes;
            EXPECT_GE(std::min(a.z, b.z), 0.0f);
        }
        EXPECT_GT(dashes, 0u);
        EXPECT_LE(dashes, 51u) << "fifty dashes and a tail";
        Teleport().Clear();
    }
}

TEST_F(TeleportHeadsetTest, AChairNearTheAimSnapsTheCrossAndSeatsTheUser)
{
    const glm::vec3 floor = FloorPoint(glm::vec3(1.0f, 0.0f, -1.0f));
    const glm::mat4 nearChair = glm::translate(glm::mat4(1.0f), floor + glm::vec3(0.0f, 0.35f, 0.0f));
    const glm::mat4 farChair = glm::translate(glm::mat4(1.0f), floor + glm::vec3(0.0f, -0.45f, 0.0f));
    m_room.chairs = {farChair, nearChair};
    ASSERT_NE(ColourVariable("Accent"), glm::ivec3(0)) << "the colour variables are loaded";

    struct Case
    {
        const char* name;
        bool tableMode;
        bool colourBlind;
    };
    const Case cases[] = {
        {"table mode", true, false},
        {"colour-blind", true, true},
        {"no table mode", false, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        m_room.tableMode = c.tableMode;
        m_room.highlighted.clear();
        ConfigManager::SetBoolVariable("useColorBlindMode", c.colourBlind);
        Press();
        Frame(0.01f);
        EXPECT_EQ(Teleport().IsOnChair(), c.tableMode);
        if (c.tableMode)
        {
            ZvTest::ExpectNear(Teleport().GetTarget(), glm::vec3(nearChair[3]));
            ASSERT_EQ(m_room.highlighted.size(), 1u);
            ZvTest::ExpectNear(m_room.highlighted[0], nearChair);
            const glm::ivec3 colour = ColourVariable(c.colourBlind ? "Accent" : "GreenTeleport");
            EXPECT_EQ(CrossColour(), glm::ivec4(colour, 200));
        }
        else
        {
            ZvTest::ExpectNear(Teleport().GetTarget(), floor, 1e-4f);
            EXPECT_EQ(CrossColour(), glm::ivec4(ColourVariable("Accent"), 200));
        }
        Teleport().Clear();
    }
    ConfigManager::SetBoolVariable("useColorBlindMode", false);

    // The jump to the chair: the eyes end 1.2 above the seat, with a strong pulse.
    m_room.tableMode = true;
    m_right->vibrations.clear();
    Hold(3);
    Frame(0.05f);
    Frame(0.06f);
    Settle();
    ZvTest::ExpectNear(World().GetHeadPosition(), glm::vec3(nearChair[3]) + glm::vec3(0.0f, 0.0f, 1.2f), 1e-4f);
    ASSERT_EQ(m_room.selected.size(), 1u);
    ZvTest::ExpectNear(m_room.selected[0], nearChair);
    ASSERT_FALSE(m_right->vibrations.empty());
    EXPECT_EQ(m_right->vibrations.back().strength, 1.0f);
    EXPECT_TRUE(m_room.moved.empty()) << "projects move only in mirror mode";
}

TEST_F(TeleportHeadsetTest, TheHandFeelsEvery0Point3OfAimMovement)
{
    Press();
    const auto pulses = [&] {
        int count = 0;
        for (const auto& v : m_right->vibrations)
            count += v.strength == 0.5f ? 1 : 0;
        return count;
    };
    Frame(0.01f);
    EXPECT_EQ(pulses(), 1) << "the first aim";
    // A ray from the controller through (x, 0, 0) meets the floor there: the aim moves
    // by 0.2, 0.4, 0.5 and 0.8 from the first.
    const glm::vec3 first = Teleport().GetTarget();
    for (const float step : {0.2f, 0.4f, 0.5f, 0.8f})
    {
        Aim(glm::vec3(first.x + step, 0.0f, -1.5f));
        Frame(0.01f);
    }
    // Pulses at 0.4 (0.4 from the first) and at 0.8 (0.4 from 0.4), not at 0.2 or 0.5.
    EXPECT_EQ(pulses(), 3);
}

TEST_F(TeleportHeadsetTest, DemoModeAndMirrorModeBlockThePressAndDropTheAim)
{
    for (const bool demo : {true, false})
    {
        SCOPED_TRACE(demo ? "demo mode" : "mirror mode");
        ConfigManager::SetBoolVariable("demoMode", demo);
        m_session.mirror = !demo;
        Hold(3);
        EXPECT_FALSE(Teleport().IsPressed());
        EXPECT_FALSE(Teleport().IsArmed());

        // Switched on while aiming: the release drops the aim.
        ConfigManager::SetBoolVariable("demoMode", false);
        m_session.mirror = false;
        Press();
        Frame(0.05f);
        Frame(0.1f);
        ConfigManager::SetBoolVariable("demoMode", demo);
        m_session.mirror = !demo;
        Release();
        EXPECT_FALSE(Teleport().IsArmed());
        EXPECT_FALSE(Teleport().IsPressed());
        EXPECT_FALSE(Teleport().IsOnChair());
        Frame(0.2f);
        EXPECT_FALSE(World().IsMoving());
    }
    ConfigManager::SetBoolVariable("demoMode", false);
    m_session.mirror = false;
}

TEST_F(TeleportHeadsetTest, TheHoldTimeSaturatesInsteadOfWrapping)
{
    TeleportComponent& teleport = Teleport();
    for (int i = 0; i < 3; ++i)
        teleport.Update(1.0e6f);
    EXPECT_EQ(teleport.GetHoldTime(), std::numeric_limits<int32_t>::max());
    teleport.Update(std::numeric_limits<float>::quiet_NaN());
    EXPECT_EQ(teleport.GetHoldTime(), std::numeric_limits<int32_t>::max());
}

TEST_F(TeleportHeadsetTest, AHeadNotFiniteHoldsTheJumpUntilItIsTrackedAgain)
{
    const glm::vec3 target = FloorPoint(glm::vec3(1.0f, 0.0f, -1.0f));
    Hold(3);
    World().SetHeadPosition(glm::vec3(std::numeric_limits<float>::infinity(), 0.0f, 1.7f));
    Frame(0.15f);
    EXPECT_FALSE(World().IsMoving());
    ZvTest::ExpectNear(World().GetPosition(), glm::vec3(0.0f));
    EXPECT_TRUE(Teleport().IsArmed());
    World().SetHeadPosition(glm::vec3(0.0f, 0.0f, 1.7f));
    Frame(0.01f);
    Settle();
    EXPECT_NEAR(World().GetHeadPosition().x, target.x, 1e-4f);
}

TEST_F(TeleportHeadsetTest, WithoutARoomEveryFloorPointIsValidButAMissStillJumpsNowhere)
{
    const float inf = std::numeric_limits<float>::infinity();
    m_room.min = glm::vec3(-inf);
    m_room.max = glm::vec3(inf);

    Aim(glm::vec3(4.0f, 0.0f, -1.0f));
    Press();
    Frame(0.01f);
    EXPECT_TRUE(Teleport().IsValid()) << "far out, but on the floor";
    // Besides the cross, only the dashes: no outline or grid of an area without bounds.
    const TeleportPointer& pointer = Teleport().GetPointer();
    for (const uint32_t index : Renderer().GetLineIndices())
    {
        const GeometryVertex& v = Renderer().GetVertices()[index];
        if (IsGizmo(v))
            continue;
        EXPECT_LT(glm::length(glm::cross(glm::vec3(v.x, v.y, v.z) - pointer.origin, pointer.direction)), 1e-3f);
    }
    EXPECT_EQ(CylindersBesideGizmos().size(), 4u);
    Teleport().Clear();

    Aim(glm::vec3(1.0f, 0.0f, 0.0f));
    Hold(3);
    EXPECT_FALSE(Teleport().IsValid());
    EXPECT_EQ(Teleport().GetPointer().colour, TeleportComponent::kOutsideColour);
    for (int i = 0; i < 5; ++i)
        Frame(0.05f);
    EXPECT_FALSE(World().IsMoving());
    ZvTest::ExpectNear(World().GetPosition(), glm::vec3(0.0f));
}
