#pragma once

#include <epoxy/gl.h>

// The caller's target, viewport and the states a controller screen's text needs,
// put back when the screen has been written. Include in .cpp files only.
class ScreenDrawState
{
public:
    ScreenDrawState()
    {
        glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &m_drawFramebuffer);
        glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &m_readFramebuffer);
        glGetIntegerv(GL_VIEWPORT, m_viewport);
        glGetFloatv(GL_COLOR_CLEAR_VALUE, m_clearColor);
        m_blend = glIsEnabled(GL_BLEND);
        m_depthTest = glIsEnabled(GL_DEPTH_TEST);
    }
    ~ScreenDrawState()
    {
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, GLuint(m_drawFramebuffer));
        glBindFramebuffer(GL_READ_FRAMEBUFFER, GLuint(m_readFramebuffer));
        glViewport(m_viewport[0], m_viewport[1], m_viewport[2], m_viewport[3]);
        glClearColor(m_clearColor[0], m_clearColor[1], m_clearColor[2], m_clearColor[3]);
        m_blend ? glEnable(GL_BLEND) : glDisable(GL_BLEND);
        m_depthTest ? glEnable(GL_DEPTH_TEST) : glDisable(GL_DEPTH_TEST);
    }
    ScreenDrawState(const ScreenDrawState&) = delete;
    ScreenDrawState& operator=(const ScreenDrawState&) = delete;

private:
    GLint m_drawFramebuffer = 0;
    GLint m_readFramebuffer = 0;
    GLint m_viewport[4] = {0, 0, 0, 0};
    GLfloat m_clearColor[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    GLboolean m_blend = GL_FALSE;
    GLboolean m_depthTest = GL_FALSE;
};
