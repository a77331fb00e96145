#include "TransformationToolHeadset.h"
#include "../../foundation/meshmanager/MeshStoreFakes.h"

#include "foundation/meshmanager/MeshKeys.h"
#include "foundation/meshmanager/MeshRecord.h"
#include "menustates/MenuStateMachine.h"
#include "support/LogCapture.h"
#include "support/gl/FontResources.h"
#include "taskmanager/taskmanager.h"
#include "toolchain/components/meshcorrector/MeshCorrectorToolLogic.h"
#include "toolchain/components/meshcorrector/MeshCorrectorToolMenuHandler.h"
#include "toolchain/components/meshcorrector/MeshCorrectorToolScene.h"
#include "tqframework/events/BasicEvents.h"
#include "tqframework/events/EventManager.h"
#include "tqframework/tqgui/GUIElement.h"
#include "tqframework/tqgui/GUILabel.h"
#include "tqframework/tqgui/GUILoader.h"
#include "tqframework/tqscene/SceneNode.h"
#include "tqframework/tqshader/ShaderCache.h"
#include "tqframework/tqtextengine/TextEngine.h"
#include "tqframework/tqtexture/TextureManager.h"

#include <epoxy/gl.h>
#include <glm/gtc/matrix_transform.hpp>

#include <algorithm>
#include <cmath>
#include <chrono>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace
{
using ZvTest::Apply;
using ZvTest::PlacedProject;
using ZvTest::ScriptedVRDevice;

constexpr const char* kCorrectorTool = "MeshCorrectorTool";
using CorrectorMode = MeshCorrectorToolLogic::Mode;

// The left hand holds the mesh corrector over a placed project with the stored
// surface "cell.obj"; the menu panels are loaded so that the prompt can ask.
class MeshCorrectorToolTest : public ZvTest::TransformationToolHeadsetTest
{
public:
    static void SetUpTestSuite() { ZvTest::AddFontResources(ZV_FONT_DIR); }

    void SetUp() override
    {
        GUILoader::GetInstance().SetSearchPath("Menus/");
        TextureManager::GetInstance().SetSearchPath("Textures/");
        TransformationToolHeadsetTest::SetUp();
        TextEngine::GetInstance().SetShader(ShaderCache::GetInstance().GetProgram("textShader.fs", "textShader.vs", ""));
        {
            ZvTest::LogCapture quiet;
            m_core->GetMenuStateMachine()->LoadPanels(m_core->GetEventManager());
        }
        ASSERT_NE(m_toolchain->SetPrimaryTool(kCorrectorTool), nullptr);
        m_cell = AddStored("cell.obj", glm::vec3(0.0f), 0.3f);
        Frame();
    }
    void TearDown() override
    {
        TaskManager::GetInstance().RunMainThreadJobs();
        TransformationToolHeadsetTest::TearDown();
        TextEngine::GetInstance().SetShader(nullptr);
        GUILoader::GetInstance().SetSearchPath("");
        TextureManager::GetInstance().SetSearchPath("");
    }

    MeshCorrectorToolLogic& Logic() const { return *ToolOf(false)->GetMeshCorrectorLogic(); }
    MeshCorrectorToolScene* Scene() const { return dynamic_cast<MeshCorrectorToolScene*>(ToolOf(false)->GetScene()); }
    MeshManager& Store() const { return *m_current->GetMeshManager(); }
    ::MeshSet& Set() const { return m_current->Set(); }

    // A cube in the set whose records are in the project, as a loaded surface is.
    std::shared_ptr<SurfaceMesh> AddStored(const std::string& name, const glm::vec3& centre, float half)
    {
        std::shared_ptr<SurfaceMesh> mesh = ZvTest::Cube(name, centre, half);
        EXPECT_TRUE(mesh->SaveToProject(m_current->Database(), glm::vec3(0.5f), glm::mat4(1.0f)));
        Set().AddMesh(mesh);
        return mesh;
    }
    bool HasRecord(const std::string& name) const
    {
        const std::map<std::string, std::string> stored = m_current->Stored();
        const std::string key = MeshKeys::Of(MeshKeys::kMeshes, name);
        return std::any_of(stored.begin(), stored.end(), [&key](const auto& entry) {
            return entry.first.size() >= key.size() && entry.first.compare(entry.first.size() - key.size(), key.size(), key) == 0;
        });
    }
    std::string RecordOf(const std::string& name) const
    {
        const std::string key = MeshKeys::Of(MeshKeys::kMeshes, name);
        for (const auto& [stored, value] : m_current->Stored())
            if (stored.size() >= key.size() && stored.compare(stored.size() - key.size(), key.size(), key) == 0)
                return value;
        return "";
    }
    std::vector<std::string> Names() const
    {
        std::vector<std::string> names;
        for (const std::shared_ptr<SurfaceMesh>& mesh : Set().GetMeshes())
            names.push_back(mesh->GetName());
        return names;
    }
    static bool Holds(const std::vector<std::string>& names, const std::string& name)
    {
        return std::find(names.begin(), names.end(), name) != names.end();
    }

    // The centre of the mesh's box in the world.
    glm::vec3 Centre(const std::shared_ptr<SurfaceMesh>& mesh) const
    {
        const auto box = mesh->GetBoundingBox();
        return Apply(Set().GetMeshWorldTransform(mesh), 0.5f * (box.first + box.second));
    }
    // Points the hand along the world's +y axis at the world point, from 0.5 before it.
    void PointAt(const glm::vec3& world)
    {
        const glm::vec3 along(0.0f, 1.0f, 0.0f);
        const glm::vec3 roomDirection(World().InverseTransformMatrix(glm::mat4(1.0f)) * glm::vec4(along, 0.0f));
        Hand(false)->Aim(World().InverseTransformPoint(world - 0.5f * along), roomDirection);
    }
    void Click()
    {
        PressTrigger(Hand(false));
        ReleaseTrigger(Hand(false));
    }
    // Picks the mesh with the trigger.
    void Pick(const std::shared_ptr<SurfaceMesh>& mesh)
    {
        PointAt(Centre(mesh));
        Frame();
        ASSERT_EQ(Store().GetHoveredMesh(false), mesh);
        Click();
    }
    // Holds the controller with its tracked position at the world point; the cut
    // plane's normal is the controller's y axis.
    void HoldDiscAt(const glm::vec3& world)
    {
        Hand(false)->SetPose(World().InverseTransformPoint(world), glm::mat4(1.0f));
    }
    // Runs the store's completions and the tool's frames until the tool leaves Busy
    // and no mesh task is left.
    bool Drain()
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while ((Store().HasRunningTasks() || Logic().GetMode() == MeshCorrectorToolLogic::Busy) &&
               std::chrono::steady_clock::now() < deadline)
        {
            Store().Update();
            Frame();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        Store().Update();
        return !Store().HasRunningTasks() && Logic().GetMode() != MeshCorrectorToolLogic::Busy;
    }
    std::string PromptText(const char* name) const
    {
        GUIElement* panel = m_core->GetMenuStateMachine()->GetViewPanel(MenuStateMachine::kPromptView);
        auto* label = panel ? dynamic_cast<GUILabel*>(panel->FindChild(name)) : nullptr;
        return label ? label->GetText() : "<none>";
    }
    void Answer(const char* option)
    {
        TQ::BasicEvents::GUIAction action;
        action.action = option;
        m_core->GetEventManager()->SendEvent(action, MenuStateMachine::kPromptChannel);
        TaskManager::GetInstance().RunMainThreadJobs();
    }
    // Cuts the cell through its centre and waits for the preview.
    void CutCell()
    {
        Pick(m_cell);
        ASSERT_EQ(Logic().GetMode(), MeshCorrectorToolLogic::SplitPlace);
        HoldDiscAt(Centre(m_cell));
        Click();
        ASSERT_TRUE(Drain());
    }

    std::shared_ptr<SurfaceMesh> m_cell;
};
} // namespace

