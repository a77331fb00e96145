#include "toolchain/components/countingtool/CountingToolLogic.h"

#include "configsettings/ConfigManager.h"
#include "core/Core.h"
#include "foundation/countingpointmanager/CountProofreader.h"
#include "foundation/countingpointmanager/CountingPointManager.h"
#include "geometryrenderer/GeometryRenderer.h"
#include "inworld/ConfirmationPrompt.h"
#include "projects/ITransformation.h"
#include "projects/voxelproject/VoxelProject.h"
#include "toolchain/RadialMenuTexts.h"
#include "toolchain/Tool.h"
#include "toolchain/Toolchain.h"
#include "toolchain/ToolchainServices.h"
#include "toolchain/components/DrawAxisCross.h"
#include "toolchain/components/countingtool/CountingToolFeedback.h"
#include "toolchain/components/countingtool/CountingToolMenuHandler.h"
#include "toolchain/components/countingtool/CountingToolScene.h"
#include "toolchain/components/radialmenu/RadialMenuComponent.h"
#include "tqframework/GLHelpers.h"
#include "tqframework/tqtexture/TextureManager.h"

#include <glm/geometric.hpp>

namespace
{
using TQ::VR::IController;

constexpr float kEraserCrossHalfLength = 0.01f;
constexpr float kEraserCrossVertexSize = 0.001f;
const glm::ivec4 kEraserCrossColor(255, 0, 0, 255);

bool HasButtonBit(const TQ::VR::IControllerPtr& controller, IController::Button button, int bit)
{
    if (!controller)
        return false;
    const std::vector<int32_t>& states = controller->GetButtonStates();
    return size_t(button) < states.size() && (states[size_t(button)] & bit) != 0;
}

// Touched or pressed.
bool IsTouchpadInUse(const TQ::VR::IControllerPtr& controller)
{
    if (!controller)
        return false;
    const std::vector<int32_t>& states = controller->GetButtonStates();
    return size_t(IController::Pad) < states.size() && states[size_t(IController::Pad)] != 0;
}

CountProofreader* CountProofreaderOf(VoxelProject* project)
{
    return project ? project->GetCountProofreader().get() : nullptr;
}
} // namespace

const std::array<const char*, CountingToolLogic::IconCount> CountingToolLogic::kIconFiles = {
    "show.pvr",         "hide.pvr",          "Counting_SHOWOutsideROI.pvr", "Counting_HIDEOutsideROI.pvr",
    "next_icon.pvr",    "previous_icon.pvr", "checkMarkCyan.pvr",           "checkMarkMagenta.pvr",
};

CountingToolLogic::CountingToolLogic(Tool* tool)
    : ToolComponent(tool), m_feedback(std::make_unique<CoreCountingToolFeedback>(tool))
{
}

// The icons are shared handles: releasing them is dropping them.
CountingToolLogic::~CountingToolLogic() = default;

void CountingToolLogic::SetFeedback(std::unique_ptr<ICountingToolFeedback> feedback)
{
    m_feedback = feedback ? std::move(feedback) : std::make_unique<CoreCountingToolFeedback>(GetTool());
}

float CountingToolLogic::PickRadius(float scale)
{
    return scale > 0.0f ? kPickRadius / scale : kPickRadius;
}

void CountingToolLogic::Init(const pugi::xml_node& /*element*/)
{
    // Textures need a graphics driver.
    if (!TQ::GLEntryPointsLoaded())
        return;
    TextureManager& textures = TextureManager::GetInstance();
    for (size_t i = 0; i < m_icons.size(); ++i)
        if (textures.HasTexture(kIconFiles[i]))
            m_icons[i] = textures.GetTexture(kIconFiles[i], true);
}

VoxelProject* CountingToolLogic::CurrentProject() const
{
    const Core* core = GetTool()->GetCore();
    return core ? core->GetCurrentProject() : nullptr;
}

CountingPointManager* CountingToolLogic::CurrentStore() const
{
    VoxelProject* project = CurrentProject();
    return project ? project->GetCountingPointManager().get() : nullptr;
}

