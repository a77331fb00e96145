#include "toolchain/components/meshreview/MeshReviewToolScene.h"

#include "core/Core.h"
#include "foundation/pointtracemanager/PointTraceManager.h"
#include "toolchain/Tool.h"
#include "tqframework/tqscene/SceneNode.h"

#include <glm/gtc/matrix_transform.hpp>

MeshReviewToolScene::MeshReviewToolScene(Tool* tool) : DefaultToolScene(tool) {}

void MeshReviewToolScene::Init(const pugi::xml_node& element)
{
    DefaultToolScene::Init(element);
    m_screen.Init();
    m_dial.Reset();
}

void MeshReviewToolScene::LoadControllerModel(bool right)
{
    DefaultToolScene::LoadControllerModel(right);
    const std::shared_ptr<SceneNode> model = GetControllerModel();
    m_trackpadNode = model ? model->FindChild("trackpad") : nullptr;
    m_arrowNode = model ? model->FindChild("arrow") : nullptr;
    m_screen.AttachTo(model);
}

void MeshReviewToolScene::Update(float seconds)
{
    const Core* core = GetTool()->GetCore();
    if (!core || !core->GetCurrentProject())
        return;
    const TQ::VR::IControllerPtr& controller = GetTool()->GetController();
    m_dial.Turn(controller, GetModelDescription().deviceState, seconds);
    if (m_dial.TakeStep() != 0 && controller)
        controller->SetVibration(kTickPulse, 0);
    m_screen.Render(ScreenLines());
}

std::vector<ControllerScreen::Line> MeshReviewToolScene::ScreenLines() const
{
    const int color = GetColorIndex();
    const std::string mode = color == kEraser
                                 ? std::string("<c#aa2222ff>ERASER MODE</c>")
                                 : "Color: <c#a0a010ff>" + PointTraceManager::GetColorNameByID(color) + "</c>";
    ControllerScreen::Line action{"Action: <c#a0a010ff>Count</c>", {10.0f, 20.0f}};
    action.style = "Small";
    ControllerScreen::Line chosen{mode, {10.0f, 60.0f}};
    chosen.style = "Small";
    return {action, chosen};
}

void MeshReviewToolScene::Draw(RenderQueue& queue, const TQ::Camera& camera)
{
    DefaultToolScene::Draw(queue, camera);
    // An unplaced model has no screen to show.
    if (GetTool()->GetController())
        m_screen.Draw(camera);
}

void MeshReviewToolScene::DrawAttachedModel(ControllerModel& model, RenderQueue& queue,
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
    DefaultToolScene::DrawAttachedModel(model, queue, std::move(controller));
}