TEST_F(MeshCorrectorToolTest, AnAcceptedCutStoresBothHalvesAndOnlyThenDropsTheSource)
{
    ZvTest::LogCapture log;
    CutCell();
    EXPECT_TRUE(log.Contains("2 mesh splitting tasks have been pushed to queue."));
    ASSERT_EQ(Logic().GetMode(), MeshCorrectorToolLogic::SplitDone);
    EXPECT_TRUE(Holds(Names(), "cell_p.obj"));
    EXPECT_TRUE(Holds(Names(), "cell_n.obj"));
    EXPECT_FALSE(m_cell->IsVisible());
    EXPECT_EQ(PromptText("promptTitle"), "Accept changes?");
    EXPECT_EQ(PromptText("promptLabel"), "Would you like to save the changes made to the mesh?");
    EXPECT_EQ(PromptText("option1Label"), "No");
    EXPECT_EQ(PromptText("option2Label"), "Yes");

    Answer("promptOption2");
    EXPECT_TRUE(HasRecord("cell.obj")) << "the source stays until its halves are written";
    ASSERT_TRUE(Drain());
    EXPECT_EQ(Logic().GetMode(), MeshCorrectorToolLogic::SplitPick);
    EXPECT_TRUE(HasRecord("cell_p.obj"));
    EXPECT_TRUE(HasRecord("cell_n.obj"));
    EXPECT_FALSE(HasRecord("cell.obj"));
    EXPECT_FALSE(Holds(Names(), "cell.obj"));
    EXPECT_EQ(Set().GetNewMeshCount(), 0u);

    // Opened again, the project lists the two halves and not the cell.
    auto again = std::make_shared<ZvTest::RecordingMeshSet>();
    MeshManager reopened;
    reopened.LoadTags(m_current->Database());
    reopened.LoadMeshTransforms(again);
    std::vector<std::string> names = again->names;
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"cell_n.obj", "cell_p.obj"}));
}

