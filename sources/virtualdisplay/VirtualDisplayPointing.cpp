#include "virtualdisplay/VirtualDisplay.h"

#include "tqframework/camera/VRWorldTransform.h"
#include "tqframework/events/EventManager.h"
#include "tqframework/tqassert.h"
#include "tqframework/tqfbo.h"
#include "tqframework/tqgui/GUIEvents.h"
#include "tqframework/tqscene/QuadProxy.h"
#include "tqframework/tqshader/Shader.h"
#include "virtualdisplay/VirtualDisplayHost.h"

#include <epoxy/gl.h>
#include <glm/geometric.hpp>
#include <glm/gtc/type_ptr.hpp>
#include <glm/mat3x3.hpp>
#include <glm/mat4x4.hpp>

#include <cfloat>
#include <cmath>

using namespace VirtualDisplayViews;

bool VirtualDisplay::s_outsidePress = false;

namespace
{
// The position of a move that tells a view the pointer has left it.
constexpr float kAway = FLT_MAX;

bool IsController(int controller)
{
    return controller == 0 || controller == 1;
}
} // namespace

MenuViewIntersection VirtualDisplay::Unknown()
{
    MenuViewIntersection miss;
    miss.distance = kMiss;
    miss.controller = kUnknownController;
    return miss;
}

int VirtualDisplay::GetMask(int view)
{
    return static_cast<int>(ChannelOf(view));
}

MenuViewIntersection VirtualDisplay::IntersectViewRect(const glm::mat4& view, float halfWidth, float halfHeight,
                                                       const glm::vec3& origin, const glm::vec3& direction)
{
    MenuViewIntersection result;
    result.distance = kMiss;
    const glm::vec3 normal = -glm::normalize(glm::vec3(view[2]));
    const float facing = glm::dot(normal, direction);
    // Along the panel, at its back, or a panel scaled to nothing.
    if (!(facing > 1e-6f))
        return result;
    const float t = glm::dot(glm::vec3(view[3]) - origin, normal) / facing;
    const glm::vec3 point = origin + t * direction;
    const glm::vec4 local = glm::inverse(view) * glm::vec4(point, 1.0f);
    if (local.y >= -halfHeight && local.y <= halfHeight && local.x >= -halfWidth && local.x <= halfWidth)
    {
        result.distance = t;
        result.position = glm::vec2(local.x / halfWidth, local.y / halfHeight);
    }
    return result;
}

MenuViewIntersection VirtualDisplay::TestView(int view, const glm::vec3& origin, const glm::vec3& direction,
                                              int controller)
{
    const float w = m_panelSize.x;
    const float h = m_panelSize.y;
    const float a = m_angle;
    glm::mat4 world(1.0f);
    float hw = 0.0f;
    float hh = 0.0f;
    switch (view)
    {
    case kMainScreen: world = m_anchor * m_viewLocal[0]; hw = std::sin(a) * w; hh = h; break;
    case kStrip: world = m_anchor * m_viewLocal[1]; hw = std::sin(0.612f * a) * w; hh = 0.12f; break;
    case kStripRight:
    case kStripLeft: world = m_anchor * m_viewLocal[view]; hw = std::sin(0.4f * a) * w; hh = 0.08f; break;
    case kToolMenuRight:
    case kToolMenuLeft: world = m_anchor * m_viewLocal[view]; hw = std::sin(0.4f * a) * w; hh = 0.4f; break;
    case kPrompt:
        world = m_promptAnchor * m_viewLocal[kPromptSlot];
        hw = std::sin(0.65f * a) * w;
        hh = m_promptHeight;
        break;
    case kToolList: world = m_anchor * m_viewLocal[kToolListSlot]; hw = 0.52f * a * w; hh = 0.4f; break;
    case kWrist:
        world = m_wristTransform * m_viewLocal[kWristSlot];
        hw = std::sin(m_wristAngle) * m_wristSize.x;
        hh = m_wristSize.y;
        break;
    default: break;
    }
    MenuViewIntersection hit = IntersectViewRect(world, hw, hh, origin, direction);
    hit.view = view;
    hit.controller = controller;
    m_cursorHidden[view][controller] = hit.distance < 0.0f;
    m_cursor[view][controller] = hit.position;
    return hit;
}

void VirtualDisplay::Choose(MenuViewIntersection& best, const MenuViewIntersection& candidate)
{
    // A later view must be strictly nearer to win.
    if ((candidate.distance > 0.0f && candidate.distance < best.distance) || best.distance < 0.0f)
        best = candidate;
}

