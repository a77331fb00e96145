#include "toolchain/components/DefaultToolScene.h"

#include "ModelFileWriter.h"
#include "configsettings/ConfigManager.h"
#include "core/Core.h"
#include "support/LogCapture.h"
#include "support/ScriptedVRDevice.h"
#include "support/TempDir.h"
#include "support/gl/FullCoreGLTest.h"
#include "toolchain/Tool.h"
#include "toolchain/toolfactory/ToolFactory.h"
#include "tqframework/camera/Camera.h"
#include "tqframework/camera/VRWorldTransform.h"
#include "tqframework/tqfilesystem/FileSystem.h"
#include "tqframework/tqgui/GUILoader.h"
#include "tqframework/tqscene/SceneNode.h"
#include "tqframework/tqshader/Shader.h"
#include "vrselector/HeadsetDeviceFactory.h"
#include "vrselector/VRSelector.h"
#include "ScriptedHeadsetFactory.h"

#include <epoxy/gl.h>
#include <glm/gtc/matrix_transform.hpp>
#include <gtest/gtest.h>
#include <pugixml.hpp>

#include <memory>
#include <string>
#include <utility>
#include <vector>

using ZvTest::ScriptedController;
using ZvTest::ScriptedVRDevice;

namespace
{
const char* const kFixtures = "controllerfixtures/";

struct FixtureNode
{
    std::string name;
    glm::vec3 halfSize;
    glm::vec3 position;
    glm::vec4 color;
};

// A model whose top node carries the given name, made of one box per node.
ModelFile::Model FixtureModel(const std::string& topName, const std::vector<FixtureNode>& nodes)
{
    ModelFile::Model model;
    ModelFile::Node top;
    top.name = topName;
    for (const FixtureNode& node : nodes)
    {
        model.effects[node.name + "-effect"] = ModelFile::ColorEffect(node.color);
        model.materialEffects[node.name + "-material"] = node.name + "-effect";
        model.geometries.push_back({node.name + "-mesh", {{ModelFile::MakeBox(node.halfSize), "surface"}}});
        ModelFile::Node child;
        child.name = node.name;
        child.geometry = node.name + "-mesh";
        child.materials["surface"] = node.name + "-material";
        child.translate = node.position;
        top.children.push_back(child);
    }
    model.scene = ModelFile::SceneDocument({top});
    return model;
}

const glm::vec4 kBlue(0.1f, 0.2f, 0.9f, 1.0f);
const glm::vec3 kSmall(0.01f);
const glm::vec3 kRotorAt(0.1f, 0.0f, 0.0f);
const glm::vec3 kUpperRotorAt(0.0f, 0.1f, 0.0f);
const glm::vec3 kSliderAt(0.0f, 0.0f, 0.1f);
const glm::vec3 kStillAt(0.1f, 0.1f, 0.0f);
const glm::vec3 kAxislessAt(0.0f, 0.1f, 0.1f);

// Model files of one folder of the resources, written once per process (before a
// test points TMPDIR into its own folder, which goes with the test): one per
// family and hand, each carrying both cut-plane names; one with every node the
// scene looks up and the parts below; one with nothing but a body.
class ControllerFixtures
{
public:
    static void Write()
    {
        static ZvTest::TempDir* s_folder = [] {
            auto* folder = new ZvTest::TempDir();
            boost::filesystem::create_directories(*folder / kFixtures);
            for (const char* name : {"vive", "oculus_left", "oculus_right", "windows_left", "windows_right",
                                     "reverb_left", "reverb_right"})
            {
                const glm::vec3 origin(0.0f);
                const ModelFile::Model model = FixtureModel(name, {{"body", kSmall, origin, kBlue},
                                                                   {"Plane001", kSmall, origin, kBlue},
                                                                   {"cutplane_group1", kSmall, origin, kBlue}});
                const std::string file = (*folder / kFixtures / (std::string(name) + ".bdae")).string();
                EXPECT_TRUE(ModelFile::WriteFile(model, file));
            }
            EXPECT_TRUE(ModelFile::WriteFile(
                FixtureModel("parts", {{"body", glm::vec3(0.3f), glm::vec3(0.0f), kBlue},
                                       {"body_highlight", glm::vec3(0.35f), glm::vec3(0.0f), kBlue},
                                       {"track_pip_group1", kSmall, glm::vec3(0.0f, 0.4f, 0.0f), kBlue},
                                       {"display", kSmall, glm::vec3(0.0f, 0.0f, 0.4f), kBlue},
                                       {"rotor", kSmall, kRotorAt, kBlue},
                                       {"Rotor2", kSmall, kUpperRotorAt, kBlue},
                                       {"slider", kSmall, kSliderAt, kBlue},
                                       {"still", kSmall, kStillAt, kBlue},
                                       {"axisless", kSmall, kAxislessAt, kBlue},
                                       {"Plane001", kSmall, glm::vec3(0.0f), kBlue}}),
                (*folder / kFixtures / "parts.bdae").string()));
            EXPECT_TRUE(ModelFile::WriteFile(FixtureModel("bare", {{"body", kSmall, glm::vec3(0.0f), kBlue}}),
                                             (*folder / kFixtures / "bare.bdae").string()));
            EXPECT_TRUE(ModelFile::WriteFile(FixtureModel("arrow", {{"arrow", kSmall, glm::vec3(0.0f), kBlue}}),
                                             (*folder / kFixtures / "arrow.bdae").string()));
            TQ::FileSystem::AddResourcesSearchPath(folder->Path().string());
            return folder;
        }();
        (void)s_folder;
    }
};

std::string Parameter(const std::string& name, const std::string& value, const char* type = "string")
{
    return "<parameter name=\"" + name + "\" value=\"" + value + "\" type=\"" + type + "\"/>";
}

// The fixtures for every family, or one file for all of them.
std::string FamilyFiles(const std::string& only = "")
{
    auto file = [&only](const char* name) { return std::string(kFixtures) + (only.empty() ? name : only) + ".bdae"; };
    return Parameter("viveModel", file("vive")) + Parameter("oculusModelLeft", file("oculus_left")) +
           Parameter("oculusModelRight", file("oculus_right")) + Parameter("windowsModelLeft", file("windows_left")) +
           Parameter("windowsModelRight", file("windows_right")) + Parameter("reverbModelLeft", file("reverb_left")) +
           Parameter("reverbModelRight", file("reverb_right"));
}

// The parts of the "parts" fixture: every way a part can be driven.
std::string PartsDescription()
{
    auto part = [](const std::string& parameters) { return "<part>" + parameters + "</part>"; };
    return "<MovingParts>" +
           part(Parameter("node", "rotor") + Parameter("transformType", "rotate") + Parameter("input", "axis1") +
                Parameter("axis", "0 0 1", "vec3") + Parameter("scale", "2", "float")) +
           part(Parameter("node", "Rotor2") + Parameter("transformType", "Rotate") + Parameter("input", "axis1") +
                Parameter("axis", "1 0 0", "vec3") + Parameter("scale", "2", "float")) +
           part(Parameter("node", "slider") + Parameter("input", "buttonTrigger") +
                Parameter("axis", "0 1 0", "vec3") + Parameter("axis_y", "1 0 0", "vec3") +
                Parameter("scale", "0.5", "float")) +
           part(Parameter("node", "still") + Parameter("transformType", "rotate") + Parameter("input", "axis0") +
                Parameter("axis", "0 0 1", "vec3")) +
           part(Parameter("node", "axisless") + Parameter("transformType", "rotate") + Parameter("input", "axis1") +
                Parameter("scale", "2", "float")) +
           "</MovingParts>";
}

void ExpectMatrixNear(const glm::mat4& actual, const glm::mat4& expected)
{
    for (int column = 0; column < 4; ++column)
        for (int row = 0; row < 4; ++row)
            EXPECT_NEAR(actual[column][row], expected[column][row], 1e-5f) << column << "," << row;
}

class DefaultToolSceneTest : public ZvTest::FullCoreGLTest
{
protected:
    static void SetUpTestSuite() { ControllerFixtures::Write(); }