CountingToolScene* CountingToolLogic::Scene() const
{
    return GetTool()->GetComponent<CountingToolScene>();
}

bool CountingToolLogic::ButtonPressed(TQ::VR::IControllerPtr controller, TQ::VR::IControllerPtr,
                                      IController::Button button)
{
    VoxelProject* project = CurrentProject();
    CountingPointManager* store = CurrentStore();
    if (!project || !store)
        return false;
    // A question about an automated count is open: the hands wait for the answer.
    if ((m_savePromptShown || m_colorChoiceShown) && store->GetState() == 0)
        return false;
    switch (button)
    {
    case IController::Trigger:
        TriggerPressed(controller, *project, *store);
        return true;
    case IController::Pad:
        RelabelRadialMenu();
        return false;
    case IController::Grip:
        if (CountingToolScene* scene = Scene())
            scene->SetColor(CountingToolScene::kEraser);
        return false;
    default:
        return false;
    }
}

void CountingToolLogic::TriggerPressed(const TQ::VR::IControllerPtr& controller, VoxelProject& project,
                                       CountingPointManager& store)
{
    const ITransformation* t = project.GetTransformation();
    const float r = PickRadius(t ? t->GetScale() : 1.0f);
    const glm::vec3 p = GetControllerTipInProject(controller);
    const CountingToolScene* scene = Scene();
    const int color = scene ? scene->GetColor() : 0;

    if (store.GetState() == 1)
    {
        const CountingPointManager::ProofPoint n = store.GetNearestProofPoint(p);
        const bool near = glm::distance(p, n.position) < r;
        if (color == CountingToolScene::kEraser)
        {
            if (near)
                store.EraseProofPoint(n.position, n.id);
        }
        else if (!near || IsTouchpadInUse(controller))
            store.AddTempPoint(p);
        else if (n.id == -2)
            store.MoveProofPoint(n.position, p);
        else
        {
            const CountingPointManager::ColorPoint m = store.GetNearestPoint(p);
            store.InsertPoint(p, m.color);
            store.ErasePoint(m);
        }
    }
    else
    {
        const CountingPointManager::ColorPoint m = store.GetNearestPoint(p);
        // Class 9 is the store's answer when it holds no point at all.
        const bool near = m.color != 9 && glm::distance(p, m.position) < r;
        if (color == CountingToolScene::kEraser)
        {
            if (near)
                store.ErasePoint(m);
        }
        else if (!near || m.color == color || IsTouchpadInUse(controller))
            store.InsertPoint(p, color);
        else
        {
            store.InsertPoint(m.position, color);
            store.ErasePoint(m);
        }
    }
    RecordKeyFrame();
}

void CountingToolLogic::RecordKeyFrame()
{
    const std::shared_ptr<Toolchain> toolchain = GetTool()->GetToolchain().lock();
    if (IToolchainPlayback* playback = toolchain ? toolchain->GetServices().playback : nullptr)
        playback->RecordWorldStateKeyFrame();
}

bool CountingToolLogic::IsCapturing() const
{
    const std::shared_ptr<Toolchain> toolchain = GetTool()->GetToolchain().lock();
    const IToolchainPlayback* playback = toolchain ? toolchain->GetServices().playback : nullptr;
    return playback && playback->IsKeyFrameCapturing();
}

