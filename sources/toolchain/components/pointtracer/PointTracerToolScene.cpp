#include "toolchain/components/pointtracer/PointTracerToolScene.h"

#include "core/Core.h"
#include "foundation/pointtracemanager/PointTraceManager.h"
#include "projects/voxelproject/VoxelProject.h"
#include "toolchain/Tool.h"
#include "toolchain/components/locomotion/SwipeControlComponent.h"
#include "toolchain/components/pointtracer/PointTracerToolMenuHandler.h"
#include "tqframework/tqscene/SceneNode.h"

#include <glm/geometric.hpp>
#include <glm/gtc/matrix_transform.hpp>

#include <cmath>
#include <cstdio>

namespace
{
// The target is compared with the project, and loaded, every 100 ms at most.
constexpr int kTracerTickMilliseconds = 100;
} // namespace

PointTracerToolScene::PointTracerToolScene(Tool* tool) : DefaultToolScene(tool) {}

void PointTracerToolScene::Init(const pugi::xml_node& element)
{
    DefaultToolScene::Init(element);
    m_screen.Init();
    m_touching = false;
    m_color = 0;
    m_rememberedColor = 0;
    m_dial.Reset();
    m_milliseconds = 0;
    m_pendingLoad = false;
}

bool PointTracerToolScene::ButtonTouched(TQ::VR::IControllerPtr controller, TQ::VR::IControllerPtr,
                                         TQ::VR::IController::Button)
{
    m_touching = true;
    m_dial.Aim(controller);
    return true;
}

bool PointTracerToolScene::ButtonUntouched(TQ::VR::IControllerPtr, TQ::VR::IControllerPtr,
                                           TQ::VR::IController::Button)
{
    m_touching = false;
    return true;
}

void PointTracerToolScene::SetColor(int color)
{
    if (m_color != kEraser)
        m_rememberedColor = m_color;
    m_color = color;
    SelectInMenu();
}

void PointTracerToolScene::RestoreColor()
{
    m_color = m_rememberedColor;
    SelectInMenu();
}

void PointTracerToolScene::SelectInMenu()
{
    if (auto* menu = dynamic_cast<PointTracerToolMenuHandler*>(GetMenuHandler()))
        menu->SelectColor(m_color);
}

int PointTracerToolScene::GetColorIndex() const
{
    return ((m_color % 8) + 8) % 8;
}

std::string PointTracerToolScene::GetColorName() const
{
    return PointTraceManager::GetColorNameByID(GetColorIndex());
}

void PointTracerToolScene::Update(float seconds)
{
    m_milliseconds += int(seconds * 1000.0f);
    m_dial.Turn(GetTool()->GetController(), m_touching, seconds);

    const Core* core = GetTool()->GetCore();
    VoxelProject* project = core ? core->GetCurrentProject() : nullptr;
    if (!project)
    {
        m_targetFrame = 0;
        return;
    }
    const int frameCount = project->GetFrameCount();
    int step = std::max(1, int(project->GetPlayback().GetFrameHzValue()));
    if (step > frameCount)
        step = 1;
    if (const int turned = m_dial.TakeStep())
    {
        const TQ::VR::IControllerPtr& controller = GetTool()->GetController();
        if (controller)
            controller->SetVibration(0.5f, 0);
        m_pendingLoad = true;
        // A clockwise eighth of a turn steps forward by the playback rate.
        m_targetFrame -= turned * step;
        if (SwipeControlComponent* swipe = GetTool()->GetSwipeControl())
            swipe->CancelSwipe();
        m_targetFrame = frameCount > 0 ? (m_targetFrame + frameCount) % frameCount : 0;
        if (m_targetFrame <= 0)
            m_targetFrame = 0;
    }

    if (m_milliseconds > kTracerTickMilliseconds)
    {
        m_milliseconds = 0;
        const int current = project->GetCurrentFrameId();
        if (project->GetType() != BaseProject::Voxel || current == m_targetFrame)
            m_pendingLoad = false;
        else if (project->GetPlayback().IsPlaying())
        {
            m_targetFrame = current;
            m_pendingLoad = false;
        }
        else if (project->GetPlayback().IsBusy())
        {
        }
        else if (m_pendingLoad)
        {
            project->LoadFrame(m_targetFrame, true);
            m_pendingLoad = false;
        }
        else
            m_targetFrame = current;
    }
    m_screen.Render(ScreenLines());
}

std::vector<ControllerScreen::Line> PointTracerToolScene::ScreenLines() const
{
    char frame[64];
    std::snprintf(frame, sizeof(frame), "Frame: <c#a0a010ff>%d</c>", m_targetFrame);
    const std::string mode = GetColorIndex() == kEraser ? std::string("<c#aa2222ff>ERASER MODE</c>")
                                                        : "Color: <c#a0a010ff>" + GetColorName() + "</c>";
    return {{frame, {10.0f, 30.0f}}, {mode, {10.0f, 60.0f}}};
}

void PointTracerToolScene::LoadControllerModel(bool right)
{
    DefaultToolScene::LoadControllerModel(right);
    const std::shared_ptr<SceneNode> model = GetControllerModel();
    m_trackpadNode = model ? model->FindChild("trackpad") : nullptr;
    m_arrowNode = model ? model->FindChild("arrow") : nullptr;
    m_screen.AttachTo(model);
}

void PointTracerToolScene::Draw(RenderQueue& queue, const TQ::Camera& camera)
{
    DefaultToolScene::Draw(queue, camera);
    // An unplaced model has no screen to show.
    if (GetTool()->GetController())
        m_screen.Draw(camera);
}

void PointTracerToolScene::DrawAttachedModel(ControllerModel& model, RenderQueue& queue,
                                             TQ::VR::IControllerPtr controller)
{
    if (m_trackpadNode)
    {
        m_trackpadNode->SetLocalMatrix(glm::rotate(glm::mat4(1.0f), m_dial.GetAngle(), glm::vec3(0.0f, 0.0f, 1.0f)));
        m_trackpadNode->SetDirty();
    }
    if (m_arrowNode)
    {
        m_arrowNode->SetLocalMatrix(glm::mat4(1.0f));
        m_arrowNode->SetDirty();
    }
    DefaultToolScene::DrawAttachedModel(model, queue, controller);
}