    void SetUp() override
    {
        FullCoreGLTest::SetUp();
        m_core = std::make_unique<Core>(glm::ivec2(96, 96));
    }

    void TearDown() override
    {
        m_tools.clear();
        m_core.reset();
        TQ::Shader::s_currentProgram = TQ::Shader::kNoProgram;
        FullCoreGLTest::TearDown();
    }

    // Puts the scripted headset in place of the desktop device.
    std::shared_ptr<ScriptedVRDevice> UseHeadset(int family)
    {
        auto device = std::make_shared<ScriptedVRDevice>(family);
        VRSelector* selector = m_core->GetVRSelector();
        selector->SetHeadsetFactory(std::make_shared<ZvTest::ScriptedHeadsetFactory>(device));
        EXPECT_TRUE(selector->TrySetState(VRSelector::OpenVR));
        EXPECT_EQ(selector->GetVR(), device);
        return device;
    }

    // A tool of the given hand with a scene read from the description, its model not
    // yet loaded.
    DefaultToolScene* MakeScene(const std::string& description, bool hand1, Core* core)
    {
        m_tools.push_back(std::make_unique<Tool>(core, "tool"));
        Tool& tool = *m_tools.back();
        tool.SetHandFlag(hand1);
        DefaultToolScene* scene = tool.AddComponent<DefaultToolScene>();
        pugi::xml_document document;
        EXPECT_TRUE(document.load_string(
            ("<component class=\"DefaultToolScene\"><handlePrimary>" + description + "</handlePrimary></component>")
                .c_str()));
        scene->Init(document.first_child());
        return scene;
    }

