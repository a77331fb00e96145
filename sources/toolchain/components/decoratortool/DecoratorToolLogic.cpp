#include "toolchain/components/decoratortool/DecoratorToolLogic.h"

#include "core/Core.h"
#include "foundation/decoratortoolmanager/DecoratorToolManager.h"
#include "projects/ITransformation.h"
#include "projects/voxelproject/VoxelProject.h"
#include "toolchain/RadialMenuTexts.h"
#include "toolchain/Tool.h"
#include "toolchain/Toolchain.h"
#include "toolchain/ToolchainServices.h"
#include "toolchain/components/decoratortool/DecoratorToolMenuHandler.h"
#include "toolchain/components/decoratortool/DecoratorToolScene.h"
#include "toolchain/components/radialmenu/RadialMenuComponent.h"
#include "tqframework/tqtexture/TextureManager.h"

#include <memory>

namespace
{
// Radial callbacks of this tool run when the button is released.
constexpr int kDecoratorOnRelease = 2;
constexpr float kDecoratorPulse = 2.0f;

bool IsDecoratorButtonPressed(const TQ::VR::IControllerPtr& controller, TQ::VR::IController::Button button)
{
    if (!controller)
        return false;
    const std::vector<int32_t>& states = controller->GetButtonStates();
    return states.size() > size_t(button) && states[size_t(button)] >= TQ::VR::IController::kPressed;
}

bool IsErasingMode(int mode)
{
    return mode == DecoratorToolLogic::ArrowErasing || mode == DecoratorToolLogic::BoxErasing;
}
} // namespace

DecoratorToolLogic::DecoratorToolLogic(Tool* tool) : ToolComponent(tool) {}

DecoratorToolLogic::~DecoratorToolLogic() = default;

VoxelProject* DecoratorToolLogic::CurrentProject() const
{
    Core* core = GetTool()->GetCore();
    return core ? core->GetCurrentProject() : nullptr;
}

DecoratorToolManager* DecoratorToolLogic::CurrentStore() const
{
    VoxelProject* project = CurrentProject();
    return project ? project->GetDecoratorToolManager().get() : nullptr;
}

DecoratorToolScene* DecoratorToolLogic::Scene() const
{
    return dynamic_cast<DecoratorToolScene*>(GetTool()->GetScene());
}

DecoratorToolMenuHandler* DecoratorToolLogic::Menu() const
{
    return dynamic_cast<DecoratorToolMenuHandler*>(GetTool()->GetMenuHandler());
}

glm::vec4 DecoratorToolLogic::TipInProject(const TQ::VR::IControllerPtr& controller) const
{
    return glm::vec4(GetControllerTipInProject(controller), 1.0f);
}

void DecoratorToolLogic::Init(const pugi::xml_node& /*element*/)
{
    TextureManager& textures = TextureManager::GetInstance();
    m_showIcon = textures.GetTexture("show.pvr", false);
    m_hideIcon = textures.GetTexture("hide.pvr", false);
    m_arrowIcon = textures.GetTexture("Decorator_Arrow.pvr", false);
    m_boxIcon = textures.GetTexture("Decorator_Box.pvr", false);
    m_modeToggle = [this] { ToggleShapeFamily(); };
    if (RadialMenuComponent* radial = GetTool()->GetRadialMenu())
    {
        radial->SetButtonIcon(RadialDirection::kLeft, m_boxIcon);
        radial->SetButtonText(RadialDirection::kLeft, "Box Mode");
        radial->SetButtonCallback(RadialDirection::kLeft, kDecoratorOnRelease, m_modeToggle);
    }
}

void DecoratorToolLogic::RecordKeyFrame()
{
    const std::shared_ptr<Toolchain> toolchain = GetTool()->GetToolchain().lock();
    if (IToolchainPlayback* playback = toolchain ? toolchain->GetServices().playback : nullptr)
        playback->RecordWorldStateKeyFrame();
}

