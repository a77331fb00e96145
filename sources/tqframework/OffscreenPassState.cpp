#include "tqframework/OffscreenPassState.h"

#include <epoxy/gl.h>

namespace TQ
{
namespace
{
void SetEnabled(GLenum capability, bool enabled)
{
    enabled ? glEnable(capability) : glDisable(capability);
}
} // namespace

OffscreenPassState::OffscreenPassState()
{
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &m_drawFramebuffer);
    glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &m_readFramebuffer);
    glGetIntegerv(GL_VIEWPORT, m_viewport);
    glGetFloatv(GL_COLOR_CLEAR_VALUE, m_clearColour);
    GLboolean mask[4] = {GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE};
    glGetBooleanv(GL_COLOR_WRITEMASK, mask);
    for (int i = 0; i < 4; ++i)
        m_colourMask[i] = mask[i];
    m_blend = glIsEnabled(GL_BLEND) == GL_TRUE;
    m_depthTest = glIsEnabled(GL_DEPTH_TEST) == GL_TRUE;
    m_cullFace = glIsEnabled(GL_CULL_FACE) == GL_TRUE;
    m_scissorTest = glIsEnabled(GL_SCISSOR_TEST) == GL_TRUE;
    m_stencilTest = glIsEnabled(GL_STENCIL_TEST) == GL_TRUE;

    glDisable(GL_CULL_FACE);
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_STENCIL_TEST);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
}

OffscreenPassState::~OffscreenPassState()
{
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, GLuint(m_drawFramebuffer));
    glBindFramebuffer(GL_READ_FRAMEBUFFER, GLuint(m_readFramebuffer));
    glViewport(m_viewport[0], m_viewport[1], m_viewport[2], m_viewport[3]);
    glClearColor(m_clearColour[0], m_clearColour[1], m_clearColour[2], m_clearColour[3]);
    glColorMask(m_colourMask[0], m_colourMask[1], m_colourMask[2], m_colourMask[3]);
    SetEnabled(GL_BLEND, m_blend);
    SetEnabled(GL_DEPTH_TEST, m_depthTest);
    SetEnabled(GL_CULL_FACE, m_cullFace);
    SetEnabled(GL_SCISSOR_TEST, m_scissorTest);
    SetEnabled(GL_STENCIL_TEST, m_stencilTest);
}
} // namespace TQ
