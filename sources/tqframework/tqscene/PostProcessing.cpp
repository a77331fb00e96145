#include "tqframework/tqscene/PostProcessing.h"

#include "configsettings/ConfigManager.h"
#include "tqframework/tqfbo.h"
#include "tqframework/tqscene/QuadProxy.h"
#include "tqframework/tqshader/Shader.h"
#include "tqframework/tqshader/ShaderCache.h"

#include <epoxy/gl.h>

namespace
{
void SetUniform(const TQ::Shader& program, const char* name, float value)
{
    const TQ::Shader::UniformInfo info = program.GetUniform(name);
    if (info.location != -1)
        glUniform1f(info.location, value);
}
} // namespace

PostProcessing::PostProcessing() = default;
PostProcessing::~PostProcessing() = default;

void PostProcessing::InitFxaa()
{
    m_quad.reset();
    TQ::Shader* program = ShaderCache::GetInstance().GetProgram("FxaaFilter.fs", "FxaaFilter.vs", "");
    m_filters.push_back({program, Fxaa});
    m_quad = std::make_unique<QuadProxy>();
    m_quad->Build(glm::vec2(0.0f), glm::vec2(1.0f));
}

void PostProcessing::SyncSettings()
{
    m_enabled[Fxaa] = ConfigManager::GetBoolVariable("FXAA");
}

bool PostProcessing::IsAnyFilterEnabled() const
{
    for (const auto& [kind, enabled] : m_enabled)
        if (enabled)
            return true;
    return false;
}

void PostProcessing::Draw()
{
    GLboolean depthWrites = GL_FALSE;
    glGetBooleanv(GL_DEPTH_WRITEMASK, &depthWrites);
    for (const Filter& filter : m_filters)
    {
        if (!m_enabled[filter.kind] || !filter.program)
            continue;
        filter.program->Use();
        if (filter.kind == Fxaa)
        {
            glEnable(GL_FRAMEBUFFER_SRGB);
            glDepthMask(GL_FALSE);
            const TQ::Shader& program = *filter.program;
            const TQ::Shader::UniformInfo texture = program.GetUniform("u_filterTexture");
            if (texture.location != -1)
                glUniform1i(texture.location, 0);
            const TQ::Shader::UniformInfo inverseSize = program.GetUniform("u_inverseFilterTextureSize");
            if (inverseSize.location != -1)
                glUniform3f(inverseSize.location, 1.0f / m_screenSize.x, 1.0f / m_screenSize.y, 0.0f);
            SetUniform(program, "u_fxaaSpanMax", 16.0f);
            SetUniform(program, "u_fxaaReduceMin", 1.0f / 12.0f);
            SetUniform(program, "u_fxaaReduceMul", 1.0f / 16.0f);
        }
        if (m_quad)
            m_quad->Draw(filter.program);
        if (depthWrites == GL_TRUE)
            glDepthMask(GL_TRUE);
    }
}

bool PostProcessing::Run(FBO& copy, const glm::ivec2& windowSize)
{
    SyncSettings();
    if (!IsAnyFilterEnabled())
        return false;
    GLint drawFramebuffer = 0;
    GLint readFramebuffer = 0;
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &drawFramebuffer);
    glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &readFramebuffer);
    // Resized first: a new size makes a new framebuffer, which is the one to bind.
    copy.Resize(windowSize.x, windowSize.y);
    copy.BindDraw();
    glBlitFramebuffer(0, 0, windowSize.x, windowSize.y, 0, 0, windowSize.x, windowSize.y, GL_COLOR_BUFFER_BIT,
                      GL_LINEAR);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    SetScreenSize(glm::vec2(windowSize));
    // Both bindings as they were: the eye's image is later read back from the framebuffer
    // it was drawn into, and a pass that left reading at the window's would lose it.
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, static_cast<GLuint>(drawFramebuffer));
    glBindFramebuffer(GL_READ_FRAMEBUFFER, static_cast<GLuint>(readFramebuffer));
    copy.BindColorTexture(0);
    Draw();
    return true;
}