    DefaultToolScene* LoadedScene(const std::string& description, bool hand1 = false)
    {
        DefaultToolScene* scene = MakeScene(description, hand1, m_core.get());
        scene->GetTool()->InitScene();
        EXPECT_FALSE(scene->GetTool()->IsScenePending());
        return scene;
    }

    static SceneNode* Find(const DefaultToolScene& scene, const char* name)
    {
        return scene.GetControllerModel() ? scene.GetControllerModel()->FindChild(name) : nullptr;
    }

    std::unique_ptr<Core> m_core;
    std::vector<std::unique_ptr<Tool>> m_tools;
};
} // namespace

TEST_F(DefaultToolSceneTest, TheFamilyAndHandChooseTheModelAndTheCutPlaneItHides)
{
    const std::shared_ptr<ScriptedVRDevice> device = UseHeadset(TQ::VR::Vive);
    struct Case
    {
        int family;
        const char* left;
        const char* right;
    };
    const std::vector<Case> cases = {
        {0, "vive", "vive"},
        {1, "oculus_left", "oculus_right"},
        {2, "windows_left", "windows_right"},
        {3, "reverb_left", "reverb_right"},
        {4, "oculus_left", "oculus_right"},
        {5, "oculus_left", "oculus_right"},
        {9, "oculus_left", "oculus_right"},
    };
    DefaultToolScene* scene = LoadedScene(FamilyFiles());
    for (const Case& c : cases)
        for (bool right : {false, true})
        {
            SCOPED_TRACE("family " + std::to_string(c.family) + (right ? " right" : " left"));
            device->family = c.family;
            ZvTest::LogCapture log;
            scene->LoadControllerModel(right);
            EXPECT_EQ(log.Text(), "");
            EXPECT_NE(Find(*scene, right ? c.right : c.left), nullptr);
            const bool reverb = c.family == TQ::VR::Reverb;
            ASSERT_NE(Find(*scene, "Plane001"), nullptr);
            EXPECT_EQ(Find(*scene, "Plane001")->IsVisible(), reverb);
            EXPECT_EQ(Find(*scene, "cutplane_group1")->IsVisible(), !reverb);
        }
}

