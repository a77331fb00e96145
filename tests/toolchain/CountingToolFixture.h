#pragma once

#include "toolchain/components/countingtool/CountingToolFeedback.h"
#include "toolchain/components/countingtool/CountingToolLogic.h"
#include "toolchain/components/countingtool/CountingToolMenuHandler.h"
#include "toolchain/components/countingtool/CountingToolScene.h"

#include "configsettings/ConfigManager.h"
#include "core/Core.h"
#include "foundation/countingpointmanager/CountProofreader.h"
#include "foundation/countingpointmanager/CountingHost.h"
#include "foundation/countingpointmanager/CountingPointManager.h"
#include "inworld/ConfirmationPrompt.h"
#include "inworld/DisplayViews.h"
#include "projects/ITransformation.h"
#include "projects/UserCoordinateFrameTransformation.h"
#include "projects/voxelproject/VoxelProject.h"
#include "support/ScriptedVRDevice.h"
#include "toolchain/Tool.h"
#include "toolchain/Toolchain.h"
#include "toolchain/ToolchainFixture.h"
#include "toolchain/components/radialmenu/RadialMenuComponent.h"
#include "tqframework/events/BasicEvents.h"
#include "tqframework/tqfilesystem/FileSystem.h"
#include "tqframework/tqgui/GUIElement.h"
#include "tqframework/tqgui/GUILabel.h"
#include "tqframework/tqgui/GUILoader.h"