TEST_F(MeshCorrectorToolTest, ARejectedCutDropsTheHalvesAndShowsTheSourceAgain)
{
    CutCell();
    ASSERT_EQ(Logic().GetMode(), MeshCorrectorToolLogic::SplitDone);
    Answer("promptOption1");
    ASSERT_TRUE(Drain());
    EXPECT_EQ(Logic().GetMode(), MeshCorrectorToolLogic::SplitPick);
    EXPECT_FALSE(Holds(Names(), "cell_p.obj"));
    EXPECT_FALSE(Holds(Names(), "cell_n.obj"));
    EXPECT_TRUE(m_cell->IsVisible());
    EXPECT_TRUE(HasRecord("cell.obj"));
    EXPECT_FALSE(HasRecord("cell_p.obj"));
}

TEST_F(MeshCorrectorToolTest, ACutThatMissesReturnsToPlacingWithoutAPrompt)
{
    Pick(m_cell);
    // A plane through a point far off the cell along its normal leaves it whole.
    HoldDiscAt(Centre(m_cell) + glm::vec3(3.0f, 3.0f, 3.0f));
    Click();
    ASSERT_TRUE(Drain());
    EXPECT_EQ(Logic().GetMode(), MeshCorrectorToolLogic::SplitPlace);
    EXPECT_NE(PromptText("promptTitle"), "Accept changes?");
    EXPECT_FALSE(Holds(Names(), "cell_p.obj"));
    EXPECT_TRUE(m_cell->IsVisible());
}

TEST_F(MeshCorrectorToolTest, AHalfNameAnotherSurfaceHasTakesTheNextFreeNumber)
{
    const std::shared_ptr<SurfaceMesh> other = AddStored("cell_p.obj", glm::vec3(0.5f, 0.5f, 0.5f), 0.05f);
    const std::string before = RecordOf("cell_p.obj");
    ASSERT_FALSE(before.empty());
    CutCell();
    ASSERT_EQ(Logic().GetMode(), MeshCorrectorToolLogic::SplitDone);
    EXPECT_TRUE(Holds(Names(), "cell_p_2.obj"));
    EXPECT_TRUE(Holds(Names(), "cell_n.obj"));
    Answer("promptOption2");
    ASSERT_TRUE(Drain());
    EXPECT_TRUE(HasRecord("cell_p_2.obj"));
    EXPECT_EQ(RecordOf("cell_p.obj"), before) << "the other surface is untouched";
    EXPECT_FALSE(HasRecord("cell.obj"));
}

TEST_F(MeshCorrectorToolTest, AMergeIsNamedAfterTheFirstPickAndReplacesBothWhenAccepted)
{
    const std::shared_ptr<SurfaceMesh> a = AddStored("a.obj", glm::vec3(-1.0f, 0.0f, 0.0f), 0.1f);
    const std::shared_ptr<SurfaceMesh> b = AddStored("b.obj", glm::vec3(1.0f, 0.0f, 0.0f), 0.1f);
    Frame();
    Logic().SetMergeMode();
    ASSERT_EQ(Logic().GetMode(), MeshCorrectorToolLogic::MergeFirst);
    ZvTest::LogCapture log;
    Pick(a);
    ASSERT_EQ(Logic().GetMode(), MeshCorrectorToolLogic::MergeSecond);
    Pick(a);
    EXPECT_EQ(Logic().GetMode(), MeshCorrectorToolLogic::MergeSecond) << "the same mesh twice is ignored";
    Pick(b);
    ASSERT_TRUE(Drain());
    EXPECT_TRUE(log.Contains("1 mesh merging task has been pushed to queue."));
    ASSERT_EQ(Logic().GetMode(), MeshCorrectorToolLogic::MergeDone);
    EXPECT_TRUE(Holds(Names(), "a_m.obj"));
    EXPECT_TRUE(a->IsVisible());
    Answer("promptOption2");
    ASSERT_TRUE(Drain());
    EXPECT_EQ(Logic().GetMode(), MeshCorrectorToolLogic::MergeFirst);
    EXPECT_TRUE(HasRecord("a_m.obj"));
    EXPECT_FALSE(HasRecord("a.obj"));
    EXPECT_FALSE(HasRecord("b.obj"));
    EXPECT_EQ(Names(), (std::vector<std::string>{"cell.obj", "a_m.obj"}));
}

