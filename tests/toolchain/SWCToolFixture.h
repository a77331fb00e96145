#pragma once

#include "toolchain/components/swctool/SWCToolLogic.h"

#include "foundation/swcmanager/SkeletonStoreFixture.h"
#include "projects/UserCoordinateFrameTransformation.h"
#include "support/ScriptedVRDevice.h"
#include "toolchain/RadialMenuTexts.h"
#include "toolchain/Tool.h"
#include "toolchain/components/DefaultToolScene.h"
#include "toolchain/components/radialmenu/RadialMenuComponent.h"
#include "toolchain/components/swctool/ISWCToolHost.h"
#include "toolchain/components/swctool/SWCRadiusDial.h"

#include <gtest/gtest.h>
#include <pugixml.hpp>

#include <memory>
#include <string>
#include <vector>

namespace ZvTest
{
using TQ::VR::IController;
using SWCAccess = SWCManagerTestAccess;

// The skeleton tool's surroundings as a test sets them: a real store, an untouched
// transformation (project and room coincide), and every Sholl run, cut plane and
// label recorded.
struct RecordingSWCHost : ISWCToolHost
{
    SWCManager* GetSkeletons() override { return skeletons; }
    ITransformation* GetTransformation() override { return skeletons ? &transformation : nullptr; }
    std::shared_ptr<SWCManager> ShareSkeletons() override
    {
        if (owned)
            return owned;
        // The fixture owns its store: shared without ownership.
        return skeletons ? std::shared_ptr<SWCManager>(std::shared_ptr<void>(), skeletons) : nullptr;
    }
    std::vector<glm::vec3> GetCountingPoints() const override { return countingPoints; }
    SWCManager* GetAttachedSkeletons() override { return attached; }
    void ShowMessage(const std::string& text, int milliseconds, float) override
    {
        messages.push_back(text + " " + std::to_string(milliseconds));
    }
    void ShowProgress(float fraction) override { progress.push_back(fraction); }
    void HideProgress() override { ++hides; }
    std::string GetUnit() const override { return unit; }
    void ComputeSholl(SWCManager&, const std::string& u) override { shollUnits.push_back(u); }
    void SetCutPlane(const glm::vec4& plane) override { planes.push_back(plane); }
    bool RenderPatch(const glm::mat4& view, const std::array<glm::vec3, 3>&, int channel,
                     std::vector<uint8_t>& pixels) override
    {
        views.push_back(view);
        channels.push_back(channel);
        if (patch.empty())
            return false;
        pixels = patch;
        return true;
    }
    GeometryRenderer* GetRenderer() override { return nullptr; }
    IGeometrySharer* GetSharer() override { return nullptr; }
    bool IsCapturing() const override { return false; }
    void DrawProjectLabel(const std::string& text, const glm::vec3&) override { labels.push_back(text); }

    SWCManager* skeletons = nullptr;
    // A store the host owns, as a project does.
    std::shared_ptr<SWCManager> owned;
    SWCManager* attached = nullptr;
    std::vector<glm::vec3> countingPoints;
    std::vector<std::string> messages;
    std::vector<float> progress;
    // The rendered patch; empty when none renders.
    std::vector<uint8_t> patch;
    std::vector<glm::mat4> views;
    std::vector<int> channels;
    int hides = 0;
    UserCoordinateFrameTransformation transformation;
    std::string unit = "um";
    std::vector<std::string> shollUnits;
    std::vector<glm::vec4> planes;
    std::vector<std::string> labels;
};

// A scene with the radius dial of the tracing tool.
class DialScene : public DefaultToolScene, public ISWCRadiusDial
{
public:
    using DefaultToolScene::DefaultToolScene;
    int GetRadiusValue() const override { return value; }
    void SetRadiusValue(int v) override
    {
        value = v;
        turns.push_back(v);
    }
    int value = 5;
    std::vector<int> turns;
};

class SWCToolTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ConfigManager::SetStringVariable("swcTypes", "3:basal dendrite;1:soma");
        ConfigManager::SetBoolVariable("lockRadiusL", false);
        ConfigManager::SetBoolVariable("swcCutL", false);
        ConfigManager::SetIntVariable("assistedTracingCh.L", 0);
        ConfigManager::SetIntVariable("shollRadiusInterval", 1);
        m_skeletons.Load();
        m_host->skeletons = &m_skeletons.store;
        m_tool = std::make_shared<Tool>(nullptr, "SWCTool");
        m_radial = m_tool->AddComponent<RadialMenuComponent>();
        m_logic = m_tool->AddComponent<SWCToolLogic>();
        m_logic->SetHost(m_host);
        m_controller->SetIsRightHand(false);
        m_tool->SetController(m_controller);
        TipAt(glm::vec3(0.5f, 0.5f, 0.5f));
        pugi::xml_document document;
        document.load_string("<component/>");
        m_logic->Init(document.first_child());
    }
    void TearDown() override
    {
        ConfigManager::SetStringVariable("swcTypes", "0:undefined;1:soma;2:axon;3:basal dendrite;4:apical dendrite;5:custom");
        ConfigManager::SetIntVariable("shollRadiusInterval", 10);
    }

    // Places the controller (unrotated) so that its tip is at the point.
    void TipAt(const glm::vec3& tip) { m_controller->SetPose(tip + glm::vec3(0.0f, 0.0f, 0.07f), glm::mat4(1.0f)); }
    void Frame(float seconds = 0.1f) { m_logic->Update(seconds); }
    void PressTrigger()
    {
        m_controller->SetButton(IController::Trigger, IController::kPressed);
        m_logic->ButtonPressed(m_controller, nullptr, IController::Trigger);
    }
    void ReleaseTrigger()
    {
        m_controller->SetButton(IController::Trigger, 0);
        m_logic->ButtonReleased(m_controller, nullptr, IController::Trigger);
    }
    // A click with a frame before it, so that the hover is current.
    void ClickAt(const glm::vec3& tip)
    {
        TipAt(tip);
        Frame();
        PressTrigger();
        ReleaseTrigger();
        Frame();
    }
    void SetGrip(bool down)
    {
        m_controller->SetButton(IController::Grip, down ? IController::kPressed : 0);
        Frame();
    }
    const SWCP::Graph& Graph() const { return SWCAccess::Graph(m_skeletons.store); }
    std::vector<std::pair<int64_t, int64_t>> Edges() const
    {
        std::vector<std::pair<int64_t, int64_t>> edges;
        for (const SWCP::Edge& edge : Graph().edges)
            edges.emplace_back(edge.idParent, edge.idChild);
        return edges;
    }

    ZvTest::SkeletonStoreFixture m_skeletons;
    std::shared_ptr<RecordingSWCHost> m_host = std::make_shared<RecordingSWCHost>();
    std::shared_ptr<Tool> m_tool;
    RadialMenuComponent* m_radial = nullptr;
    SWCToolLogic* m_logic = nullptr;
    std::shared_ptr<ScriptedController> m_controller = std::make_shared<ScriptedController>("hand", 0);
};
} // namespace ZvTest