TEST_F(DefaultToolSceneTest, WithoutAHeadsetTheOculusModelOfTheToolsHandLoads)
{
    // The desktop device of a fresh Core reports family 5.
    DefaultToolScene* desktop = LoadedScene(FamilyFiles(), true);
    EXPECT_NE(Find(*desktop, "oculus_right"), nullptr);

    // No device at all counts as family 4.
    DefaultToolScene* noDevice = MakeScene(FamilyFiles(), false, nullptr);
    {
        ZvTest::LogCapture log;
        noDevice->GetTool()->InitScene();
    }
    EXPECT_NE(Find(*noDevice, "oculus_left"), nullptr);
    EXPECT_FALSE(Find(*noDevice, "Plane001")->IsVisible());
}

TEST_F(DefaultToolSceneTest, PartsFollowTheirInputFromTheControllersPose)
{
    TQ::VRWorldTransform* world = m_core->GetVRWorldTransform();
    world->SetRotation(glm::radians(90.0f));
    world->SetPosition(glm::vec3(1.0f, 2.0f, 3.0f));
    DefaultToolScene* scene = LoadedScene(FamilyFiles("parts") + PartsDescription());

    auto controller = std::make_shared<ScriptedController>("hand", 0);
    const glm::mat4 turn = glm::rotate(glm::mat4(1.0f), 0.3f, glm::vec3(1.0f, 0.0f, 0.0f));
    controller->SetPose(glm::vec3(0.5f, 0.0f, 0.0f), turn);
    RenderQueue queue;
    auto drawn = [&](const char* name) {
        queue.Clear();
        scene->DrawAttachedModel(scene->GetModel(), queue, controller);
        return Find(*scene, name)->GetLocalMatrices().front();
    };
    const glm::mat4 rotorRest = glm::translate(glm::mat4(1.0f), kRotorAt);
    const glm::mat4 upperRest = glm::translate(glm::mat4(1.0f), kUpperRotorAt);
    const glm::mat4 sliderRest = glm::translate(glm::mat4(1.0f), kSliderAt);
    const glm::mat4 stillRest = glm::translate(glm::mat4(1.0f), kStillAt);
    const glm::mat4 axislessRest = glm::translate(glm::mat4(1.0f), kAxislessAt);

    // A controller that reports no axes and no buttons leaves every part at rest.
    ExpectMatrixNear(drawn("rotor"), rotorRest);
    ExpectMatrixNear(drawn("slider"), sliderRest);
    // The model sits on the controller's pose carried into the world.
    ExpectMatrixNear(scene->GetControllerModel()->GetLocalMatrices().front(),
                     world->TransformPose(turn, glm::vec3(0.5f, 0.0f, 0.0f)));
    EXPECT_FALSE(queue.GetQueued().empty());

    // Axis 1 turns "rotor" about its axis; "Rotate" is not "rotate", so "Rotor2" slides.
    controller->SetAxis(0, glm::vec2(0.9f, 0.9f));
    controller->SetAxis(1, glm::vec2(0.5f, -0.25f));
    ExpectMatrixNear(drawn("rotor"), glm::rotate(rotorRest, 1.0f, glm::vec3(0.0f, 0.0f, 1.0f)));
    ExpectMatrixNear(drawn("Rotor2"), glm::translate(upperRest, glm::vec3(1.0f, 0.0f, 0.0f)));
    // Without a scale a part never moves, whatever its input.
    ExpectMatrixNear(drawn("still"), stillRest);
    // A turning part without an axis stays at rest instead of taking a matrix of NaN.
    ExpectMatrixNear(drawn("axisless"), axislessRest);

    // The trigger moves its part only when pressed, and only along its axis.
    controller->SetButton(TQ::VR::IController::Trigger, TQ::VR::IController::kTouched);
    ExpectMatrixNear(drawn("slider"), sliderRest);
    controller->SetButton(TQ::VR::IController::Trigger, TQ::VR::IController::kTouched | TQ::VR::IController::kPressed);
    ExpectMatrixNear(drawn("slider"), glm::translate(sliderRest, glm::vec3(0.0f, 0.5f, 0.0f)));
    controller->SetButton(TQ::VR::IController::Trigger, 0);
    ExpectMatrixNear(drawn("slider"), sliderRest);

    // Hidden nodes and the glow surface stay out of the normal drawing.
    EXPECT_FALSE(Find(*scene, "body_highlight")->IsVisible());
    EXPECT_FALSE(Find(*scene, "track_pip_group1")->IsVisible());
}