TEST_F(MeshCorrectorToolTest, AnAcceptedDeleteRemovesTheSurfaceAndItsRecordsAtOnce)
{
    Logic().SetDeleteMode();
    Pick(m_cell);
    ASSERT_EQ(Logic().GetMode(), MeshCorrectorToolLogic::DeleteConfirm);
    EXPECT_EQ(PromptText("option2Label"), "Yes");
    Answer("promptOption2");
    EXPECT_FALSE(HasRecord("cell.obj"));
    EXPECT_FALSE(Holds(Names(), "cell.obj"));
    EXPECT_EQ(Logic().GetMode(), MeshCorrectorToolLogic::Busy);
    ASSERT_TRUE(Drain());
    EXPECT_EQ(Logic().GetMode(), MeshCorrectorToolLogic::DeletePick);
}

TEST_F(MeshCorrectorToolTest, ModeSettersFollowTheirTableAndOnlyRelabelWhileBusy)
{
    struct Step
    {
        void (MeshCorrectorToolLogic::*setter)();
        CorrectorMode mode;
        const char* layout;
    };
    const Step steps[] = {
        {&MeshCorrectorToolLogic::SetMergeMode, MeshCorrectorToolLogic::MergeFirst, "Merge"},
        {&MeshCorrectorToolLogic::SetDeleteMode, MeshCorrectorToolLogic::DeletePick, "Delete"},
        {&MeshCorrectorToolLogic::SetBrushMode, MeshCorrectorToolLogic::BrushPick, "Brush"},
        {&MeshCorrectorToolLogic::SetSplitMode, MeshCorrectorToolLogic::SplitPick, "Split"},
    };
    for (const Step& step : steps)
    {
        (Logic().*step.setter)();
        EXPECT_EQ(Logic().GetMode(), step.mode);
        EXPECT_EQ(Logic().GetLayoutName(), step.layout);
    }
    // A pick is dropped when the family changes.
    Pick(m_cell);
    ASSERT_EQ(Logic().GetMode(), MeshCorrectorToolLogic::SplitPlace);
    Logic().SetMergeMode();
    EXPECT_EQ(Logic().GetMode(), MeshCorrectorToolLogic::MergeFirst);
    EXPECT_TRUE(Logic().GetPickedMeshes().empty());
    EXPECT_FALSE(m_cell->IsSelected());

    // While a cut runs: Delete and Brush relabel only, Split and Merge do nothing.
    Logic().SetSplitMode();
    Pick(m_cell);
    HoldDiscAt(Centre(m_cell));
    Click();
    ASSERT_EQ(Logic().GetMode(), MeshCorrectorToolLogic::Busy);
    Logic().SetDeleteMode();
    EXPECT_EQ(Logic().GetMode(), MeshCorrectorToolLogic::Busy);
    EXPECT_EQ(Logic().GetLayoutName(), "Delete");
    Logic().SetMergeMode();
    Logic().SetSplitMode();
    EXPECT_EQ(Logic().GetLayoutName(), "Delete");
    EXPECT_EQ(Logic().GetMode(), MeshCorrectorToolLogic::Busy);
    ASSERT_TRUE(Drain());
    EXPECT_EQ(Logic().GetMode(), MeshCorrectorToolLogic::SplitDone);
}

TEST_F(MeshCorrectorToolTest, AWristSelectionWhileBusyIsKeptAndResetsAreDeferred)
{
    Pick(m_cell);
    HoldDiscAt(Centre(m_cell));
    Click();
    ASSERT_EQ(Logic().GetMode(), MeshCorrectorToolLogic::Busy);
    ZvTest::LogCapture log;
    MeshCorrectorToolMenuHandler* menu = dynamic_cast<MeshCorrectorToolMenuHandler*>(ToolOf(false)->GetMenuHandler());
    ASSERT_NE(menu, nullptr);
    TQ::BasicEvents::GUIAction wrist;
    wrist.action = "wrist_selection_action";
    menu->OnGUIAction(wrist); // returns at once: the frame loop goes on
    EXPECT_TRUE(log.Contains("wait for the task"));
    menu->OnToolReset();
    EXPECT_EQ(Logic().GetPickedMeshes().size(), 1u) << "the running cut still uses its pick";
    ASSERT_TRUE(Drain());
    // The kept reset ran after the job: back to the start, the halves stay for the prompt's answer.
    EXPECT_EQ(Logic().GetMode(), MeshCorrectorToolLogic::SplitPick);
    EXPECT_TRUE(Logic().GetPickedMeshes().empty());

    TQ::BasicEvents::GUIAction unknown;
    unknown.action = "x";
    log.Clear();
    menu->OnGUIAction(unknown);
    EXPECT_TRUE(log.Contains("Unexpected event x"));
}

