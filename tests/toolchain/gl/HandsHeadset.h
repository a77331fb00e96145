#pragma once

#include "configsettings/ConfigManager.h"
#include "core/Core.h"
#include "geometryrenderer/GeometryRenderer.h"
#include "support/LogCapture.h"
#include "support/ScriptedVRDevice.h"
#include "support/gl/FullCoreGLTest.h"
#include "taskmanager/taskmanager.h"
#include "toolchain/Toolchain.h"
#include "toolchain/ToolchainFixture.h"
#include "toolchain/components/DefaultToolMenuAction.h"
#include "toolchain/components/DefaultToolObjectMover.h"
#include "toolchain/components/locomotion/MovementComponent.h"
#include "tqframework/Texture.h"
#include "tqframework/camera/VRWorldTransform.h"
#include "tqframework/tqtextengine/ILabelTextureFactory.h"
#include "tutorial/Tutorial.h"
#include "virtualdisplay/VirtualDisplay.h"
#include "vrselector/VRSelector.h"
#include "ScriptedHeadsetFactory.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <tuple>
#include <vector>

namespace ZvTest
{
// A tablet whose answer the test scripts; it records the clicks and moves it receives.
class FakeTablet : public IToolchainTablet
{
public:
    bool GetIsEnabled() const override { return enabled; }
    DisplayIntersection GetIntersection(const TQ::VR::IControllerPtr&) override { return hit; }
    void CursorDown(const DisplayIntersection& h) override { calls.push_back({"down", h.distance}); }
    void CursorUp(const DisplayIntersection& h) override { calls.push_back({"up", h.distance}); }
    void CursorMove(const DisplayIntersection& h) override { calls.push_back({"move", h.distance}); }

    struct Call
    {
        std::string kind;
        float distance;
    };
    bool enabled = true;
    DisplayIntersection hit;
    std::vector<Call> calls;
};

class FakePodium : public IToolchainPodium
{
public:
    void SetPrimaryControllerPosition(const glm::vec3& p) override { primary.push_back(p); }
    void SetPrimaryControllerTransform(const glm::mat4& m) override { primaryTransform.push_back(m); }
    void SetSecondaryControllerPosition(const glm::vec3& p) override { secondary.push_back(p); }
    void SetSecondaryControllerTransform(const glm::mat4& m) override { secondaryTransform.push_back(m); }
    std::vector<glm::vec3> primary, secondary;
    std::vector<glm::mat4> primaryTransform, secondaryTransform;
};

class FakeImageArc : public IToolchainImageArc
{
public:
    void SetPrimaryControllerPosition(const glm::vec3& p) override { primary.push_back(p); }
    void SetSecondaryControllerPosition(const glm::vec3& p) override { secondary.push_back(p); }
    void SetPressHand(int hand) override { pressHands.push_back(hand); }
    void SetPressPosition(const glm::vec3& p) override { pressPositions.push_back(p); }
    std::vector<glm::vec3> primary, secondary, pressPositions;
    std::vector<int> pressHands;
};

class FakeFlipMenu : public IToolchainFlipMenu
{
public:
    void SetEnabled(bool e) override { enabled.push_back(e); }
    std::vector<bool> enabled;
};

// Renders nothing: answers one texture for every text and records what was asked.
class FakeLabelTextures : public ILabelTextureFactory
{
public:
    std::shared_ptr<TQ::Texture> GetLabelTexture(const std::string& text, const glm::vec4& textColour,
                                                 const glm::vec4& background, int32_t fontStyle, glm::ivec2& size,
                                                 bool flag) override
    {
        requests.push_back({text, textColour, background, fontStyle, size, flag});
        if (!texture)
            texture = TQ::Texture::Create();
        return texture;
    }
    struct Request
    {
        std::string text;
        glm::vec4 textColour;
        glm::vec4 background;
        int32_t fontStyle;
        glm::ivec2 size;
        bool flag;
    };
    std::vector<Request> requests;
    std::shared_ptr<TQ::Texture> texture;
};

// Core's toolchain over the shipped tool list with the move tool in both hands, a
// scripted headset with a controller in each hand, and fakes for the in-world
// neighbours the hands reach.
class HandsHeadsetTest : public FullCoreGLTest
{
public:
    void SetUp() override
    {
        FullCoreGLTest::SetUp();
        LogCapture quiet;
        m_core = std::make_unique<Core>(glm::ivec2(96, 96));
        ConfigManager::SetBoolVariable("grabMove", false);
        ConfigManager::SetBoolVariable("isPrimaryWristHand", true);
        MovementComponent::ResetGrab();
    }