void DecoratorToolLogic::StartShape(const TQ::VR::IControllerPtr& controller, VoxelProject& project)
{
    m_startPoint = TipInProject(controller);
    const bool box = m_mode == BoxReady;
    if (DecoratorToolScene* scene = Scene())
    {
        if (box)
            scene->StartBoxPreview(m_startPoint);
        else
            scene->StartArrowPreview(m_startPoint);
        const ITransformation* transformation = project.GetTransformation();
        scene->SetReferenceScale(transformation ? transformation->GetScale() : 1.0f);
    }
    m_mode = box ? BoxStarted : ArrowStarted;
    m_skipRelease = true;
}

void DecoratorToolLogic::FinishShape(const TQ::VR::IControllerPtr& controller, VoxelProject& project)
{
    DecoratorToolScene* scene = Scene();
    DecoratorToolManager* store = CurrentStore();
    if (scene)
        scene->StopPreview();
    const ITransformation* transformation = project.GetTransformation();
    const float scale = transformation ? transformation->GetScale() : 1.0f;
    const float thickness = scene ? scene->GetThickness() : 0.0f;
    const float radius = scale != 0.0f ? thickness / scale : thickness;
    const glm::ivec4 colour = scene ? scene->GetColor() : glm::ivec4(240, 0, 15, 255);
    const glm::vec4 tip = TipInProject(controller);
    if (m_mode == ArrowStarted)
    {
        if (store)
            store->PushArrow(m_startPoint, tip, radius, colour);
        m_mode = ArrowReady;
    }
    else
    {
        if (store)
            store->PushBox(m_startPoint, tip, radius, colour);
        m_mode = BoxReady;
    }
    RecordKeyFrame();
}

bool DecoratorToolLogic::ButtonPressed(TQ::VR::IControllerPtr controller, TQ::VR::IControllerPtr /*other*/,
                                       TQ::VR::IController::Button button)
{
    VoxelProject* project = CurrentProject();
    if (!project)
        return false;
    switch (button)
    {
    case TQ::VR::IController::Trigger:
        if (m_mode == ArrowReady || m_mode == BoxReady)
            StartShape(controller, *project);
        else if (IsErasingMode(m_mode))
        {
            if (DecoratorToolManager* store = CurrentStore())
            {
                store->DeleteSelectedArrows();
                store->DeleteSelectedBoxes();
            }
        }
        else
        {
            m_finishPending = true;
            m_holdSeconds = 0.0f;
        }
        RecordKeyFrame();
        return true;
    case TQ::VR::IController::Pad:
        RefreshRadialMenu();
        return false;
    case TQ::VR::IController::Grip:
        ToggleEraseMode();
        return true;
    default:
        return false;
    }
}

bool DecoratorToolLogic::ButtonReleased(TQ::VR::IControllerPtr controller, TQ::VR::IControllerPtr /*other*/,
                                        TQ::VR::IController::Button button)
{
    VoxelProject* project = CurrentProject();
    if (!project)
        return false;
    if (button == TQ::VR::IController::Grip)
    {
        ToggleEraseMode();
        return true;
    }
    if (button != TQ::VR::IController::Trigger)
        return false;
    if (m_skipRelease)
    {
        m_skipRelease = false;
        return false;
    }
    if (m_holdSeconds <= kCancelSeconds && (m_mode == ArrowStarted || m_mode == BoxStarted))
        FinishShape(controller, *project);
    m_holdSeconds = 0.0f;
    m_finishPending = false;
    return false;
}

void DecoratorToolLogic::RefreshRadialMenu()
{
    RadialMenuComponent* radial = GetTool()->GetRadialMenu();
    DecoratorToolManager* store = CurrentStore();
    if (!radial || !store)
        return;
    const bool shown = store->GetIsShowingDecorations();
    radial->SetButtonIcon(RadialDirection::kUp, shown ? m_hideIcon : m_showIcon);
    radial->SetButtonText(RadialDirection::kUp, shown ? "Hide Decorations" : "Show Decorations");
    // The flag read now decides, for the project current now and the attached one.
    Core* core = GetTool()->GetCore();
    const std::weak_ptr<DecoratorToolManager> current = CurrentProject()->GetDecoratorToolManager();
    radial->SetButtonCallback(RadialDirection::kUp, kDecoratorOnRelease, [core, current, shown] {
        if (core && core->HasBoundProject())
            if (VoxelProject* attached = core->GetAttachedProject())
                if (const std::shared_ptr<DecoratorToolManager> store = attached->GetDecoratorToolManager())
                    store->SetIsShowingDecorations(!shown);
        if (const std::shared_ptr<DecoratorToolManager> store = current.lock())
            store->SetIsShowingDecorations(!shown);
    });
    radial->SetButtonIcon(RadialDirection::kLeft, m_boxFlag ? m_arrowIcon : m_boxIcon);
    radial->SetButtonText(RadialDirection::kLeft, m_boxFlag ? "Arrow Mode" : "Box Mode");
}

