#include "virtualdisplay/VirtualDisplay.h"

#include "configsettings/ConfigManager.h"
#include "sharedconstants/RadialDirections.h"
#include "tqframework/camera/Camera.h"
#include "tqframework/profiler/FrameStatistics.h"
#include "tqframework/tqfbo.h"
#include "tqframework/tqscene/FlipMenuSphere.h"
#include "tqframework/tqscene/MeshBuffers.h"
#include "tqframework/tqshader/Shader.h"

#include <epoxy/gl.h>
#include <glm/gtc/constants.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

#include <algorithm>
#include <cmath>

using namespace VirtualDisplayViews;

namespace
{
// Views 0 to 5 fade in over this many milliseconds after TrigerFadeOut.
constexpr uint64_t kFadeMilliseconds = 500;
// Radial menus and their markers grow from nothing over this many milliseconds.
constexpr uint64_t kGrowMilliseconds = 200;
// The radial panel's share of its placement's size when fully grown.
constexpr float kRadialPanelScale = 0.65f;
constexpr float kMarkerDistance = 0.1f;
const glm::vec4 kLitMarker(0.3f, 0.61f, 0.74f, 0.4f);
const glm::vec4 kDarkMarker(0.235f, 0.235f, 0.235f, 0.275f);

glm::mat4 Scale(float s)
{
    return glm::scale(glm::mat4(1.0f), glm::vec3(s));
}

float Elapsed(uint64_t now, uint64_t start, uint64_t cap)
{
    // Unsigned, as the clock is: a start in the future counts as long past.
    return static_cast<float>(std::min(now - start, cap));
}

// The section-marker views also light the up (down) section for the two diagonals
// beside it, so the row the selection lies in shows.
bool IsMarkerLit(int section, int selected, bool markerView)
{
    if (section == selected)
        return true;
    if (!markerView)
        return false;
    return (section == 0 && (selected == 4 || selected == 5)) || (section == 1 && (selected == 6 || selected == 7));
}
} // namespace

float VirtualDisplay::RadialGrowth(int index) const
{
    return Elapsed(Now(), m_radialStart[index], kGrowMilliseconds) / static_cast<float>(kGrowMilliseconds);
}

void VirtualDisplay::DrawPanel(const glm::mat4& viewProjection, const Panel& panel, const glm::vec4& colour)
{
    const FBO* target = m_viewFbo[panel.view].get();
    if (!target || !target->GetTexture())
        return;
    TQ::Shader& shader = *m_panelShader;
    const glm::mat4 wvp = viewProjection * panel.world;
    if (shader.u_WVP.location != -1)
        glUniformMatrix4fv(shader.u_WVP.location, 1, GL_FALSE, glm::value_ptr(wvp));
    if (shader.u_color.location != -1)
        glUniform4fv(shader.u_color.location, 1, glm::value_ptr(colour));
    target->GetTexture()->Bind(0);
    if (m_sizeLocation != -1)
        glUniform2fv(m_sizeLocation, 1, glm::value_ptr(panel.size));
    if (m_angleLocation != -1)
        glUniform1f(m_angleLocation, panel.angle);
    glDrawElements(GL_TRIANGLES, m_panelMesh->indexCount, GL_UNSIGNED_INT, nullptr);
    FrameStatistics::GetInstance().AddDrawCall();
    FrameStatistics::GetInstance().AddTriangles(m_panelMesh->indexCount / 3);
}

void VirtualDisplay::QueueRadialMarkers(int index, const glm::mat4& frame, bool markerView)
{
    if (!m_markerSpheres || m_markersQueued)
        return;
    const int selected = m_radialSelected[index];
    // The first controller's marker view shows its lit markers larger.
    const float litScale = markerView && index == 0 ? 1.25f : 1.1f;
    for (int section = 0; section < 8; ++section)
    {
        if (!m_radialSections[index].test(static_cast<size_t>(section)))
            continue;
        const bool lit = IsMarkerLit(section, selected, markerView);
        const glm::vec3 at = glm::vec3(frame * glm::vec4(kMarkerDistance * RadialDirectionToVector(section), 1.0f));
        glm::mat4 placement = frame * Scale(lit ? litScale : 1.0f);
        placement[3] = glm::vec4(at, 1.0f);
        m_markerSpheres->AddInstance(placement, lit ? kLitMarker : kDarkMarker);
    }
}

void VirtualDisplay::DrawRadialMenu(const glm::mat4& viewProjection, int index, glm::mat4& frame)
{
    const float t = RadialGrowth(index);
    frame = frame * Scale(t);
    Panel panel;
    panel.view = index == 0 ? kRadialFirst : kRadialSecond;
    panel.world = m_radialTransform[index] * Scale(kRadialPanelScale * t) * m_viewLocal[kRadialSlot];
    panel.size = glm::vec2(0.8f, 0.08f);
    panel.angle = 0.1f;
    DrawPanel(viewProjection, panel, glm::vec4(1.0f));
    QueueRadialMarkers(index, frame, false);
}