TEST_F(DefaultToolSceneTest, TheContactMarkerShowsWhileTheTouchpadIsTouched)
{
    DefaultToolScene* scene = LoadedScene(FamilyFiles("parts"));
    auto controller = std::make_shared<ScriptedController>("hand", 0);
    scene->GetTool()->SetController(controller);
    SceneNode* marker = Find(*scene, "track_pip_group1");
    ASSERT_NE(marker, nullptr);
    TQ::Camera camera;
    RenderQueue queue;

    struct Step
    {
        bool touch;
        TQ::VR::IController::Button button;
        bool shown;
    };
    const std::vector<Step> steps = {
        {true, TQ::VR::IController::Trigger, false},
        {true, TQ::VR::IController::Pad, true},
        {false, TQ::VR::IController::Trigger, true},
        {false, TQ::VR::IController::Pad, false},
    };
    for (const Step& step : steps)
    {
        const bool consumed = step.touch ? scene->ButtonTouched(controller, nullptr, step.button)
                                         : scene->ButtonUntouched(controller, nullptr, step.button);
        EXPECT_FALSE(consumed);
        scene->Draw(queue, camera);
        EXPECT_EQ(marker->IsVisible(), step.shown) << step.touch << " " << step.button;
        EXPECT_TRUE(queue.GetQueued().empty());
    }
    // A new model starts untouched.
    scene->ButtonTouched(controller, nullptr, TQ::VR::IController::Pad);
    scene->LoadControllerModel(false);
    EXPECT_FALSE(scene->GetModelDescription().deviceState);
}

TEST_F(DefaultToolSceneTest, AHighlightedControllerGlowsAndTheStateIsRestored)
{
    DefaultToolScene* scene = LoadedScene(FamilyFiles("parts"));
    auto controller = std::make_shared<ScriptedController>("hand", 0);
    scene->GetTool()->SetController(controller);

    TQ::Camera camera;
    camera.SetPerspective(60.0f, 1.0f);
    camera.SetPosition(glm::vec3(0.0f, 0.0f, 3.0f));
    camera.SetUp(glm::vec3(0.0f, 1.0f, 0.0f));
    camera.LookAt(glm::vec3(0.0f));
    camera.SetNearFar(0.1f, 100.0f);
    camera.SetFrustum();
    RenderQueue queue;
    glDisable(GL_FRAMEBUFFER_SRGB);
    glEnable(GL_DEPTH_TEST);

    auto centre = [&](bool culling) {
        glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        if (culling)
            glEnable(GL_CULL_FACE);
        else
            glDisable(GL_CULL_FACE);
        glDepthFunc(GL_LESS);
        scene->Draw(queue, camera);
        EXPECT_EQ(glIsEnabled(GL_CULL_FACE), culling ? GL_TRUE : GL_FALSE);
        GLint depthFunction = 0;
        glGetIntegerv(GL_DEPTH_FUNC, &depthFunction);
        EXPECT_EQ(depthFunction, GL_LESS);
        EXPECT_TRUE(queue.GetQueued().empty());
        EXPECT_TRUE(scene->GetHighlightQueue().GetQueued().empty());
        return ReadPixel(kWindowSize / 2, kWindowSize / 2);
    };
    auto isGlow = [](uint32_t pixel) {
        const int r = int(pixel & 0xFF), g = int((pixel >> 8) & 0xFF), b = int((pixel >> 16) & 0xFF);
        return std::abs(r - 255) <= 2 && std::abs(g - 153) <= 2 && std::abs(b - 5) <= 2;
    };

    const uint32_t plain = centre(true);
    EXPECT_NE(plain, ZvTest::Rgba(0, 0, 0)) << "the body is drawn";
    EXPECT_FALSE(isGlow(plain));

    scene->SetHighlighted(true);
    EXPECT_TRUE(scene->IsHighlighted());
    EXPECT_TRUE(isGlow(centre(true))) << std::hex << centre(true);
    EXPECT_TRUE(isGlow(centre(false)));

    scene->SetHighlighted(false);
    EXPECT_FALSE(isGlow(centre(true)));
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
}