void DecoratorToolLogic::ToggleEraseMode()
{
    DecoratorToolScene* scene = Scene();
    switch (m_mode)
    {
    case BoxReady:
    case BoxStarted:
        m_mode = BoxErasing;
        break;
    case ArrowErasing:
        m_mode = ArrowReady;
        break;
    case BoxErasing:
        m_mode = BoxReady;
        break;
    default:
        m_mode = ArrowErasing;
        break;
    }
    if (scene)
    {
        scene->SetEraseMarker(IsErasingMode(m_mode));
        if (IsErasingMode(m_mode))
            scene->StopPreview();
    }
    // A started shape is dropped when erasing begins.
    m_finishPending = false;
    m_skipRelease = false;
    GetTool()->SetEraser(IsErasingMode(m_mode) ? 1 : 0);
}

void DecoratorToolLogic::ToggleShapeFamily()
{
    if (!CurrentProject() || IsErasingMode(m_mode))
        return;
    DecoratorToolScene* scene = Scene();
    switch (m_mode)
    {
    case ArrowReady:
        m_mode = BoxReady;
        break;
    case BoxReady:
        m_mode = ArrowReady;
        break;
    case ArrowStarted:
        m_mode = BoxStarted;
        // The preview keeps the start the shape will be made from.
        if (scene)
            scene->StartBoxPreview(m_startPoint);
        break;
    case BoxStarted:
        m_mode = ArrowStarted;
        if (scene)
            scene->StartArrowPreview(m_startPoint);
        break;
    }
    m_boxFlag = m_mode == BoxReady || m_mode == BoxStarted;
    if (DecoratorToolMenuHandler* menu = Menu())
        menu->SyncToMode(m_mode);
}

void DecoratorToolLogic::SetBoxMode(bool box)
{
    if (box == m_boxFlag)
        return;
    m_boxFlag = box;
    ToggleShapeFamily();
}

void DecoratorToolLogic::Reset()
{
    m_boxFlag = false;
    m_finishPending = false;
    m_skipRelease = false;
    m_holdSeconds = 0.0f;
    m_mode = IsErasingMode(m_mode) ? ArrowErasing : ArrowReady;
}

void DecoratorToolLogic::Update(float seconds)
{
    const TQ::VR::IControllerPtr& controller = GetTool()->GetController();
    // A grip release the toolchain never reported still ends erasing.
    if (IsErasingMode(m_mode) && !IsDecoratorButtonPressed(controller, TQ::VR::IController::Grip))
        ToggleEraseMode();
    VoxelProject* project = CurrentProject();
    DecoratorToolScene* scene = Scene();
    if (!project)
    {
        m_mode = IsErasingMode(m_mode) ? ArrowErasing : ArrowReady;
        m_boxFlag = false;
        m_finishPending = false;
        m_skipRelease = false;
        m_holdSeconds = 0.0f;
        if (scene)
            scene->StopPreview();
        return;
    }
    if (m_finishPending)
    {
        m_holdSeconds += seconds;
        if (m_holdSeconds >= kCancelSeconds)
        {
            // Holding the second press cancels the started shape.
            m_finishPending = false;
            if (scene)
                scene->StopPreview();
            if (controller)
                controller->SetVibration(kDecoratorPulse, 0);
            if (m_mode == ArrowStarted)
                m_mode = ArrowReady;
            else if (m_mode == BoxStarted)
                m_mode = BoxReady;
        }
    }
    if (IsErasingMode(m_mode))
        if (DecoratorToolManager* store = CurrentStore())
        {
            const glm::vec4 tip = TipInProject(controller);
            store->SelectArrow(tip);
            store->SelectBox(tip);
        }
    if (scene)
        scene->SetIdleMarker(m_mode == ArrowReady || m_mode == BoxReady);
}
