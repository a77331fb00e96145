#include "toolchain/components/oniontracker/OnionTrackerToolScene.h"

#include "configsettings/ConfigManager.h"
#include "core/Core.h"
#include "foundation/oniontrackingmanager/OnionColorTable.h"
#include "geometryrenderer/GeometryRenderer.h"
#include "projects/voxelproject/VoxelProject.h"
#include "toolchain/Tool.h"
#include "toolchain/Toolchain.h"
#include "toolchain/ToolchainServices.h"
#include "toolchain/components/DrawAxisCross.h"
#include "toolchain/components/locomotion/SwipeControlComponent.h"
#include "toolchain/components/oniontracker/OnionTrackerToolLogic.h"

#include <cstdio>

OnionTrackerToolScene::OnionTrackerToolScene(Tool* tool) : DefaultToolScene(tool) {}

void OnionTrackerToolScene::Init(const pugi::xml_node& element)
{
    DefaultToolScene::Init(element);
    m_dial.m_slotCount[0] = kDialSlots;
    m_dial.m_wrap = true;
    m_dial.m_inertia[0] = false;
    m_dial.m_angle[0] = 0.0f;
    m_dial.m_onSlotChanged = [this] {
        if (SwipeControlComponent* swipe = GetTool()->GetSwipeControl())
            swipe->CancelSwipe();
    };
    m_previousDialSlot = m_dial.m_currentSlot[0];
    m_frameSkip = 1;
    m_screen.Init();
    m_colorIndex = 0;
}

bool OnionTrackerToolScene::ButtonTouched(TQ::VR::IControllerPtr controller, TQ::VR::IControllerPtr,
                                          TQ::VR::IController::Button button)
{
    if (button == TQ::VR::IController::Pad)
        m_dial.BeginTouch(controller);
    return true;
}

bool OnionTrackerToolScene::ButtonUntouched(TQ::VR::IControllerPtr, TQ::VR::IControllerPtr,
                                            TQ::VR::IController::Button button)
{
    if (button == TQ::VR::IController::Pad)
        m_dial.m_touching = false;
    return true;
}

void OnionTrackerToolScene::SetColorIndex(int index)
{
    if (m_colorIndex != kEraser)
        m_previousColorIndex = m_colorIndex;
    m_colorIndex = index;
}

int OnionTrackerToolScene::DialStep(int oldSlot, int newSlot)
{
    const int last = kDialSlots - 1;
    if ((oldSlot == 0 && newSlot == last) || (newSlot < oldSlot && !(oldSlot == last && newSlot == 0)))
        return 1;
    if ((oldSlot == last && newSlot == 0) || newSlot > oldSlot)
        return -1;
    return 0;
}

std::string OnionTrackerToolScene::ScreenText(int frame, int skip)
{
    char text[128];
    std::snprintf(text, sizeof(text), "Frame: <c#a0a010ff>%d</c><n>Frame Skip: <c#a0a010ff>%d</c>", frame, skip);
    return text;
}

void OnionTrackerToolScene::Update(float seconds)
{
    const Core* core = GetTool()->GetCore();
    VoxelProject* project = core ? core->GetCurrentProject() : nullptr;
    if (!project)
        return;
    m_dial.Update(GetTool()->GetController(), seconds);
    const int oldSlot = m_previousDialSlot;
    const int newSlot = m_dial.m_currentSlot[0];
    m_previousDialSlot = newSlot;
    // A frame outside the series is ignored: the dial does not wrap around time.
    if (const int step = DialStep(oldSlot, newSlot))
        project->LoadFrame(project->GetCurrentFrameId() + step * m_frameSkip, true);
    m_screen.Render({{ScreenText(project->GetCurrentFrameId() + 1, m_frameSkip), {10.0f, 25.0f}}});
}

void OnionTrackerToolScene::LoadControllerModel(bool right)
{
    DefaultToolScene::LoadControllerModel(right);
    m_screen.AttachTo(GetControllerModel());
}

void OnionTrackerToolScene::Draw(RenderQueue& queue, const TQ::Camera& camera)
{
    DefaultToolScene::Draw(queue, camera);
    // An unplaced model has no screen to show.
    if (!GetTool()->GetController())
        return;
    m_screen.Draw(camera);
    DrawTipMarker();
}

void OnionTrackerToolScene::DrawTipMarker()
{
    const Core* core = GetTool()->GetCore();
    GeometryRenderer* renderer = core ? core->GetGeometryRenderer() : nullptr;
    if (!renderer)
        return;
    const glm::vec3 tip = GetControllerTip(GetTool()->GetController());
    const std::shared_ptr<Toolchain> toolchain = GetTool()->GetToolchain().lock();
    IToolchainGeometrySharing* sharing = toolchain ? toolchain->GetServices().geometrySharing : nullptr;
    if (m_colorIndex == kEraser)
    {
        DrawAxisCross(*renderer, sharing, tip, 0.01f, 0.001f, glm::ivec4(255, 0, 0, 255));
        return;
    }
    const float multiplier = ConfigManager::GetFloatVariable("radiusMultiplier");
    const OnionTrackerToolLogic* logic = GetTool()->GetComponent<OnionTrackerToolLogic>();
    const bool recolouring = logic && logic->GetColorSeriesMode();
    renderer->AddVertex(tip, (recolouring ? 0.003f : 0.001f) * multiplier,
                        glm::ivec4(GetOnionColorValue(m_colorIndex), 255));
    if (recolouring)
    {
        if (sharing)
            sharing->ShareSpheres(*renderer);
        renderer->CommitSpheres();
    }
    else
    {
        if (sharing)
            sharing->SharePoints(*renderer);
        renderer->CommitPoints();
    }
}
