#include "toolchain/components/ControllerScreen.h"

#include "tqframework/GLHelpers.h"
#include "tqframework/OffscreenPassState.h"
#include "tqframework/tqscene/SceneNode.h"
#include "tqframework/tqshader/Shader.h"
#include "tqframework/tqshader/ShaderCache.h"
#include "tqframework/tqtextengine/TextEngine.h"

#include <epoxy/gl.h>

ControllerScreen::ControllerScreen() = default;

ControllerScreen::~ControllerScreen() = default;

void ControllerScreen::Init()
{
    if (!TQ::GLEntryPointsLoaded())
        return;
    m_ready = m_target.Init(kWidth, kHeight, false, true, true, false) == 0;
    m_shader = ShaderCache::GetInstance().GetProgram("TabletScreenShader.fs", "TabletScreenShader.vs", "");
}

void ControllerScreen::AttachTo(const std::shared_ptr<SceneNode>& model)
{
    m_displayNode = model ? model->FindChild(kDisplayNode) : nullptr;
    // Drawn only in the screen pass, with the screen as its texture.
    if (m_displayNode)
        m_displayNode->SetVisible(false);
}

void ControllerScreen::Render(const std::vector<Line>& lines)
{
    if (!m_ready)
        return;
    const TQ::OffscreenPassState kept;
    m_target.Bind();
    glViewport(0, 0, kWidth, kHeight);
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
    text.SetViewportSize(glm::ivec2(kWidth, kHeight));
    for (const Line& line : lines)
        text.AddText(line.text, line.colour, text.GetFontStyleIndex(line.style), line.position, line.flags,
                     line.fromNative);
    text.Flush();
}

void ControllerScreen::Draw(const TQ::Camera& camera)
{
    if (!m_displayNode || !m_shader || !m_ready)
        return;
    if (TQ::Shader::s_currentProgram != m_shader->GetProgramID())
        m_shader->Use();
    const TQ::Shader::UniformInfo texture = m_shader->GetUniform("u_texture");
    if (texture.location != -1)
        glUniform1i(texture.location, 0);
    m_target.BindColorTexture(0);
    m_displayNode->SetVisible(true);
    m_queue.Add(m_displayNode);
    m_queue.FlushWith(camera, m_shader, true);
    m_displayNode->SetVisible(false);
}