TEST_F(MeshCorrectorToolTest, TheDialStartsAtItsMiddleRadiusAndTheModelHasItsParts)
{
    MeshCorrectorToolScene* scene = Scene();
    ASSERT_NE(scene, nullptr);
    // The dial flips to its radius ring over the first frames.
    for (int frame = 0; frame < 20; ++frame)
        Frame();
    EXPECT_EQ(scene->GetDial().m_activeRing, 1);
    EXPECT_FLOAT_EQ(scene->GetBrushRadius(), 0.0208f);
    {
        ZvTest::LogCapture log;
        scene->LoadControllerModel(false);
        ASSERT_NE(scene->GetControllerModel(), nullptr) << log.Text();
    }
    EXPECT_NE(scene->GetTrackpadNode(), nullptr);
    EXPECT_NE(scene->GetArrowNode(), nullptr);

    // A touch engages the dial only after 0.3 s, and not while the pad is pressed.
    const auto& hand = Hand(false);
    hand->axes = {glm::vec2(1.0f, 0.0f)};
    hand->SetButton(TQ::VR::IController::Pad, TQ::VR::IController::kTouched);
    Send(ScriptedVRDevice::Touched, hand, TQ::VR::IController::Pad);
    Frame(0.2f);
    EXPECT_FALSE(scene->IsDialEngaged());
    Frame(0.2f);
    EXPECT_TRUE(scene->IsDialEngaged());
    // Circling the pad turns ring 1 a slot at a time; past slot 49 it wraps to slot 0.
    TouchpadDial<2>& dial = scene->GetDial();
    dial.m_angle[1] = 49.5f * dial.SlotWidth(1);
    Frame(0.01f);
    EXPECT_FLOAT_EQ(scene->GetBrushRadius(), 0.04f);
    float angle = 0.0f;
    for (int step = 0; step < 20 && scene->GetBrushRadius() > 0.0395f; ++step)
    {
        angle += 0.3f;
        hand->axes = {glm::vec2(std::cos(angle), std::sin(angle))};
        Frame(0.01f);
    }
    EXPECT_FLOAT_EQ(scene->GetBrushRadius(), 0.0008f);
    // Pressed down, the pad holds the dial.
    hand->SetButton(TQ::VR::IController::Pad, TQ::VR::IController::kTouched | TQ::VR::IController::kPressed);
    const float held = dial.m_angle[1];
    for (int step = 0; step < 5; ++step)
    {
        angle += 0.3f;
        hand->axes = {glm::vec2(std::cos(angle), std::sin(angle))};
        Frame(0.01f);
    }
    EXPECT_FLOAT_EQ(dial.m_angle[1], held);
}

TEST_F(MeshCorrectorToolTest, TheBrushPaintsWithTheTriggerRestoresWithTheGripAndSavesNothingUnpainted)
{
    const auto& hand = Hand(false);
    const auto brushSphere = [this](const glm::ivec3& colour) {
        for (const GeometryVertex& v : Renderer().GetVertices())
            if (v.r == colour.r && v.g == colour.g && v.b == colour.b && v.size > 0.0f)
                return true;
        return false;
    };
    Logic().SetBrushMode();
    ASSERT_EQ(Logic().GetLayoutName(), "Brush");
    Pick(m_cell);
    ASSERT_EQ(Logic().GetMode(), MeshCorrectorToolLogic::Brushing);
    Frame();
    EXPECT_TRUE(brushSphere({10, 120, 10}));
    EXPECT_TRUE(m_cell->IsSelected());

    PressTrigger(hand);
    EXPECT_TRUE(Logic().IsBrushActive());
    Frame();
    EXPECT_TRUE(m_cell->IsPaintPending()) << "the stroke goes to the picked surface";
    PressGrip(hand);
    EXPECT_FALSE(Logic().IsBrushErasing());
    Frame();
    EXPECT_TRUE(brushSphere({3, 40, 3})) << "dark while the grip restores";
    // Letting the grip go ends the stroke too: two pulses, one per release.
    const size_t pulses = hand->vibrations.size();
    ReleaseGrip(hand);
    EXPECT_EQ(hand->vibrations.size(), pulses + 2);
    EXPECT_TRUE(Logic().IsBrushErasing());
    EXPECT_FALSE(Logic().IsBrushActive());
    hand->SetButton(TQ::VR::IController::Trigger, 0);

    // Nothing painted: nothing to store, back to picking.
    ASSERT_EQ(m_cell->GetPaintedVertexCount(), 0);
    Logic().SaveChanges();
    EXPECT_EQ(Logic().GetMode(), MeshCorrectorToolLogic::BrushPick);
    EXPECT_EQ(Logic().GetLayoutName(), "Brush");
    EXPECT_FALSE(Store().HasRunningTasks());
    EXPECT_TRUE(HasRecord("cell.obj"));
}