MenuViewIntersection VirtualDisplay::GetIntersection(const TQ::VR::IControllerPtr& controller, bool menuOpen)
{
    int index = -1;
    if (controller && controller == m_controllers[0])
        index = 0;
    else if (controller && controller == m_controllers[1])
        index = 1;
    if (index < 0)
    {
        ZVASSERT(false, "[VirtualDisplay] Uknown controller");
        return Unknown();
    }
    const TQ::VRWorldTransform* world = m_host ? m_host->GetDisplayWorldTransform() : nullptr;
    glm::vec3 origin = controller->GetTipPosition();
    glm::mat4 orientation = controller->GetTransform();
    if (world)
    {
        origin = world->TransformPoint(origin);
        orientation = world->TransformMatrix(orientation);
    }
    const glm::vec3 direction = -glm::vec3(orientation[2]);
    return GetIntersection(origin, direction, index, menuOpen, false);
}

MenuViewIntersection VirtualDisplay::GetIntersection(const glm::vec3& origin, const glm::vec3& direction,
                                                     int controller)
{
    if (!IsController(controller))
        return Unknown();
    MenuViewIntersection best;
    best.distance = kMiss;
    best.controller = controller;
    if (!m_viewHidden[kStrip])
        best = TestView(kStrip, origin, direction, controller);
    if (!m_viewHidden[kMainScreen])
        Choose(best, TestView(kMainScreen, origin, direction, controller));
    const MenuViewIntersection wrist = TestView(kWrist, origin, direction, controller);
    Choose(best, wrist);
    if (best.view == kWrist)
    {
        // Pointing at the wrist menu hides the other hand's dot on the screen.
        for (int view : {0, 1, 2, 3, 4, 5, 6, 10, 11})
            m_cursorHidden[view][1] = true;
    }
    return best;
}

MenuViewIntersection VirtualDisplay::GetIntersection(const glm::vec3& origin, const glm::vec3& direction,
                                                     int controller, bool menuOpen, bool flag2)
{
    if (!IsController(controller))
        return Unknown();
    if (!m_viewHidden[kToolList] && (flag2 || menuOpen || AnySideViewLocked()))
        return TestView(kToolList, origin, direction, controller);
    if (!m_viewHidden[kPrompt])
        return TestView(kPrompt, origin, direction, controller);

    MenuViewIntersection best = TestView(kWrist, origin, direction, controller);
    auto testGroup = [&](int strip, int menu) {
        if (!m_viewHidden[strip])
            Choose(best, TestView(strip, origin, direction, controller));
        if (!m_viewHidden[menu])
            Choose(best, TestView(menu, origin, direction, controller));
    };
    if (menuOpen)
    {
        Choose(best, GetIntersection(origin, direction, controller));
        testGroup(kStripRight, kToolMenuRight);
        testGroup(kStripLeft, kToolMenuLeft);
    }
    else
    {
        if (m_viewLocked[kToolMenuRight] || (flag2 && !m_viewHidden[kStripRight]))
            testGroup(kStripRight, kToolMenuRight);
        if (m_viewLocked[kToolMenuLeft] || (flag2 && !m_viewHidden[kStripLeft]))
            testGroup(kStripLeft, kToolMenuLeft);
    }
    return best;
}

int VirtualDisplay::GetPrevIntersection(int controller) const
{
    return m_cursorOwner[controller == 0 ? 0 : 1];
}

template <class Event>
void VirtualDisplay::Send(const Event& event, int view) const
{
    const uint64_t mask = ChannelOf(view);
    TQ::EventManager* events = m_host ? m_host->GetDisplayEventManager() : nullptr;
    if (events && mask != 0)
        events->SendEvent(event, mask);
}

void VirtualDisplay::SendRelease(int view, int controller)
{
    GUIPointerButtonEvent release;
    release.pressed = false;
    release.pointerIndex = controller;
    m_pressed[view][controller] = false;
    Send(release, view);
}

void VirtualDisplay::CursorDown(const MenuViewIntersection& hit)
{
    if (!IsView(hit.view) || !IsController(hit.controller))
        return;
    if (!m_viewHidden[kToolList] && hit.distance < 0.0f)
    {
        // Remembered, so that a release outside as well closes the tool list.
        s_outsidePress = true;
        return;
    }
    GUIPointerButtonEvent press;
    press.pressed = true;
    press.pointerIndex = hit.controller;
    m_pressed[hit.view][hit.controller] = true;
    Send(press, hit.view);
}

void VirtualDisplay::CursorUp(const MenuViewIntersection& hit)
{
    if (!IsView(hit.view) || !IsController(hit.controller))
        return;
    if (m_viewHidden[kToolList] || hit.distance >= 0.0f)
        SendRelease(hit.view, hit.controller);
    else if (s_outsidePress)
        HideToolList();
    s_outsidePress = false;
}