#include <pugixml.hpp>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace ZvTest
{
using TQ::BasicEvents::GUIAction;
using TQ::VR::IController;

inline constexpr int kPressed = 2;
inline constexpr int kTouched = 1;

// The renderer's overlap mask, recording when it is rebuilt.
struct RecordingMask : IOverlapMask
{
    glm::ivec3 GetBlockSize() const override { return glm::ivec3(8); }
    void ResetOverlapMask(bool) override { ++resets; }
    uint32_t GetOverlapMaskGrid() const override { return 0; }
    uint16_t GetMaskID() const override { return 1; }
    void SetMaskModified(bool) override {}
    int resets = 0;
};

// A voxel project that is never initialised, so no graphics context is needed.
class CountingProject : public VoxelProject
{
public:
    CountingProject() : VoxelProject(nullptr, false)
    {
        SetTransformation(std::make_unique<UserCoordinateFrameTransformation>());
    }
    IOverlapMask* GetOverlapMask() override { return &mask; }
    RecordingMask mask;
};

// Records the prompts laid out and keeps the answers of the last, as the menus do.
struct RecordingPresenter : IPromptPresenter
{
    void ShowPrompt(const std::string& text, const std::string& title, const std::string&, const std::string&,
                    const std::string&, const std::function<void()>& first, const std::function<void()>& second,
                    const std::function<void()>&, const std::shared_ptr<TQ::Texture>&) override
    {
        shown.push_back(title + "|" + text);
        answers[0] = first;
        answers[1] = second;
    }
    std::vector<std::string> shown;
    std::function<void()> answers[2];
};

struct QuietViews : IDisplayViews
{
    void SetViewVisible(int, bool) override {}
};

// Records what the tool tells the user; the prompt is a real one on recording views.
class FakeFeedback : public ICountingToolFeedback
{
public:
    struct Question
    {
        std::string title;
        std::function<void()> answers[3];
    };

    void ShowMessage(const std::string& text, int durationMs) override
    {
        messages.push_back(text + " " + std::to_string(durationMs));
    }
    void ShowFrameMessage(const std::string& text) override { frameMessages.push_back(text); }
    ConfirmationPrompt* GetPrompt() override { return &prompt; }
    bool AskQuestion(const std::string&, const std::string& title, const std::string&, const std::string&,
                     const std::string&, const std::function<void()>& first, const std::function<void()>& second,
                     const std::function<void()>& third) override
    {
        questions.push_back({title, {first, second, third}});
        return true;
    }
    bool AreMenusOpen() const override { return menusOpen; }
    void ShootConfetti() override { ++confetti; }

    RecordingPresenter presenter;
    QuietViews views;
    ConfirmationPrompt prompt{presenter, views};
    std::vector<std::string> messages;
    std::vector<std::string> frameMessages;
    std::vector<Question> questions;
    bool menusOpen = false;
    int confetti = 0;
};

struct Hand
{
    std::shared_ptr<Tool> tool;
    CountingToolLogic* logic = nullptr;
    CountingToolScene* scene = nullptr;
    CountingToolMenuHandler* menu = nullptr;
    RadialMenuComponent* radial = nullptr;
    FakeFeedback* feedback = nullptr;
    std::shared_ptr<ScriptedController> controller;
};

// One or two hands holding the counting tool's logic, scene, radial menu and menu
// page over a project that opens no file; what the tool tells the user goes to a fake.
template <class Base>
class CountingToolFixture : public Base
{
protected:
    void SetUp() override
    {
        Base::SetUp();
        ConfigManager::SetFloatVariable("autoCountKernel", 5.0f);
        ConfigManager::SetFloatVariable("radiusMultiplier", 1.0f);
        ConfigManager::SetIntVariable("autoCountChn", 0);
        ConfigManager::SetBoolVariable("autoCountUseLowRes", false);
        ConfigManager::SetBoolVariable("showLastCountResult", true);
        ConfigManager::SetBoolVariable("showProofRegionOvelap", false);
        ConfigManager::SetBoolVariable("showAllProofPoints", false);
        TQ::FileSystem::AddResourcesSearchPath(ZV_ASSETS_DIR);
        GUILoader::GetInstance().SetSearchPath("Menus/");
        m_core = std::make_unique<Core>(glm::ivec2(96, 96), false);
        m_toolchain = std::make_shared<Toolchain>(m_core.get());
        ToolchainServices services;
        services.playback = &m_playback;
        m_toolchain->SetServices(services);
        m_project = new CountingProject();
        m_core->SetProject(m_project);
        m_hands[1] = MakeHand(true);
    }
    void TearDown() override
    {
        m_hands[0] = {};
        m_hands[1] = {};
        m_toolchain.reset();
        m_core.reset();
        GUILoader::GetInstance().SetSearchPath("");
        Base::TearDown();
    }

    Hand MakeHand(bool hand1)
    {
        Hand hand;
        hand.tool = std::make_shared<Tool>(m_core.get(), "CountingTool");
        hand.tool->SetHandFlag(hand1);
        hand.tool->SetToolchain(m_toolchain);
        hand.controller = std::make_shared<ScriptedController>("hand", hand1 ? 1 : 0);
        hand.controller->SetIsRightHand(hand1);
        hand.controller->SetPose(glm::vec3(0.0f, 0.0f, 0.2f), glm::mat4(1.0f));
        hand.tool->SetController(hand.controller);
        hand.scene = hand.tool->AddComponent<CountingToolScene>();
        hand.logic = hand.tool->AddComponent<CountingToolLogic>();
        hand.radial = hand.tool->AddComponent<RadialMenuComponent>();
        hand.menu = hand.tool->AddComponent<CountingToolMenuHandler>();
        auto feedback = std::make_unique<FakeFeedback>();
        hand.feedback = feedback.get();
        hand.logic->SetFeedback(std::move(feedback));
        pugi::xml_document document;
        document.load_string("<component/>");
        hand.scene->Init(document.first_child());
        hand.logic->Init(document.first_child());
        return hand;
    }

    Hand& Right() { return m_hands[1]; }
    CountingPointManager& Store() { return *m_project->GetCountingPointManager(); }
    CountProofreader& Proofreader() { return *m_project->GetCountProofreader(); }

    // The tip of the right hand, and a point a room distance to its side, in the
    // project's coordinates.
    glm::vec3 Tip() { return Right().logic->GetControllerTipInProject(Right().controller); }
    glm::vec3 BesideTip(float roomDistance)
    {
        const glm::vec3 room = Right().logic->GetControllerTip(Right().controller) + glm::vec3(roomDistance, 0, 0);
        return m_project->GetTransformation()->TransformPointToLocal(room);
    }

    bool Trigger() { return Right().logic->ButtonPressed(Right().controller, nullptr, IController::Trigger); }

    std::vector<int> Colors()
    {
        std::vector<int> colors;
        for (const CountingPointManager::ColorPoint& point : Store().GetCountPointList())
            colors.push_back(point.color);
        return colors;
    }

    GUIAction Action(const std::string& name, const std::string& argument = "", float value = 0.0f,
                     bool checked = false)
    {
        GUIAction action;
        action.action = name;
        action.argument = argument;
        action.value1 = value;
        action.checked = checked;
        return action;
    }

    std::string LabelText(Hand& hand, const char* name)
    {
        auto* label = dynamic_cast<GUILabel*>(hand.menu->GetMenuRoot()->FindChild(name));
        return label ? label->GetText() : "<none>";
    }

    std::unique_ptr<Core> m_core;
    std::shared_ptr<Toolchain> m_toolchain;
    FakePlayback m_playback;
    CountingProject* m_project = nullptr;
    Hand m_hands[2];
};
} // namespace ZvTest