TEST_F(MeshCorrectorToolTest, TheHalvesOfATexturedSurfaceTakeItsMaterialRecord)
{
    // The cell again, with texture coordinates and a stored material image.
    Set().RemoveMesh("cell.obj");
    std::vector<float> vertices;
    for (int corner = 0; corner < 8; ++corner)
    {
        const glm::vec3 p = 0.3f * glm::vec3(corner & 1 ? 1.0f : -1.0f, corner & 2 ? 1.0f : -1.0f, corner & 4 ? 1.0f : -1.0f);
        vertices.insert(vertices.end(), {p.x, p.y, p.z, ZvTest::Word(0, 0, 127, 0), 0.5f * p.x + 0.5f, 0.5f * p.y + 0.5f});
    }
    const std::vector<uint32_t> indices = {0, 2, 1, 1, 2, 3, 4, 5, 6, 5, 7, 6, 0, 1, 4, 1, 5, 4,
                                           2, 6, 3, 3, 6, 7, 0, 4, 2, 2, 4, 6, 1, 3, 5, 3, 7, 5};
    m_cell = std::make_shared<SurfaceMesh>(
        ZvTest::MakeRecord(vertices, 6, indices, 4, glm::vec3(-0.3f), glm::vec3(0.3f)), "cell.obj", nullptr);
    ASSERT_TRUE(m_cell->HasTexture());
    Set().AddMesh(m_cell);
    MeshMaterialRecord material;
    const std::vector<uint8_t> image(4 * 4 * 4, 200);
    material.pixelType = 1;
    material.width = 4;
    material.height = 4;
    material.layers = 1;
    material.textureData = MeshTexture::Encode(image.data(), image.size());
    std::string key;
    ASSERT_TRUE(m_current->Database().MakeKey(MeshKeys::Of(MeshKeys::kMeshMaterials, "cell.obj"), key));
    ASSERT_TRUE(m_current->Database().Write(key, material));
    Frame();

    ZvTest::LogCapture log;
    CutCell();
    ASSERT_EQ(Logic().GetMode(), MeshCorrectorToolLogic::SplitDone);
    Answer("promptOption2");
    ASSERT_TRUE(Drain());
    EXPECT_TRUE(log.Contains("New materials saved."));
    const std::map<std::string, std::string> stored = m_current->Stored();
    const auto materialOf = [&stored](const std::string& name) {
        const std::string suffix = MeshKeys::Of(MeshKeys::kMeshMaterials, name);
        for (const auto& [k, value] : stored)
            if (k.size() >= suffix.size() && k.compare(k.size() - suffix.size(), suffix.size(), suffix) == 0)
                return value;
        return std::string();
    };
    EXPECT_FALSE(materialOf("cell_p.obj").empty());
    EXPECT_EQ(materialOf("cell_p.obj"), materialOf("cell_n.obj"));
    EXPECT_TRUE(materialOf("cell.obj").empty()) << "the source's records all go";
    EXPECT_TRUE(HasRecord("cell_p.obj"));
    EXPECT_FALSE(HasRecord("cell.obj"));
}

TEST_F(MeshCorrectorToolTest, ClosingTheProjectDuringACutLeavesTheToolReadyToPick)
{
    Pick(m_cell);
    HoldDiscAt(Centre(m_cell));
    Click();
    ASSERT_EQ(Logic().GetMode(), MeshCorrectorToolLogic::Busy);
    m_core->CloseProjects();
    m_current = nullptr;
    Frame();
    EXPECT_EQ(Logic().GetMode(), MeshCorrectorToolLogic::SplitPick);
    EXPECT_TRUE(Logic().GetPickedMeshes().empty());
    // Without a project the buttons do nothing and pulse nothing.
    const size_t pulses = Hand(false)->vibrations.size();
    Click();
    EXPECT_EQ(Hand(false)->vibrations.size(), pulses);
    EXPECT_EQ(Logic().GetMode(), MeshCorrectorToolLogic::SplitPick);
}

namespace
{
// Hides the cell's vertices inside the sphere (centre in the cell's own frame) as the
// set's paint pass does.
void PaintOn(SurfaceMesh& mesh, const glm::vec3& centre, float radius)
{
    GLuint counter = 0;
    glGenBuffers(1, &counter);
    mesh.RequestPaint();
    mesh.PaintVertices(ShaderCache::GetInstance().GetComputeProgram("EditMesh.cs"), glm::vec4(centre, radius), counter,
                       false);
    glDeleteBuffers(1, &counter);
}
} // namespace