    void TearDown() override
    {
        m_toolchain.reset();
        m_core.reset();
        FullCoreGLTest::TearDown();
    }

    void UseHeadset(int family = TQ::VR::Oculus)
    {
        LogCapture quiet;
        m_toolchain = std::make_shared<Toolchain>(m_core.get());
        ToolchainServices services;
        services.session = &m_session;
        services.playback = &m_playback;
        services.tablet = &m_tablet;
        services.podium = &m_podium;
        services.imageArc = &m_imageArc;
        services.flipMenu = &m_flipMenu;
        services.labelTextures = &m_labels;
        m_toolchain->SetServices(services);
        m_toolchain->Init();
        m_device = std::make_shared<ScriptedVRDevice>(family);
        VRSelector* selector = m_core->GetVRSelector();
        selector->SetHeadsetFactory(std::make_shared<ScriptedHeadsetFactory>(m_device));
        selector->TrySetState(VRSelector::Desktop);
        ASSERT_TRUE(selector->TrySetState(VRSelector::OpenVR));
        std::tie(m_left, m_right) = m_device->AddHandControllers();
        for (const auto& controller : {m_left, m_right})
        {
            controller->SetAxis(0, glm::vec2(0.0f));
            controller->SetButton(TQ::VR::IController::Trigger, 0);
            controller->SetButton(TQ::VR::IController::Pad, 0);
        }
        m_device->PollEvents(m_toolchain.get());
        ASSERT_EQ(m_toolchain->GetSecondaryController(), m_right);
        World().StopTransitions();
        ASSERT_NE(m_toolchain->SetPrimaryTool("transformTool"), nullptr);
        ASSERT_NE(m_toolchain->SetSecondaryTool("transformTool"), nullptr);
        // As the application's neighbours do: hand 1 is the display's first controller.
        Display().SetControllers(m_right, m_left);
    }

    // Core's tutorial with the shipped script, as the application starts it.
    Tutorial& LoadedTutorial() const
    {
        Tutorial& tutorial = *m_core->GetTutorial();
        if (tutorial.GetSteps().empty())
            tutorial.Init(m_core.get());
        return tutorial;
    }

    TQ::VRWorldTransform& World() const { return *m_core->GetVRWorldTransform(); }
    GeometryRenderer& Renderer() const { return *m_core->GetGeometryRenderer(); }
    VirtualDisplay& Display() const { return *m_core->GetVirtualDisplay(); }
    std::shared_ptr<Tool> ToolOf(bool hand1) const { return m_toolchain->GetActiveTool(hand1 ? m_right : m_left); }
    DefaultToolMenuAction& MenuActionOf(bool hand1) const
    {
        return *ToolOf(hand1)->GetComponent<DefaultToolMenuAction>();
    }
    DefaultToolObjectMover& MoverOf(bool hand1) const { return *ToolOf(hand1)->GetObjectMover(); }

    // One frame of the hands' tools.
    void Frame(float seconds = 0.01f)
    {
        Renderer().Clear(false);
        m_toolchain->Update(seconds);
    }

    void Send(ScriptedVRDevice::EventKind kind, const std::shared_ptr<ScriptedController>& controller,
              TQ::VR::IController::Button button)
    {
        m_device->Queue(kind, controller, controller == m_right ? m_left : m_right, button);
        m_device->PollEvents(m_toolchain.get());
    }
    // A full trigger press or its release, with the button state the device reports.
    void PressTrigger(const std::shared_ptr<ScriptedController>& controller)
    {
        controller->SetButton(TQ::VR::IController::Trigger, TQ::VR::IController::kTouched | TQ::VR::IController::kPressed);
        Send(ScriptedVRDevice::Pressed, controller, TQ::VR::IController::Trigger);
    }
    void ReleaseTrigger(const std::shared_ptr<ScriptedController>& controller)
    {
        controller->SetButton(TQ::VR::IController::Trigger, 0);
        Send(ScriptedVRDevice::Released, controller, TQ::VR::IController::Trigger);
    }

    std::unique_ptr<Core> m_core;
    std::shared_ptr<Toolchain> m_toolchain;
    std::shared_ptr<ScriptedVRDevice> m_device;
    FakeSession m_session;
    FakePlayback m_playback;
    FakeTablet m_tablet;
    FakePodium m_podium;
    FakeImageArc m_imageArc;
    FakeFlipMenu m_flipMenu;
    FakeLabelTextures m_labels;
    std::shared_ptr<ScriptedController> m_left;
    std::shared_ptr<ScriptedController> m_right;
};
} // namespace ZvTest