void CountingToolLogic::RelabelRadialMenu()
{
    RadialMenuComponent* radial = GetTool()->GetRadialMenu();
    CountingPointManager* store = CurrentStore();
    if (!radial || !store)
        return;
    if (store->GetState() == 1)
    {
        radial->SetButtonIcon(RadialDirection::kRight, m_icons[NextIcon]);
        radial->SetButtonText(RadialDirection::kRight, "Next Region");
        radial->SetButtonCallback(RadialDirection::kRight, RadialMenuComponent::OnRelease, [this] { NextRegion(); });
        radial->SetButtonIcon(RadialDirection::kLeft, m_icons[PreviousIcon]);
        radial->SetButtonText(RadialDirection::kLeft, "Previous Region");
        radial->SetButtonCallback(RadialDirection::kLeft, RadialMenuComponent::OnRelease, [this] {
            if (CountProofreader* proofreader = CountProofreaderOf(CurrentProject()))
                proofreader->PreviousRegion();
        });
        radial->ClearButton(RadialDirection::kUp);
        radial->ClearButton(RadialDirection::kDown);
        return;
    }
    const bool shown = store->GetShowCount();
    const bool outside = store->GetShowOutsideROI();
    radial->ClearButton(RadialDirection::kDown);
    // "Next Region" belongs to a session only.
    radial->ClearButton(RadialDirection::kRight);
    radial->SetButtonIcon(RadialDirection::kUp, m_icons[shown ? HideIcon : ShowIcon]);
    radial->SetButtonText(RadialDirection::kUp, shown ? "Hide Points" : "Show Points");
    radial->SetButtonCallback(RadialDirection::kUp, RadialMenuComponent::OnRelease,
                              [this, shown] { SetShowPoints(!shown); });
    radial->SetButtonIcon(RadialDirection::kLeft, m_icons[outside ? HideOutsideIcon : ShowOutsideIcon]);
    radial->SetButtonText(RadialDirection::kLeft, outside ? "Hide Points Outside ROI" : "Show Points Outside ROI");
    radial->SetButtonCallback(RadialDirection::kLeft, RadialMenuComponent::OnRelease,
                              [this, outside] { SetShowPointsOutsideROI(!outside); });
}

void CountingToolLogic::NextRegion()
{
    CountProofreader* proofreader = CountProofreaderOf(CurrentProject());
    if (!proofreader || proofreader->NextRegion())
        return;
    m_feedback->ShowMessage("Finished! Use menu to save.", kMessageMs);
    m_feedback->ShootConfetti();
}

void CountingToolLogic::SetShowPoints(bool show)
{
    const Core* core = GetTool()->GetCore();
    if (!core)
        return;
    if (VoxelProject* attached = core->HasBoundProject() ? core->GetAttachedProject() : nullptr)
        if (const std::shared_ptr<CountingPointManager> store = attached->GetCountingPointManager())
            store->SetShowCount(show, {true, true});
    if (CountingPointManager* store = CurrentStore())
        store->SetShowCount(show, {true, true});
}

void CountingToolLogic::SetShowPointsOutsideROI(bool show)
{
    const Core* core = GetTool()->GetCore();
    if (!core)
        return;
    if (VoxelProject* attached = core->HasBoundProject() ? core->GetAttachedProject() : nullptr)
        if (const std::shared_ptr<CountingPointManager> store = attached->GetCountingPointManager())
            store->SetShowOutsideROI(show, {true, true});
    if (CountingPointManager* store = CurrentStore())
        store->SetShowOutsideROI(show, {true, true});
}

bool CountingToolLogic::ButtonReleased(TQ::VR::IControllerPtr, TQ::VR::IControllerPtr, IController::Button button)
{
    if (!CurrentStore())
        return false;
    if (button == IController::Trigger)
        return true;
    if (button == IController::Grip)
        if (CountingToolScene* scene = Scene())
            scene->RestoreColor();
    return false;
}