void VirtualDisplay::Draw(const TQ::Camera* camera, bool menuOpen, bool skipStencil)
{
    if (!camera || !m_panelShader || m_panelShader->GetProgramID() == TQ::Shader::kNoProgram || !m_panelMesh ||
        m_panelMesh->indexCount <= 0)
        return;
    // The wrist follows the first controller; with the main menu open a requested
    // re-placement happens and the display follows its grab handle.
    UpdatePlacement(menuOpen);

    const glm::mat4 viewProjection = camera->GetProjection() * camera->GetView();
    const float w = m_panelSize.x;
    const float h = m_panelSize.y;
    const float a = m_angle;

    TQ::Shader& shader = *m_panelShader;
    shader.Use();
    if (shader.u_texture.location != -1)
        glUniform1i(shader.u_texture.location, 0);
    if (m_curvedLocation != -1)
        glUniform1i(m_curvedLocation, 0);
    m_panelMesh->Bind();
    if (shader.a_pos.location != -1)
    {
        glEnableVertexAttribArray(static_cast<GLuint>(shader.a_pos.location));
        glVertexAttribPointer(static_cast<GLuint>(shader.a_pos.location), 2, GL_FLOAT, GL_FALSE,
                              static_cast<GLsizei>(sizeof(glm::vec2)), nullptr);
    }
    glDisable(GL_CULL_FACE);
    // The views hold their colours as the documents give them, already multiplied
    // by their alpha (the GUI pass blends them so): they go into the eye's target
    // as they are, not decoded once more, and not multiplied by the alpha again.
    const bool srgb = glIsEnabled(GL_FRAMEBUFFER_SRGB) == GL_TRUE;
    glDisable(GL_FRAMEBUFFER_SRGB);
    glEnable(GL_BLEND);
    glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    const glm::mat4 tilt = glm::rotate(glm::mat4(1.0f), glm::half_pi<float>(), glm::vec3(1.0f, 0.0f, 0.0f));
    glm::mat4 radialFrames[2] = {m_radialTransform[0] * tilt, m_radialTransform[1] * tilt};
    const float fade = Elapsed(Now(), m_fadeStart, kFadeMilliseconds) / static_cast<float>(kFadeMilliseconds);

    // The prompt and the tool list mark where they are drawn.
    if (!skipStencil)
    {
        glStencilMask(0xFF);
        glStencilFunc(GL_ALWAYS, 1, 0xFF);
    }
    const float b = ConfigManager::GetFloatVariable("menuBrightness");
    const glm::vec4 opaque(b, b, b, 1.0f);
    if (!m_viewHidden[kPrompt] && !m_promptPending)
        DrawPanel(viewProjection, {kPrompt, m_promptAnchor * m_viewLocal[kPromptSlot], {w, m_promptHeight}, 0.65f * a},
                  opaque);
    // The pointer finds the tool list across 0.52 a w either way, not w sin(0.52 a):
    // the half-angle is the one whose sine gives that width.
    const bool sideLocked = AnySideViewLocked();
    if ((menuOpen || sideLocked) && !m_viewHidden[kToolList])
        DrawPanel(viewProjection,
                  {kToolList, m_anchor * m_viewLocal[kToolListSlot], {w, 0.4f}, std::asin(std::min(0.52f * a, 1.0f))},
                  opaque);

    // Nothing behind them is drawn over them.
    if (!skipStencil)
    {
        glStencilMask(0);
        glStencilFunc(GL_NOTEQUAL, 1, 0xFF);
    }
    const glm::vec4 faded(b * fade, b * fade, b * fade, fade);
    const auto drawOnAnchor = [&](int view, glm::vec2 size, float angle) {
        if (!m_viewHidden[view])
            DrawPanel(viewProjection, {view, m_anchor * m_viewLocal[view], size, angle}, faded);
    };
    if (menuOpen)
    {
        drawOnAnchor(kMainScreen, {w, h}, a);
        drawOnAnchor(kStrip, {w, 0.12f}, 0.612f * a);
    }
    if (menuOpen || m_viewLocked[kToolMenuRight] || m_viewLocked[kStripRight])
    {
        drawOnAnchor(kToolMenuRight, {w, 0.4f}, 0.4f * a);
        drawOnAnchor(kStripRight, {w, 0.08f}, 0.4f * a);
    }
    if (menuOpen || m_viewLocked[kToolMenuLeft] || m_viewLocked[kStripLeft])
    {
        drawOnAnchor(kToolMenuLeft, {w, 0.4f}, 0.4f * a);
        drawOnAnchor(kStripLeft, {w, 0.08f}, 0.4f * a);
    }
    if (!m_viewHidden[kWrist] && HasController(0) && HasController(1))
        DrawPanel(viewProjection, {kWrist, m_wristTransform * m_viewLocal[kWristSlot], m_wristSize, m_wristAngle},
                  opaque);

    // The radial menus are the arcs round the controllers.
    if (m_curvedLocation != -1)
        glUniform1i(m_curvedLocation, 1);
    if (!m_viewHidden[kRadialSecond] && HasController(1))
        DrawRadialMenu(viewProjection, 1, radialFrames[1]);
    if (!m_viewHidden[kRadialFirst] && HasController(0))
        DrawRadialMenu(viewProjection, 0, radialFrames[0]);
    if (!m_viewHidden[kRadialMarkersSecond] && HasController(1))
    {
        radialFrames[1] = radialFrames[1] * Scale(RadialGrowth(1));
        QueueRadialMarkers(1, radialFrames[1], true);
    }
    if (!m_viewHidden[kRadialMarkersFirst] && HasController(0))
    {
        radialFrames[0] = radialFrames[0] * Scale(RadialGrowth(0));
        QueueRadialMarkers(0, radialFrames[0], true);
    }
    if (m_markerSpheres)
        m_markersQueued = true;

    if (shader.a_pos.location != -1)
        glDisableVertexAttribArray(static_cast<GLuint>(shader.a_pos.location));
    m_panelMesh->Unbind();
    if (srgb)
        glEnable(GL_FRAMEBUFFER_SRGB);
    glEnable(GL_CULL_FACE);
    glDisable(GL_BLEND);
    glEnable(GL_DEPTH_TEST);
    glDepthMask(GL_TRUE);
    if (!skipStencil)
    {
        glStencilMask(0xFF);
        glStencilFunc(GL_ALWAYS, 1, 0xFF);
    }
}
