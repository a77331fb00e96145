#include "toolchain/components/measuringtool/MeasuringToolScene.h"

#include "core/Core.h"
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
constexpr float kTextX = 10.0f;
const glm::ivec4 kWarningColour(255, 0, 0, 255);
const glm::ivec4 kModeColour(0, 255, 0, 255);
const glm::ivec4 kValueColour(255, 255, 255, 255);
const char* const kFontStyle = "Regular";

std::string ValueLine(const char* name, float value)
{
    std::array<char, 96> line{};
    std::snprintf(line.data(), line.size(), "%s: <c#a0a010ff>%1.2f</c>", name, double(value));
    return line.data();
}
} // namespace

MeasuringToolScene::MeasuringToolScene(Tool* tool) : DefaultToolScene(tool) {}

MeasuringToolScene::~MeasuringToolScene() = default;

void MeasuringToolScene::Init(const pugi::xml_node& element)
{
    DefaultToolScene::Init(element);
    // Without a graphics driver there is no screen to write on.
    if (TQ::GLEntryPointsLoaded())
    {
        m_screenReady = m_screen.Init(kScreenWidth, kScreenHeight, false, true, true, false) == 0;
        m_screenShader = ShaderCache::GetInstance().GetProgram("TabletScreenShader.fs", "TabletScreenShader.vs", "");
    }
}

void MeasuringToolScene::LoadControllerModel(bool right)
{
    DefaultToolScene::LoadControllerModel(right);
    const std::shared_ptr<SceneNode> model = GetControllerModel();
    m_displayNode = model ? model->FindChild(kDisplayNode) : nullptr;
    // Drawn only in the screen pass, with the screen as its texture.
    if (m_displayNode)
        m_displayNode->SetVisible(false);
}

void MeasuringToolScene::Update(float seconds)
{
    DefaultToolScene::Update(seconds);
    RenderScreen();
}

std::vector<MeasuringToolScene::ScreenLine> MeasuringToolScene::ScreenLines(bool hasProject) const
{
    if (!hasProject)
        return {{"Load Project", 30.0f, kWarningColour}};
    if (m_mode == kAngleMode)
        return {{"Angle Mode", 20.0f, kModeColour}, {ValueLine("Angle", m_angle), 45.0f, kValueColour}};
    return {{"Distance Mode", 20.0f, kModeColour},
            {ValueLine("Local", m_local), 45.0f, kValueColour},
            {ValueLine("Total", m_total), 65.0f, kValueColour}};
}

void MeasuringToolScene::RenderScreen()
{
    if (!m_screenReady)
        return;
    const Core* core = GetTool()->GetCore();
    const bool hasProject = core && core->GetCurrentProject();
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
    const int32_t style = text.GetFontStyleIndex(kFontStyle);
    for (const ScreenLine& line : ScreenLines(hasProject))
        text.AddText(line.text, line.colour, style, glm::vec2(kTextX, line.y), 0, false);
    text.Flush();
}

void MeasuringToolScene::Draw(RenderQueue& queue, const TQ::Camera& camera)
{
    const TQ::VR::IControllerPtr controller = GetTool()->GetController();
    DrawController(GetModel(), controller, queue);
    DrawHighlightedSurface(camera);
    queue.Flush(camera);
    // An unplaced model has no screen to show.
    if (controller)
        DrawScreen(camera);
}

void MeasuringToolScene::DrawScreen(const TQ::Camera& camera)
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
