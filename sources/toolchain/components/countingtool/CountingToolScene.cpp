#include "toolchain/components/countingtool/CountingToolScene.h"

#include "core/Core.h"
#include "foundation/countingpointmanager/CountingPointManager.h"
#include "projects/voxelproject/VoxelProject.h"
#include "toolchain/Tool.h"
#include "toolchain/components/ScreenDrawState.h"
#include "tqframework/GLHelpers.h"
#include "tqframework/tqscene/SceneNode.h"
#include "tqframework/tqshader/Shader.h"
#include "tqframework/tqshader/ShaderCache.h"
#include "tqframework/tqtextengine/TextEngine.h"

#include <epoxy/gl.h>

#include <array>
#include <cstdio>

namespace
{
const glm::ivec4 kCountingTextColor(255, 255, 255, 255);
const glm::vec2 kCountingFirstLine(10.0f, 30.0f);
const glm::vec2 kCountingSecondLine(10.0f, 60.0f);
const char* const kCountingFontStyle = "Regular";
} // namespace

CountingToolScene::CountingToolScene(Tool* tool) : DefaultToolScene(tool) {}

CountingToolScene::~CountingToolScene() = default;

void CountingToolScene::Init(const pugi::xml_node& element)
{
    DefaultToolScene::Init(element);
    m_color = 0;
    m_savedColor = 0;
    // Without a graphics driver there is no screen to write on.
    if (TQ::GLEntryPointsLoaded())
    {
        m_screenReady = m_screen.Init(kScreenWidth, kScreenHeight, false, true, true, false) == 0;
        m_screenShader = ShaderCache::GetInstance().GetProgram("TabletScreenShader.fs", "TabletScreenShader.vs", "");
    }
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
    m_displayNode = model ? model->FindChild("display") : nullptr;
    // Drawn only in the screen pass, with the screen as its texture.
    if (m_displayNode)
        m_displayNode->SetVisible(false);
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
    if (!m_screenReady)
        return;
    const ScreenDrawState kept;
    m_screen.Bind();
    glViewport(0, 0, kScreenWidth, kScreenHeight);
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    TextEngine& text = TextEngine::GetInstance();
    if (!text.IsInitialised())
        return;
    glEnable(GL_BLEND);
    glBlendEquation(GL_FUNC_ADD);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glDisable(GL_DEPTH_TEST);
    text.SetDPI(72, 72);
    text.SetViewportSize(glm::ivec2(kScreenWidth, kScreenHeight));
    const int32_t style = text.GetFontStyleIndex(kCountingFontStyle);
    if (GetColor() == kEraser)
        text.AddText(kEraserLine, kCountingTextColor, style, kCountingFirstLine, 0, false);
    else
    {
        text.AddText(ColorLine(GetColor()), kCountingTextColor, style, kCountingFirstLine, 0, false);
        text.AddText(CountLine(count), kCountingTextColor, style, kCountingSecondLine, 0, false);
    }
    text.Flush();
}

void CountingToolScene::Draw(RenderQueue& queue, const TQ::Camera& camera)
{
    const TQ::VR::IControllerPtr controller = GetTool()->GetController();
    DrawController(GetModel(), controller, queue);
    DrawHighlightedSurface(camera);
    queue.Flush(camera);
    // An unplaced model has no screen to show.
    if (controller)
        ShowScreenOnDisplay(camera);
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

void CountingToolScene::ShowScreenOnDisplay(const TQ::Camera& camera)
{
    // A model without a "display" node has nowhere to show the screen.
    if (!m_displayNode || !m_screenShader || !m_screenReady)
        return;
    if (TQ::Shader::s_currentProgram != m_screenShader->GetProgramID())
        m_screenShader->Use();
    const TQ::Shader::UniformInfo texture = m_screenShader->GetUniform("u_texture");
    if (texture.location != -1)
        glUniform1i(texture.location, 0);
    m_screen.BindColorTexture(0);
    m_displayNode->SetVisible(true);
    m_screenQueue.Add(m_displayNode);
    m_screenQueue.FlushWith(camera, m_screenShader, true);
    m_displayNode->SetVisible(false);
}
