#include "toolchain/components/countingtool/CountingToolScene.h"

#include "core/Core.h"
#include "foundation/countingpointmanager/CountingPointManager.h"
#include "projects/voxelproject/VoxelProject.h"
#include "toolchain/Tool.h"
#include "tqframework/tqscene/SceneNode.h"

#include <array>
#include <cstdio>

namespace
{
const glm::vec2 kCountingFirstLine(10.0f, 30.0f);
const glm::vec2 kCountingSecondLine(10.0f, 60.0f);
} // namespace

CountingToolScene::CountingToolScene(Tool* tool) : DefaultToolScene(tool) {}

CountingToolScene::~CountingToolScene() = default;

void CountingToolScene::Init(const pugi::xml_node& element)
{
    DefaultToolScene::Init(element);
    m_color = 0;
    m_savedColor = 0;
    m_screen.Init();
}

void CountingToolScene::SetColor(int color)
{
    m_savedColor = m_color;
    m_color = color;
}

void CountingToolScene::LoadControllerModel(bool right)
{
    DefaultToolScene::LoadControllerModel(right);
    const std::shared_ptr<SceneNode> model = GetControllerModel();
    m_trackpadNode = model ? model->FindChild("trackpad") : nullptr;
    m_arrowNode = model ? model->FindChild("arrow") : nullptr;
    m_screen.AttachTo(model);
}

std::string CountingToolScene::ColorLine(int color)
{
    return "<c#a0a010ff>Color:</c> " + CountingPointManager::GetColorNameByID(color % 8);
}

std::string CountingToolScene::CountLine(int count)
{
    std::array<char, 64> line{};
    std::snprintf(line.data(), line.size(), "<c#a0a010ff>Count:</c> %d", count);
    return line.data();
}

int CountingToolScene::CountOf(const std::map<int, int>& counts, int color)
{
    const auto found = counts.find(color);
    return found == counts.end() ? 0 : found->second;
}

void CountingToolScene::Update(float)
{
    const Core* core = GetTool()->GetCore();
    const VoxelProject* project = core ? core->GetCurrentProject() : nullptr;
    const std::shared_ptr<CountingPointManager> store = project ? project->GetCountingPointManager() : nullptr;
    // Without a project the screen keeps what it showed last.
    if (!store)
        return;
    DrawScreen(CountOf(store->GetCountMap(), GetColor()));
}

void CountingToolScene::DrawScreen(int count)
{
    if (GetColor() == kEraser)
        m_screen.Render({{kEraserLine, kCountingFirstLine}});
    else
        m_screen.Render({{ColorLine(GetColor()), kCountingFirstLine}, {CountLine(count), kCountingSecondLine}});
}

void CountingToolScene::Draw(RenderQueue& queue, const TQ::Camera& camera)
{
    DefaultToolScene::Draw(queue, camera);
    // An unplaced model has no screen to show.
    if (GetTool()->GetController())
        m_screen.Draw(camera);
}

void CountingToolScene::DrawAttachedModel(ControllerModel& model, RenderQueue& queue,
                                          TQ::VR::IControllerPtr controller)
{
    for (SceneNode* node : {m_arrowNode, m_trackpadNode})
        if (node)
        {
            node->SetLocalMatrix(glm::mat4(1.0f));
            node->SetDirty();
        }
    DefaultToolScene::DrawAttachedModel(model, queue, std::move(controller));
}