TEST_F(DefaultToolSceneTest, MissingNodesAndFilesAreReportedOnceAndDrawNothingWrong)
{
    TQ::Camera camera;
    RenderQueue queue;
    // The null controller reports no axes and no buttons.
    auto controller = std::make_shared<TQ::VR::NullController>("right_controller", 1);
    {
        ZvTest::LogCapture log;
        const std::string indicatorFile = Parameter("indicator", std::string(kFixtures) + "arrow.bdae");
        DefaultToolScene* bare =
            LoadedScene(FamilyFiles("bare") + PartsDescription() + indicatorFile + "<node_to_hide name=\"logo\"/>");
        EXPECT_EQ(log.Text(), "W: Controller model 'controllerfixtures/bare.bdae' lacks the nodes 'rotor', 'Rotor2', "
                              "'slider', 'still', 'axisless', 'logo', 'Plane001'; they are left out.\n");
        // The indicator model hangs under the controller model and shows when asked to.
        SceneNode* indicator = Find(*bare, "indicator");
        ASSERT_NE(indicator, nullptr);
        EXPECT_NE(indicator->FindChild("arrow"), nullptr);
        bare->GetTool()->SetController(controller);
        bare->SetHighlighted(true);
        bare->SetVisible(true);
        bare->ButtonTouched(controller, nullptr, TQ::VR::IController::Pad);
        log.Clear();
        bare->Draw(queue, camera);
        EXPECT_TRUE(indicator->IsVisible());
        bare->SetVisible(false);
        bare->Draw(queue, camera);
        EXPECT_FALSE(indicator->IsVisible());
        EXPECT_EQ(log.Text(), "");
    }
    {
        ZvTest::LogCapture log;
        DefaultToolScene* missing = LoadedScene(FamilyFiles("missing") + PartsDescription());
        EXPECT_TRUE(log.Contains("controllerfixtures/missing.bdae")) << log.Text();
        EXPECT_FALSE(log.Contains("lacks the nodes")) << log.Text();
        ASSERT_NE(missing->GetControllerModel(), nullptr);
        EXPECT_EQ(missing->GetControllerModel()->GetChildCount(), 0);
        missing->GetTool()->SetController(controller);
        missing->SetHighlighted(true);
        missing->Draw(queue, camera);
        EXPECT_TRUE(queue.GetQueued().empty());
    }
    // A tool whose scene never loaded a model and has no controller draws nothing.
    DefaultToolScene* unloaded = MakeScene("", false, m_core.get());
    unloaded->Draw(queue, camera);
    EXPECT_EQ(unloaded->GetControllerModel(), nullptr);
}