TEST_F(MeshCorrectorToolTest, SavingAnEraseStoresTheSurfaceWithoutItsPaintedVerticesUnlessAllArePainted)
{
    m_cell->Upload(false);
    Logic().SetBrushMode();
    Pick(m_cell);
    ASSERT_EQ(Logic().GetMode(), MeshCorrectorToolLogic::Brushing);

    // Everything painted: the save is refused and nothing is stored.
    const std::string before = RecordOf("cell.obj");
    PaintOn(*m_cell, glm::vec3(0.0f), 5.0f);
    ASSERT_EQ(m_cell->GetPaintedVertexCount(), 8);
    Logic().SaveChanges();
    EXPECT_EQ(Logic().GetMode(), MeshCorrectorToolLogic::BrushPick);
    EXPECT_FALSE(Store().HasRunningTasks());
    EXPECT_EQ(RecordOf("cell.obj"), before);
    PaintOn(*m_cell, glm::vec3(0.0f), -5.0f);
    ASSERT_EQ(m_cell->GetPaintedVertexCount(), 0);

    // One corner painted: the surface is stored again without it and sent to the GPU.
    Pick(m_cell);
    ASSERT_EQ(Logic().GetMode(), MeshCorrectorToolLogic::Brushing);
    PaintOn(*m_cell, glm::vec3(0.3f), 0.05f);
    ASSERT_EQ(m_cell->GetPaintedVertexCount(), 1);
    Logic().SaveChanges();
    EXPECT_EQ(Logic().GetMode(), MeshCorrectorToolLogic::Busy);
    ASSERT_TRUE(Drain());
    EXPECT_EQ(Logic().GetMode(), MeshCorrectorToolLogic::BrushPick);
    EXPECT_EQ(m_cell->GetVertexCount(), 7);
    EXPECT_TRUE(m_cell->GetVertices().empty()) << "uploaded, and the CPU copy freed";
    EXPECT_NE(RecordOf("cell.obj"), before);
    EXPECT_TRUE(HasRecord("cell.obj"));
}

