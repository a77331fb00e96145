#pragma once

#include "configsettings/ConfigManager.h"
#include "core/Core.h"
#include "geometryrenderer/GeometryRenderer.h"
#include "support/LogCapture.h"
#include "support/ScriptedVRDevice.h"
#include "support/gl/FullCoreGLTest.h"
#include "toolchain/Toolchain.h"
#include "toolchain/ToolchainFixture.h"
#include "toolchain/components/locomotion/ITeleportRoom.h"
#include "toolchain/components/locomotion/MovementComponent.h"
#include "toolchain/components/locomotion/TeleportPointer.h"
#include "tqframework/camera/VRWorldTransform.h"
#include "vrselector/VRSelector.h"
#include "ScriptedHeadsetFactory.h"

#include <glm/geometric.hpp>
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <tuple>
#include <vector>

namespace ZvTest
{
// A room with a walking area of 4 x 4 around the origin and, in table mode, the chairs
// the test sets; it records what the teleport asks of it.
class FakeTeleportRoom : public ITeleportRoom
{
public:
    bool GetTableMode() const override { return tableMode; }
    std::vector<glm::mat4> GetChairTransforms() const override { return chairs; }
    void SetHighlightedChair(const glm::mat4& chair) override { highlighted.push_back(chair); }
    void SetSelectedChairTransform(const glm::mat4& chair) override { selected.push_back(chair); }
    void MoveTransformToFrontOfChair(ITransformation* transformation) override { moved.push_back(transformation); }
    glm::vec3 GetMinWalkingArea() const override { return min; }
    glm::vec3 GetMaxWalkingArea() const override { return max; }

    bool tableMode = false;
    std::vector<glm::mat4> chairs;
    glm::vec3 min{-2.0f, -2.0f, 0.0f};
    glm::vec3 max{2.0f, 2.0f, 2.5f};
    std::vector<glm::mat4> highlighted;
    std::vector<glm::mat4> selected;
    std::vector<ITransformation*> moved;
};

// A rotation whose controller points along the direction (its negated z axis), without
// translation, as the devices report it.
inline glm::mat4 Pointing(const glm::vec3& direction)
{
    const glm::vec3 back = -glm::normalize(direction);
    const glm::vec3 helper = std::abs(back.z) < 0.99f ? glm::vec3(0, 0, 1) : glm::vec3(0, 1, 0);
    const glm::vec3 right = glm::normalize(glm::cross(helper, back));
    const glm::vec3 up = glm::cross(back, right);
    return glm::mat4(glm::vec4(right, 0), glm::vec4(up, 0), glm::vec4(back, 0), glm::vec4(0, 0, 0, 1));
}

// Core's toolchain over the shipped tool list, a scripted headset with a controller in
// each hand, the test's session and room, and every locomotion setting on.
class LocomotionHeadsetTest : public FullCoreGLTest
{
public:
    void SetUp() override
    {
        FullCoreGLTest::SetUp();
        LogCapture quiet;
        m_core = std::make_unique<Core>(glm::ivec2(96, 96));
        for (const char* name : {"primarySwipeToRotate", "secondarySwipeToRotate", "primaryTeleport",
                                 "secondaryTeleport", "primaryFreeFly", "secondaryFreeFly", "grabMove"})
            ConfigManager::SetBoolVariable(name, true);
        ConfigManager::SetBoolVariable("demoMode", false);
        ConfigManager::SetBoolVariable("useColorBlindMode", false);
        MovementComponent::ResetGrab();
        TeleportPointer::ResetDashPhase();
        GeometryRenderer::ResetDashPhase();
    }

    void TearDown() override
    {
        for (const char* name : {"primaryTeleport", "secondaryTeleport", "primaryFreeFly", "secondaryFreeFly"})
            ConfigManager::SetBoolVariable(name, false);
        MovementComponent::ResetGrab();
        m_toolchain.reset();
        m_core.reset();
        FullCoreGLTest::TearDown();
    }

    // A fresh toolchain with the headset of that family; the controllers start at rest.
    void UseHeadset(int family, int state = VRSelector::OpenVR)
    {
        LogCapture quiet;
        m_toolchain = std::make_shared<Toolchain>(m_core.get());
        ToolchainServices services;
        services.session = &m_session;
        services.room = &m_room;
        m_toolchain->SetServices(services);
        m_toolchain->Init();
        m_device = std::make_shared<ScriptedVRDevice>(family);
        VRSelector* selector = m_core->GetVRSelector();
        selector->SetHeadsetFactory(std::make_shared<ScriptedHeadsetFactory>(m_device));
        // Through the desktop, so that every call takes up the new device.
        selector->TrySetState(VRSelector::Desktop);
        ASSERT_TRUE(selector->TrySetState(state));
        std::tie(m_left, m_right) = m_device->AddHandControllers();
        for (const auto& controller : {m_left, m_right})
        {
            controller->SetAxis(0, glm::vec2(0.0f));
            controller->SetButton(TQ::VR::IController::Trigger, 0);
        }
        m_device->PollEvents(m_toolchain.get());
        ASSERT_EQ(m_toolchain->GetSecondaryController(), m_right);
        // Entering the headset may start the world on a move of its own.
        m_core->GetVRWorldTransform()->StopTransitions();
    }

    TQ::VRWorldTransform& World() const { return *m_core->GetVRWorldTransform(); }
    GeometryRenderer& Renderer() const { return *m_core->GetGeometryRenderer(); }
    // The active tool of hand 1 (the right controller) or hand 0.
    std::shared_ptr<Tool> ToolOf(bool hand1) const { return m_toolchain->GetActiveTool(hand1 ? m_right : m_left); }

    // One frame: the hands' tools, then the world's transitions.
    void Frame(float seconds)
    {
        Renderer().Clear(false);
        m_toolchain->Update(seconds);
        World().UpdateTransition(seconds);
    }
    // Lets a transition that was started finish.
    void Settle() { World().UpdateTransition(0.2f); }

    void Send(ScriptedVRDevice::EventKind kind, const std::shared_ptr<ScriptedController>& controller,
              TQ::VR::IController::Button button)
    {
        m_device->Queue(kind, controller, controller == m_right ? m_left : m_right, button);
        m_device->PollEvents(m_toolchain.get());
    }

    std::unique_ptr<Core> m_core;
    std::shared_ptr<Toolchain> m_toolchain;
    std::shared_ptr<ScriptedVRDevice> m_device;
    FakeSession m_session;
    FakeTeleportRoom m_room;
    std::shared_ptr<ScriptedController> m_left;
    std::shared_ptr<ScriptedController> m_right;
};
} // namespace ZvTest