TEST_F(DefaultToolSceneTest, TheFactoryPreparesDisplayToolsAtOnceAndLiveToolsWhenFetched)
{
    ToolFactory factory(m_core.get());
    {
        ZvTest::LogCapture log;
        // The shipped tools read their settings and load their menu documents as the
        // application does: every setting at its shipped default (written to the test's
        // own data folder) and the menus' search path.
        ConfigManager::ResetConfig();
        GUILoader::GetInstance().SetSearchPath("Menus/");
        factory.LoadToolchain(nullptr);
        GUILoader::GetInstance().SetSearchPath("");
        EXPECT_FALSE(log.Contains("W: ")) << log.Text();
        EXPECT_FALSE(log.Contains("E: ")) << log.Text();
    }
    const auto display = factory.GetDisplayTool("transformTool", true);
    ASSERT_NE(display, nullptr);
    EXPECT_FALSE(display->IsScenePending());
    ASSERT_NE(display->GetScene(), nullptr);
    EXPECT_NE(display->GetScene()->GetControllerModel()->FindChild("OculusRight"), nullptr);

    const auto live = factory.GetPrimaryTool("transformTool");
    ASSERT_NE(live, nullptr);
    EXPECT_TRUE(live->IsScenePending());
    EXPECT_EQ(live->GetScene()->GetControllerModel(), nullptr);
    EXPECT_EQ(factory.GetInitialisedPrimaryTool("transformTool"), live);
    EXPECT_FALSE(live->IsScenePending());
    EXPECT_NE(live->GetScene()->GetControllerModel()->FindChild("OculusLeft"), nullptr);

    // A later fetch keeps the model; after a change of VR mode the next one loads the
    // model of the family connected then.
    const std::shared_ptr<ScriptedVRDevice> device = UseHeadset(TQ::VR::Vive);
    const std::shared_ptr<SceneNode> before = live->GetScene()->GetControllerModel();
    factory.GetInitialisedPrimaryTool("transformTool");
    EXPECT_EQ(live->GetScene()->GetControllerModel(), before);
    live->SetScenePending(true);
    factory.GetInitialisedPrimaryTool("transformTool");
    EXPECT_NE(live->GetScene()->GetControllerModel()->FindChild("ViveController"), nullptr);
    EXPECT_NE(live->GetComponent<DefaultToolScene>(), nullptr);
}

TEST_F(DefaultToolSceneTest, TheShippedModelsCarryEveryNodeTheToolListNames)
{
    ToolFactory factory(m_core.get());
    factory.LoadToolchain(nullptr);
    const std::shared_ptr<ScriptedVRDevice> device = UseHeadset(TQ::VR::Vive);
    const auto controllers = device->AddHandControllers();
    const glm::mat4 turn = glm::rotate(glm::mat4(1.0f), 0.7f, glm::vec3(0.0f, 1.0f, 0.0f));
    controllers.first->SetPose(glm::vec3(-0.2f, 0.4f, 1.1f), turn);
    controllers.second->SetPose(glm::vec3(0.2f, 0.4f, 1.2f), glm::transpose(turn));
    TQ::Camera camera;
    RenderQueue queue;
    for (int family = 0; family <= 5; ++family)
        for (bool right : {false, true})
        {
            SCOPED_TRACE("family " + std::to_string(family) + (right ? " right" : " left"));
            device->family = family;
            const auto tool = right ? factory.GetSecondaryTool("None") : factory.GetPrimaryTool("None");
            ASSERT_NE(tool, nullptr);
            tool->SetScenePending(true);
            ZvTest::LogCapture log;
            tool->InitScene();
            EXPECT_EQ(log.Text(), "");
            DefaultToolScene& scene = *tool->GetScene();
            for (const char* name : {"track_pip_group1", "body_highlight", "display"})
                EXPECT_NE(Find(scene, name), nullptr) << name;
            const ControllerModel& model = scene.GetModelDescription();
            EXPECT_FALSE(model.parts.empty());
            for (const MovingPart& part : model.parts)
                EXPECT_NE(part.node, nullptr) << part.nodeName;
            EXPECT_FALSE(Find(scene, "display")->IsVisible());
            EXPECT_FALSE(Find(scene, family == TQ::VR::Reverb ? "cutplane_group1" : "Plane001")->IsVisible());

            // Drawn on the pose of the hand's controller.
            const std::shared_ptr<ScriptedController>& controller = right ? controllers.second : controllers.first;
            tool->SetController(controller);
            scene.Draw(queue, camera);
            ExpectMatrixNear(scene.GetControllerModel()->GetLocalMatrices().front(),
                             glm::translate(glm::mat4(1.0f), controller->GetPosition()) * controller->GetOrientation());
        }
}