namespace
{
// A placement as the mesh mover leaves one: turned, moved and stored under the name.
const glm::mat4 kMoved = glm::translate(glm::mat4(1.0f), glm::vec3(0.45f, -0.2f, 0.3f)) *
                         glm::rotate(glm::mat4(1.0f), 0.7f, glm::normalize(glm::vec3(0.3f, 0.2f, 1.0f)));

// Where each vertex of the mesh's CPU array is shown, through the matrix.
std::vector<glm::vec3> ShownVertices(const SurfaceMesh& mesh, const glm::mat4& shown)
{
    std::vector<glm::vec3> points;
    const size_t stride = mesh.GetVertices().size() / std::max<size_t>(size_t(mesh.GetVertexCount()), 1u);
    for (size_t v = 0; v < size_t(mesh.GetVertexCount()); ++v)
    {
        const float* vertex = mesh.GetVertices().data() + v * stride;
        points.push_back(ZvTest::Apply(shown, glm::vec3(vertex[0], vertex[1], vertex[2])));
    }
    return points;
}

class MovedSurfaceCorrectorTest : public MeshCorrectorToolTest
{
public:
    void Move(const std::shared_ptr<SurfaceMesh>& mesh, const glm::mat4& own)
    {
        mesh->SetTransform(own);
        Set().SaveMeshTransform(own, mesh->GetName());
        Frame();
    }
    // The meshes as the project shows them once it is opened again: each one's
    // vertices through the stored set transform and its stored own transform.
    std::map<std::string, std::vector<glm::vec3>> ShownAfterReopening()
    {
        auto again = std::make_shared<ZvTest::RecordingMeshSet>();
        MeshManager reopened;
        reopened.LoadTags(m_current->Database());
        reopened.LoadMeshTransforms(again);
        const size_t expected = again->names.size();
        reopened.LoadMeshes(again);
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (again->meshes.size() < expected && std::chrono::steady_clock::now() < deadline)
        {
            reopened.Update();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        EXPECT_EQ(again->meshes.size(), expected);
        // The project's placement and centring are those of the open set.
        const glm::mat4 project = Set().GetWorldTransform() * glm::inverse(Set().GetLocalToProjectTransform());
        std::map<std::string, std::vector<glm::vec3>> shown;
        for (const std::shared_ptr<SurfaceMesh>& mesh : again->meshes)
        {
            mesh->ReadBackGeometry(false);
            shown[mesh->GetName()] = ShownVertices(
                *mesh, project * again->transform * mesh->GetTransform() * Set().GetCentringTransform());
        }
        return shown;
    }
    static void ExpectSamePoints(const std::vector<glm::vec3>& actual, const std::vector<glm::vec3>& expected)
    {
        ASSERT_EQ(actual.size(), expected.size());
        for (size_t i = 0; i < actual.size(); ++i)
            ZvTest::ExpectNear(actual[i], expected[i], 1e-4f);
    }
};
} // namespace

// A surface the user moved is cut where the disc is seen to cut it; the halves stand
// where the surface stood, and stay there when the project is opened again.
TEST_F(MovedSurfaceCorrectorTest, AMovedSurfaceIsCutWhereItIsShownAndItsHalvesStayWhereItStood)
{
    Move(m_cell, kMoved);
    const std::vector<glm::vec3> cellShown = ShownVertices(*m_cell, Set().GetMeshWorldTransform(m_cell));
    CutCell();
    ASSERT_EQ(Logic().GetMode(), MeshCorrectorToolLogic::SplitDone);

    // The disc: through the cell's shown centre, normal along the controller's y axis.
    const glm::vec3 point = Centre(m_cell);
    const glm::vec3 normal = glm::normalize(glm::vec3(World().TransformMatrix(glm::mat4(1.0f))[1]));
    std::map<std::string, std::vector<glm::vec3>> shown;
    for (const std::string name : {"cell_p.obj", "cell_n.obj"})
    {
        const std::shared_ptr<SurfaceMesh> half = Set().GetMeshByName(name);
        ASSERT_NE(half, nullptr) << name;
        EXPECT_EQ(half->GetTransform(), kMoved) << name;
        shown[name] = ShownVertices(*half, Set().GetMeshWorldTransform(half));
        const float side = name == "cell_p.obj" ? 1.0f : -1.0f;
        for (const glm::vec3& p : shown[name])
            EXPECT_GE(side * glm::dot(p - point, normal), -1e-4f) << name;
    }
    // Every corner of the cell is still shown where it was, in one of the halves.
    for (const glm::vec3& corner : cellShown)
    {
        float nearest = 1e9f;
        for (const auto& [name, points] : shown)
            for (const glm::vec3& p : points)
                nearest = std::min(nearest, glm::distance(p, corner));
        EXPECT_LT(nearest, 1e-4f);
    }

    Answer("promptOption2");
    ASSERT_TRUE(Drain());
    const auto reopened = ShownAfterReopening();
    ASSERT_EQ(reopened.size(), 2u);
    for (const auto& [name, points] : shown)
    {
        ASSERT_EQ(reopened.count(name), 1u) << name;
        ExpectSamePoints(reopened.at(name), points);
    }
}

// Joining a moved surface with one that stands where it was loaded shows every vertex
// of both where it was shown before, also when the project is opened again.
TEST_F(MovedSurfaceCorrectorTest, JoiningAMovedAndAnUnmovedSurfaceKeepsEveryVertexWhereItWasShown)
{
    const std::shared_ptr<SurfaceMesh> a = AddStored("a.obj", glm::vec3(-0.6f, 0.0f, 0.0f), 0.1f);
    const std::shared_ptr<SurfaceMesh> b = AddStored("b.obj", glm::vec3(0.6f, 0.0f, 0.0f), 0.1f);
    Move(a, kMoved);
    std::vector<glm::vec3> before = ShownVertices(*a, Set().GetMeshWorldTransform(a));
    const std::vector<glm::vec3> fromB = ShownVertices(*b, Set().GetMeshWorldTransform(b));
    before.insert(before.end(), fromB.begin(), fromB.end());

    Logic().SetMergeMode();
    Pick(a);
    Pick(b);
    ASSERT_TRUE(Drain());
    ASSERT_EQ(Logic().GetMode(), MeshCorrectorToolLogic::MergeDone);
    const std::shared_ptr<SurfaceMesh> joined = Set().GetMeshByName("a_m.obj");
    ASSERT_NE(joined, nullptr);
    const glm::mat4 shownBy = Set().GetMeshWorldTransform(joined);
    ExpectSamePoints(ShownVertices(*joined, shownBy), before);
    // The normals turn with the vertices: b's still face the world's +z as shown.
    const glm::mat3 world(Set().GetMeshWorldTransform(b));
    for (size_t v = 8; v < 16; ++v)
    {
        int8_t packed[4];
        std::memcpy(packed, &joined->GetVertices()[v * 4 + 3], sizeof(packed));
        const glm::vec3 facing = glm::normalize(glm::mat3(shownBy) * glm::vec3(packed[0], packed[1], packed[2]));
        ZvTest::ExpectNear(facing, glm::normalize(world * glm::vec3(0.0f, 0.0f, 1.0f)), 0.02f);
    }

    Answer("promptOption2");
    ASSERT_TRUE(Drain());
    const auto reopened = ShownAfterReopening();
    ASSERT_EQ(reopened.count("a_m.obj"), 1u);
    ExpectSamePoints(reopened.at("a_m.obj"), before);
}