void CountingToolLogic::Update(float seconds)
{
    CountingToolScene* scene = Scene();
    const TQ::VR::IControllerPtr& controller = GetTool()->GetController();
    // The eraser follows the grip, also when its release went to another component.
    if (scene)
    {
        const bool grip = HasButtonBit(controller, IController::Grip, IController::kPressed);
        if (grip && scene->GetColor() != CountingToolScene::kEraser)
            scene->SetColor(CountingToolScene::kEraser);
        else if (!grip && scene->GetColor() == CountingToolScene::kEraser)
            scene->RestoreColor();
    }

    VoxelProject* project = CurrentProject();
    CountingPointManager* store = CurrentStore();
    if (!project || !store)
    {
        m_savePromptShown = false;
        m_colorChoiceShown = false;
        return;
    }
    const bool proofreading = store->GetState() == 1;
    if (proofreading)
    {
        m_savePromptShown = false;
        m_colorChoiceShown = false;
    }
    if (IsCapturing())
        return;

    if (scene && scene->GetColor() == CountingToolScene::kEraser)
    {
        DrawEraserCursor();
        GetTool()->SetEraser(1);
        WipeAlong(seconds, *project, *store);
    }
    else
    {
        DrawPointCursor();
        GetTool()->SetEraser(0);
        m_eraseHoldTime = 0.0f;
    }

    // The choice between the two last automated results.
    const bool offered = store->GetDrawLastTempPoints();
    if (offered && m_colorChoiceShown && !proofreading)
        m_feedback->ShowFrameMessage("Which color looks better?");
    else if (offered && !m_colorChoiceShown && !proofreading)
        ShowColorChoicePrompt(true);
    else if (!offered && m_colorChoiceShown)
        ShowColorChoicePrompt(false);
    if (m_colorChoiceShown)
        return;

    // Keeping the generated points.
    const bool generated = store->GetDrawTempPoints();
    if (generated && m_savePromptShown && !proofreading)
    {
        if (store->GetTempPointCount() > 0)
            m_feedback->ShowFrameMessage("Would you like to save these points?");
        return;
    }
    if (generated && !m_savePromptShown && !proofreading)
    {
        ShowSavePrompt(true);
        if (store->GetTempPointCount() == 0)
            m_feedback->ShowMessage("Please adjust shader settings and try again.", kMessageMs);
    }
    else if (!generated && m_savePromptShown)
        ShowSavePrompt(false);
}

void CountingToolLogic::WipeAlong(float seconds, VoxelProject& project, CountingPointManager& store)
{
    const TQ::VR::IControllerPtr& controller = GetTool()->GetController();
    if (!HasButtonBit(controller, IController::Trigger, IController::kPressed))
    {
        m_eraseHoldTime = 0.0f;
        return;
    }
    if (m_eraseHoldTime < kWipeDelay)
    {
        m_eraseHoldTime += seconds;
        return;
    }
    const ITransformation* t = project.GetTransformation();
    const glm::vec3 p = GetControllerTipInProject(controller);
    const CountingPointManager::ProofPoint n = store.GetNearestProofPoint(p);
    if (glm::distance(p, n.position) < PickRadius(t ? t->GetScale() : 1.0f))
        store.EraseProofPoint(n.position, n.id);
}

void CountingToolLogic::DrawEraserCursor()
{
    const Core* core = GetTool()->GetCore();
    GeometryRenderer* renderer = core ? core->GetGeometryRenderer() : nullptr;
    VoxelProject* project = CurrentProject();
    CountingPointManager* store = CurrentStore();
    const ITransformation* t = project ? project->GetTransformation() : nullptr;
    const TQ::VR::IControllerPtr& controller = GetTool()->GetController();
    if (!renderer || !store || !t || !controller)
        return;
    const glm::vec3 tip = GetControllerTip(controller);
    const std::shared_ptr<Toolchain> toolchain = GetTool()->GetToolchain().lock();
    IToolchainGeometrySharing* sharing = toolchain ? toolchain->GetServices().geometrySharing : nullptr;
    DrawAxisCross(*renderer, sharing, tip, kEraserCrossHalfLength, kEraserCrossVertexSize, kEraserCrossColor);
    const glm::vec3 p = t->TransformPointToLocal(tip);
    const float r = PickRadius(t->GetScale());
    glm::vec3 nearest(0.0f);
    bool found = false;
    if (store->GetState() == 1)
    {
        const CountingPointManager::ProofPoint n = store->GetNearestProofPoint(p);
        nearest = n.position;
        found = n.id != -2 || store->GetTempPointCount() > 0;
    }
    else
    {
        const CountingPointManager::ColorPoint n = store->GetNearestPoint(p);
        nearest = n.position;
        found = n.color != 9;
    }
    if (found && glm::distance(p, nearest) < r)
        DrawAxisCross(*renderer, sharing, t->TransformPointToWorld(nearest), kEraserCrossHalfLength, kEraserCrossVertexSize,
                      kEraserCrossColor);
}