void VirtualDisplay::CursorMove(const MenuViewIntersection& hit)
{
    const int v = hit.view;
    const int c = hit.controller;
    if (!IsView(v) || !IsController(c))
        return;
    const bool onView = hit.distance > 0.0f;
    if (onView)
    {
        int& owner = m_cursorOwner[c];
        if (owner != v && owner != -1)
        {
            // Moving onto another view lets go of what was pressed on the last one.
            for (int i = 0; i < kViewCount; ++i)
                if (m_pressed[i][c])
                    SendRelease(i, c);
        }
        owner = v;
        GUIPointerMoveEvent move;
        move.x = m_viewAspect[v] * m_cursor[v][c].x;
        move.y = m_cursor[v][c].y;
        move.pointerIndex = c;
        Send(move, v);
        m_hovered[v][c] = true;
    }
    for (int i = 0; i < kViewCount; ++i)
    {
        if (m_pressed[i][c] && hit.distance < 0.0f)
            SendRelease(i, c);
        // A miss leaves every view, also the one the miss happens to name.
        if (m_hovered[i][c] && (i != v || !onView))
        {
            GUIPointerMoveEvent away;
            away.x = kAway;
            away.y = kAway;
            away.pointerIndex = c;
            m_hovered[i][c] = false;
            Send(away, i);
        }
    }
}

void VirtualDisplay::CursorScroll(const MenuViewIntersection& hit, float amount)
{
    if (!IsView(hit.view) || !IsController(hit.controller) || !(hit.distance > 0.0f))
        return;
    GUIScrollEvent scroll;
    scroll.delta = amount;
    scroll.pointerBound = true;
    scroll.pointerIndex = hit.controller;
    Send(scroll, hit.view);
}

void VirtualDisplay::ReleaseCursor(int controller)
{
    if (!IsController(controller))
        return;
    for (int i = 0; i < kViewCount; ++i)
        if (m_pressed[i][controller])
            SendRelease(i, controller);
    m_cursorOwner[controller] = -1;
}

void VirtualDisplay::HideCursor(int controller)
{
    if (!IsController(controller))
        return;
    for (int i = 0; i < kViewCount; ++i)
        m_cursorHidden[i][controller] = true;
}

glm::vec2 VirtualDisplay::GetCursor(int view, int controller) const
{
    return IsView(view) && IsController(controller) ? m_cursor[view][controller] : glm::vec2(0.0f);
}

bool VirtualDisplay::IsCursorHidden(int view, int controller) const
{
    return !IsView(view) || !IsController(controller) || m_cursorHidden[view][controller];
}

void VirtualDisplay::DrawCursor(int view)
{
    const FBO* target = GetFrameBuffer(view);
    if (!target || !m_spriteShader || !m_spriteQuad)
        return;
    const glm::ivec2 size = target->GetSize();
    if (size.x <= 0 || size.y <= 0)
        return;
    TQ::Shader& shader = *m_spriteShader;
    shader.Use();
    if (m_laserTexture)
        m_laserTexture->Bind(0);
    if (shader.u_texture.location != -1)
        glUniform1i(shader.u_texture.location, 0);
    const glm::mat4 model(1.0f);
    if (shader.u_W.location != -1)
        glUniformMatrix4fv(shader.u_W.location, 1, GL_FALSE, glm::value_ptr(model));
    if (shader.u_color.location != -1)
        glUniform4f(shader.u_color.location, 1.0f, 1.0f, 1.0f, 1.0f);
    for (const char* flag : {"u_flipVertical", "u_alphaOnly"})
        if (const int location = shader.GetUniform(flag).location; location != -1)
            glUniform1i(location, 0);

    // The dot's soft edge blends over the document under it.
    const GLboolean blending = glIsEnabled(GL_BLEND);
    GLint source = GL_ONE;
    GLint destination = GL_ZERO;
    glGetIntegerv(GL_BLEND_SRC_RGB, &source);
    glGetIntegerv(GL_BLEND_DST_RGB, &destination);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    for (int c = 0; c < 2; ++c)
    {
        if (m_cursorHidden[view][c])
            continue;
        // 20 / size of the device range -1..1 is 10 pixels.
        glm::mat3 sprite(1.0f);
        sprite[0][0] = 20.0f / static_cast<float>(size.x);
        sprite[1][1] = 20.0f / static_cast<float>(size.y);
        sprite[2] = glm::vec3(m_cursor[view][c], 1.0f);
        if (shader.u_local2dTransform.location != -1)
            glUniformMatrix3fv(shader.u_local2dTransform.location, 1, GL_FALSE, glm::value_ptr(sprite));
        m_spriteQuad->Draw(&shader);
    }
    glBlendFunc(static_cast<GLenum>(source), static_cast<GLenum>(destination));
    if (!blending)
        glDisable(GL_BLEND);
}