void CountingToolLogic::DrawPointCursor()
{
    const Core* core = GetTool()->GetCore();
    GeometryRenderer* renderer = core ? core->GetGeometryRenderer() : nullptr;
    VoxelProject* project = CurrentProject();
    CountingPointManager* store = CurrentStore();
    const ITransformation* t = project ? project->GetTransformation() : nullptr;
    const TQ::VR::IControllerPtr& controller = GetTool()->GetController();
    const CountingToolScene* scene = Scene();
    if (!renderer || !store || !t || !controller || !scene)
        return;
    const glm::vec3 tip = GetControllerTip(controller);
    const glm::ivec4 rgba(CountingPointManager::GetColorByID(scene->GetColor()), 255);
    const auto* menu = GetTool()->GetComponent<CountingToolMenuHandler>();
    const std::shared_ptr<Toolchain> toolchain = GetTool()->GetToolchain().lock();
    IToolchainGeometrySharing* sharing = toolchain ? toolchain->GetServices().geometrySharing : nullptr;
    if (menu && menu->GetTab() == CountingToolMenuHandler::kAutomatedTab && m_feedback->AreMenusOpen())
    {
        // A preview of the automated count's kernel.
        renderer->AddVertex(tip, t->GetScale() * ConfigManager::GetFloatVariable("autoCountKernel") * 0.5f, rgba);
        if (sharing)
            sharing->ShareSpheres(*renderer);
        renderer->CommitSpheres();
        return;
    }
    renderer->AddVertex(tip, store->GetDefaultPointRadius() * ConfigManager::GetFloatVariable("radiusMultiplier"),
                        rgba);
    if (sharing)
        sharing->SharePoints(*renderer);
    renderer->CommitPoints();
}

void CountingToolLogic::ShowColorChoicePrompt(bool show)
{
    m_colorChoiceShown = show;
    if (!show)
        return CloseRadialMenu();
    ConfirmationPrompt* prompt = m_feedback->GetPrompt();
    if (!prompt)
        return;
    const auto choose = [this](bool keepCurrent) {
        if (CountingPointManager* store = CurrentStore(); store && store->GetDrawLastTempPoints())
            store->ChooseTempPointsList(keepCurrent);
    };
    prompt->SetTitleAndText("", "Which color looks better?");
    prompt->SetFirstButtonCallback([choose] { choose(true); });
    prompt->SetButtonImage(m_icons[MagentaCheckIcon]);
    prompt->SetFirstButtonLabel("Magenta Points");
    prompt->SetSecondButtonCallback([choose] { choose(false); });
    prompt->SetButtonImage(m_icons[CyanCheckIcon]);
    prompt->SetSecondButtonLabel("Cyan Points");
    prompt->Show();
}

void CountingToolLogic::ShowSavePrompt(bool show)
{
    m_savePromptShown = show;
    if (!show)
        return CloseRadialMenu();
    ConfirmationPrompt* prompt = m_feedback->GetPrompt();
    if (!prompt)
        return;
    const auto finish = [this](bool keep) {
        VoxelProject* project = CurrentProject();
        CountingPointManager* store = CurrentStore();
        if (!store || !store->GetDrawTempPoints())
            return;
        store->ClearTempPoints(keep);
        if (project)
            project->ResetAutoCounter();
    };
    prompt->SetTitleAndText("Indicate what to do with the generated points.", "Save the results?");
    prompt->SetFirstButtonCallback([finish] { finish(true); });
    prompt->SetFirstButtonLabel("Save");
    prompt->SetSecondButtonCallback([finish] { finish(false); });
    prompt->SetSecondButtonLabel("Cancel");
    prompt->Show();
}

void CountingToolLogic::CloseRadialMenu()
{
    const TQ::VR::IControllerPtr& controller = GetTool()->GetController();
    RadialMenuComponent* radial = GetTool()->GetRadialMenu();
    if (controller && radial)
        radial->ButtonReleased(controller, nullptr, IController::Pad);
}
