#include "virtualdisplay/VirtualDisplay.h"

#include "interactiveobject/InteractiveObject.h"
#include "taskmanager/taskmanager.h"
#include "tqframework/OffscreenPassState.h"
#include "tqframework/camera/Camera.h"
#include "tqframework/camera/VRWorldTransform.h"
#include "tqframework/tqfbo.h"
#include "tqframework/tqscene/MeshBuffers.h"
#include "tqframework/tqscene/QuadProxy.h"
#include "tqframework/tqshader/Shader.h"
#include "tqframework/tqshader/ShaderCache.h"
#include "tqframework/tqtextengine/TextEngine.h"
#include "tqframework/tqtexture/Clock.h"
#include "tqframework/tqtexture/TextureManager.h"
#include "virtualdisplay/PanelGrid.h"
#include "virtualdisplay/VirtualDisplayHost.h"
#include "virtualdisplay/ViewSizes.h"

#include <epoxy/gl.h>
#include <glm/gtc/matrix_transform.hpp>

#include <algorithm>
#include <cmath>
#include <tuple>
#include <vector>

using namespace VirtualDisplayViews;

namespace
{
constexpr float kPi = 3.14159265358979f;
// How far ahead of the eye, and how much lower, the display is placed.
constexpr float kDistanceAhead = 1.25f;
constexpr float kDrop = 0.1f;
// Tool menus open and close in 1 / 5 s.
constexpr float kToolMenuRate = 5.0f;
// Offsets of the side menus and strips along the arc, as fractions of the radius.
constexpr float kToolMenuOffset = 0.7017544f;
constexpr float kStripOffset = 0.6825938f;
// The navigation bar's half-height.
constexpr float kStripHalfHeight = 0.12f;
// How far the tool list stands in front of the tool menu it covers.
constexpr float kToolListAhead = 0.04f;

const glm::vec3 kX(1.0f, 0.0f, 0.0f);
const glm::vec3 kY(0.0f, 1.0f, 0.0f);

glm::mat4 T(float x, float y, float z)
{
    return glm::translate(glm::mat4(1.0f), glm::vec3(x, y, z));
}

glm::mat4 R(float angle, const glm::vec3& axis)
{
    return glm::rotate(glm::mat4(1.0f), angle, axis);
}

glm::mat4 S(float s)
{
    return glm::scale(glm::mat4(1.0f), glm::vec3(s));
}

// The quad from (0, 0) to (1, 1), texture coordinates alike, so that a sprite
// transform places its corner.
class UnitQuad : public QuadProxy
{
public:
    std::unique_ptr<float[]> MakeVertices(const glm::vec2& origin, const glm::vec2& size, int32_t& count) const override
    {
        count = 4;
        const float u0 = origin.x;
        const float v0 = origin.y;
        const float u1 = origin.x + size.x;
        const float v1 = origin.y + size.y;
        return std::unique_ptr<float[]>(new float[16]{
            0.0f, 0.0f, u0, v0, //
            0.0f, 1.0f, u0, v1, //
            1.0f, 1.0f, u1, v1, //
            1.0f, 0.0f, u1, v0, //
        });
    }
};
} // namespace

VirtualDisplay::VirtualDisplay() : m_self(std::make_shared<VirtualDisplay*>(this))
{
    m_viewLocal.fill(glm::mat4(1.0f));
    for (int view = 0; view < kViewCount; ++view)
    {
        m_viewHidden[view] = view >= kPrompt;
        m_cursorHidden[view][0] = m_cursorHidden[view][1] = true;
    }
}

VirtualDisplay::~VirtualDisplay()
{
    if (m_panelMesh)
        m_panelMesh->Release();
    // A queued prompt re-placement that runs later finds no display.
    *m_self = nullptr;
}

void VirtualDisplay::SetClock(Clock clock)
{
    m_clock = std::move(clock);
}

uint64_t VirtualDisplay::Now() const
{
    return m_clock ? m_clock() : TQ::GetTimeMilliseconds();
}

void VirtualDisplay::Init(IVirtualDisplayHost* host, TQ::IMaterialFactory* /*materials*/, int columns, int rows,
                          const glm::vec2& panelSize, float angle, const glm::ivec2& /*dpi*/)
{
    m_host = host;
    m_panelSize = panelSize;
    m_angle = angle;
    m_wristSize = glm::vec2(0.08f, 0.02f);
    m_wristAngle = 0.667f;
    m_wristScale = 1.0f;

    // The wrist view hangs under the first controller; the radial panel stands off its frame.
    m_viewLocal[kWristSlot] = R(-kPi / 2.0f, kX) * T(0.0f, -0.25f, 0.05f);
    m_viewLocal[kRadialSlot] = T(0.0f, 0.0f, 2.4f) * S(3.0f);

    m_cursorOwner[0] = m_cursorOwner[1] = -1;
    for (int view = 0; view < kViewCount; ++view)
    {
        m_viewFbo[view] = std::make_unique<FBO>();
        m_viewLocked[view] = false;
        for (int c = 0; c < 2; ++c)
        {
            m_pressed[view][c] = false;
            m_hovered[view][c] = false;
            m_cursorHidden[view][c] = true;
        }
    }
    ResetSize();
    m_dpi = glm::ivec2(72, 72);
    m_panelShader = ShaderCache::GetInstance().GetProgram("VirtualDisplay.fs", "VirtualDisplayCurved.vs", "");
    if (m_panelShader)
    {
        m_sizeLocation = m_panelShader->GetUniform("u_size").location;
        m_angleLocation = m_panelShader->GetUniform("u_angle").location;
        m_curvedLocation = m_panelShader->GetUniform("u_curved").location;
    }
    m_spriteShader = ShaderCache::GetInstance().GetProgram("SpriteTextured.fs", "SpriteTextured.vs", "");
    m_spriteQuad = std::make_unique<UnitQuad>();
    m_spriteQuad->Build(glm::vec2(0.0f), glm::vec2(1.0f));
    m_repositionRequested = true;
    m_laserTexture = TextureManager::GetInstance().GetTexture("LaserPointer.pvr", false);

    const float h = m_panelSize.y;
    m_handleOffset = T(0.0f, -h - 0.12f, -0.9f) * R(-0.1308997f, kX) * R(kPi, kY);
    m_handleOffsetInverse = glm::inverse(m_handleOffset);

    const PanelGrid grid = PanelGrid::Make(columns, rows);
    if (m_panelMesh)
        m_panelMesh->Release();
    m_panelMesh = std::make_unique<MeshBuffers>();
    if (!grid.indices.empty())
    {
        m_panelMesh->Create();
        m_panelMesh->Upload(grid.vertices.data(), static_cast<int32_t>(grid.vertices.size()),
                            static_cast<int32_t>(sizeof(glm::vec2)), grid.indices.data(),
                            static_cast<int32_t>(grid.indices.size()), 4);
    }
    ComputeViewPlacements();
}

void VirtualDisplay::ResetSize()
{
    const ViewSizes sizes = ViewSizes::Compute(m_panelSize, m_angle, m_promptHeight, m_wristScale);
    m_viewAspect = sizes.aspect;
    for (int view = 0; view < kViewCount; ++view)
        CreateTarget(view);
}

void VirtualDisplay::CreateTarget(int view)
{
    if (!m_viewFbo[view])
        return;
    const ViewSizes sizes = ViewSizes::Compute(m_panelSize, m_angle, m_promptHeight, m_wristScale);
    const glm::ivec2 pixels = sizes.pixels[view];
    if (pixels.x <= 0 || pixels.y <= 0)
        return;
    // Colour only, linear, RGBA, not sRGB.
    m_viewFbo[view]->Init(pixels.x, pixels.y, false, true, true, false);
}

void VirtualDisplay::ComputeViewPlacements()
{
    const float w = m_panelSize.x;
    const float h = m_panelSize.y;
    m_viewLocal[kMainScreen] = glm::mat4(1.0f);
    m_viewLocal[kStrip] = T(0.0f, -h - 0.17f, 0.05f) * R(0.2f, -kX);
    m_viewLocal[kStripRight] = T(kStripOffset * w, -h - 0.11f, 0.25f) * R(-0.8f, kY) * R(0.2f, -kX);
    m_viewLocal[kStripLeft] = T(-kStripOffset * w, -h - 0.11f, 0.25f) * R(0.8f, kY) * R(0.2f, -kX);
    m_viewLocal[kToolMenuRight] = T(kToolMenuOffset * w, 0.0f, 0.225f) * R(-0.8f, kY);
    m_viewLocal[kToolMenuLeft] = T(-kToolMenuOffset * w, 0.0f, 0.225f) * R(0.8f, kY);
    // The tool list, wider than a tool menu, stands just in front of the tool menu of
    // its hand with its outer edge on the menu's: it covers that menu and reaches
    // no farther out.
    const float inward = GetViewHalfSize(kToolList).x - GetViewHalfSize(kToolMenuRight).x;
    m_viewLocal[kToolListPrimarySlot] = m_viewLocal[kToolMenuRight] * T(-inward, 0.0f, kToolListAhead);
    m_viewLocal[kToolListSecondarySlot] = m_viewLocal[kToolMenuLeft] * T(inward, 0.0f, kToolListAhead);
    m_viewLocal[kPromptSlot] = T(0.0f, 0.05f, 0.05f);
}

void VirtualDisplay::Update(float dt)
{
    m_markersQueued = false;
    UpdateToolMenu(0, dt);
    UpdateToolMenu(1, dt);
}

void VirtualDisplay::UpdateToolMenu(int index, float dt)
{
    const int view = index == 0 ? kToolMenuLeft : kToolMenuRight;
    float& progress = m_toolMenuProgress[index];
    if (m_toolMenuState[index] == 0)
    {
        if (m_viewHidden[view])
            return;
        progress -= kToolMenuRate * dt;
        if (progress <= 0.0f)
        {
            m_viewHidden[view] = true;
            progress = 0.0f;
        }
        PlaceToolMenu(index);
    }
    else if (m_toolMenuState[index] == 1 && progress < 1.0f)
    {
        progress = std::min(progress + kToolMenuRate * dt, 1.0f);
        PlaceToolMenu(index);
    }
}

void VirtualDisplay::PlaceToolMenu(int index)
{
    const float w = m_panelSize.x;
    const float h = m_panelSize.y;
    const int view = index == 0 ? kToolMenuLeft : kToolMenuRight;
    // The menu grows from the corner its side names.
    const float o = static_cast<float>(1 - m_toolMenuSide[index]) * 0.75f * h * m_viewAspect[view];
    const glm::mat4 grow = T(-o, -h, 0.0f) * S(m_toolMenuProgress[index]) * T(o, h, 0.0f);
    if (index == 0)
        m_viewLocal[kToolMenuLeft] = T(-kToolMenuOffset * w, 0.0f, 0.225f) * R(0.8f, kY) * grow;
    else
        m_viewLocal[kToolMenuRight] = T(kToolMenuOffset * w, 0.0f, 0.225f) * R(-0.8f, kY) * grow;
}

void VirtualDisplay::TransitionToolMenu(int index, int mode, int side)
{
    const int view = index == 0 ? kToolMenuLeft : kToolMenuRight;
    if (mode == 0)
    {
        // A close always starts from full size.
        m_toolMenuState[index] = 0;
        m_toolMenuProgress[index] = 1.0f;
    }
    else if (mode == 1)
    {
        m_toolMenuState[index] = 1;
        m_toolMenuProgress[index] = 0.0f;
        m_viewHidden[view] = false;
    }
    m_toolMenuSide[index] = side;
}

void VirtualDisplay::TransitionLeftToolMenu(int mode, int side)
{
    TransitionToolMenu(0, mode, side);
}

void VirtualDisplay::TransitionRightToolMenu(int mode, int side)
{
    TransitionToolMenu(1, mode, side);
}

void VirtualDisplay::TrigerFadeOut()
{
    m_fadeStart = Now();
}

bool VirtualDisplay::FrameInFrontOfCamera(bool levelled, glm::mat4& frame) const
{
    const TQ::Camera* camera = m_host ? m_host->GetDisplayCamera() : nullptr;
    if (!camera)
        return false;
    const glm::vec3 eye = camera->GetPosition();
    glm::vec3 direction = camera->GetDirection();
    // Looking straight up or down gives no upright frame: the display waits until the
    // view turns.
    const glm::vec3 flat(direction.x, direction.y, 0.0f);
    if (!(glm::dot(flat, flat) > 1e-12f))
        return false;
    if (levelled)
        direction = glm::normalize(flat);
    glm::mat4 view = glm::lookAt(eye, eye + direction, glm::vec3(0.0f, 0.0f, 1.0f));
    view = glm::translate(view, glm::vec3(-kDistanceAhead * direction.x, -kDistanceAhead * direction.y,
                                          -kDistanceAhead * direction.z + kDrop));
    frame = glm::inverse(view);
    FitIntoView(*camera, frame);
    return true;
}

glm::vec2 VirtualDisplay::GetViewHalfSize(int view) const
{
    const float w = m_panelSize.x;
    switch (view)
    {
    case kMainScreen: return {w * std::sin(m_angle), m_panelSize.y};
    case kStrip: return {w * std::sin(0.612f * m_angle), kStripHalfHeight};
    case kStripRight:
    case kStripLeft: return {w * std::sin(0.4f * m_angle), 0.08f};
    case kToolMenuRight:
    case kToolMenuLeft: return {w * std::sin(0.4f * m_angle), 0.4f};
    case kPrompt: return {w * std::sin(0.65f * m_angle), m_promptHeight};
    // The pointer finds the tool list across 0.52 a w either way.
    case kToolList: return {0.52f * m_angle * w, 0.4f};
    default: return glm::vec2(0.0f);
    }
}

void VirtualDisplay::FitIntoView(const TQ::Camera& camera, glm::mat4& frame) const
{
    // The half-angles of the camera's view, as tangents, less a margin.
    const glm::mat4& projection = camera.GetProjection();
    if (!(projection[1][1] > 0.0f) || !(projection[0][0] > 0.0f) || projection[2][3] == 0.0f)
        return;
    constexpr float kMargin = 0.9f;
    const float tanUp = kMargin * (1.0f + projection[2][1]) / projection[1][1];
    const float tanDown = kMargin * (1.0f - projection[2][1]) / projection[1][1];
    const float tanRight = kMargin * (1.0f + projection[2][0]) / projection[0][0];
    const float tanLeft = kMargin * (1.0f - projection[2][0]) / projection[0][0];
    if (!(tanUp > 0.0f) || !(tanDown > 0.0f) || !(tanRight > 0.0f) || !(tanLeft > 0.0f))
        return;

    // The corners of every view that stands round the main screen, in the camera's
    // view space (x right, y up, depth along the view): the screen, the navigation
    // bar and the tool bars, the two tool menus at full size and the tool list at
    // either hand.
    struct Corner
    {
        float x, y, depth;
    };
    std::vector<Corner> corners;
    const glm::mat4 toView = camera.GetView() * frame;
    const float w = m_panelSize.x;
    const glm::mat4 menuRight = T(kToolMenuOffset * w, 0.0f, 0.225f) * R(-0.8f, kY);
    const glm::mat4 menuLeft = T(-kToolMenuOffset * w, 0.0f, 0.225f) * R(0.8f, kY);
    const std::pair<glm::mat4, int> views[] = {
        {m_viewLocal[kMainScreen], kMainScreen},
        {m_viewLocal[kStrip], kStrip},
        {m_viewLocal[kStripRight], kStripRight},
        {m_viewLocal[kStripLeft], kStripLeft},
        {menuRight, kToolMenuRight},
        {menuLeft, kToolMenuLeft},
        {m_viewLocal[kToolListPrimarySlot], kToolList},
        {m_viewLocal[kToolListSecondarySlot], kToolList},
    };
    for (const auto& [placement, view] : views)
    {
        const glm::vec2 half = GetViewHalfSize(view);
        for (const glm::vec2 sign : {glm::vec2(-1, -1), glm::vec2(1, -1), glm::vec2(-1, 1), glm::vec2(1, 1)})
        {
            const glm::vec4 p = toView * placement * glm::vec4(sign * half, 0.0f, 1.0f);
            if (!(-p.z > 1e-3f))
                return;
            corners.push_back({p.x, p.y, -p.z});
        }
    }

    // Moved back by b and raised by r, a corner stands inside when
    // -tanLeft (d + b) <= x <= tanRight (d + b) and -tanDown (d + b) <= y + r <= tanUp (d + b).
    const auto riseRange = [&](float back) {
        float lowest = -1e30f, highest = 1e30f;
        for (const Corner& c : corners)
        {
            lowest = std::max(lowest, -tanDown * (c.depth + back) - c.y);
            highest = std::min(highest, tanUp * (c.depth + back) - c.y);
        }
        return std::make_pair(lowest, highest);
    };
    float back = 0.0f;
    for (const Corner& c : corners)
        back = std::max({back, c.x / tanRight - c.depth, -c.x / tanLeft - c.depth});
    auto [lowest, highest] = riseRange(back);
    if (lowest > highest)
    {
        // Too narrow a view upwards: stand back until the views fit, as little as that takes.
        float tooNear = back;
        float farEnough = back + 1.0f;
        while (riseRange(farEnough).first > riseRange(farEnough).second && farEnough < 100.0f)
            farEnough *= 2.0f;
        for (int i = 0; i < 40; ++i)
        {
            const float middle = 0.5f * (tooNear + farEnough);
            const auto range = riseRange(middle);
            (range.first <= range.second ? farEnough : tooNear) = middle;
        }
        back = farEnough;
        std::tie(lowest, highest) = riseRange(back);
    }
    // Raise or lower the display by the least that brings every corner in.
    const float rise = std::clamp(0.0f, lowest, std::max(lowest, highest));
    if (rise == 0.0f && back == 0.0f)
        return;
    const glm::mat4 cameraFrame = glm::inverse(camera.GetView());
    const glm::vec3 up(cameraFrame[1]);
    const glm::vec3 forward(-cameraFrame[2]);
    frame = glm::translate(glm::mat4(1.0f), rise * up + back * forward) * frame;
}

void VirtualDisplay::UpdatePlacement(bool menuOpen)
{
    if (HasController(0) && HasController(1))
    {
        const TQ::VRWorldTransform* world = m_host ? m_host->GetDisplayWorldTransform() : nullptr;
        const TQ::VR::IController& first = *m_controllers[0];
        // The controller's orientation carries no translation column: the pose is
        // the orientation placed at the controller's position.
        glm::mat4 orientation = first.GetTransform();
        orientation[3] = glm::vec4(0.0f, 0.0f, 0.0f, 1.0f);
        if (world)
        {
            m_wristTransform = world->TransformPose(orientation, first.GetPosition());
        }
        else
        {
            m_wristTransform = orientation;
            m_wristTransform[3] = glm::vec4(first.GetPosition(), 1.0f);
        }
    }
    if (!menuOpen)
        return;
    glm::mat4 frame;
    if (m_repositionRequested && FrameInFrontOfCamera(m_levelled, frame))
    {
        m_levelled = false;
        m_anchor = m_promptAnchor = frame;
        m_repositionRequested = false;
        if (m_handleObject)
        {
            m_handleObject->SetTransform(m_anchor * m_handleOffset);
            m_handleObject->m_enabled = true;
        }
    }
    // A dragged handle carries the display with it.
    if (m_handleObject)
        m_anchor = m_handleObject->GetTransform() * m_handleOffsetInverse;
}

void VirtualDisplay::Bind(int view)
{
    if (!IsView(view) || !m_viewFbo[view] || m_boundView >= 0)
        return;
    FBO& target = *m_viewFbo[view];
    const glm::ivec2 size = target.GetSize();
    if (size.x <= 0 || size.y <= 0)
        return;
    // Until UnBind: the documents' quads face either way.
    m_savedPass = std::make_unique<TQ::OffscreenPassState>();
    target.Bind();
    glViewport(0, 0, size.x, size.y);
    // Transparent where no document draws, since the panels are blended into the room.
    GLfloat clear[4];
    glGetFloatv(GL_COLOR_CLEAR_VALUE, clear);
    glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    glClearColor(clear[0], clear[1], clear[2], clear[3]);
    TextEngine& text = TextEngine::GetInstance();
    text.SetViewportSize(size);
    text.SetDPI(m_dpi.x, m_dpi.y);
    m_boundView = view;
}

void VirtualDisplay::UnBind()
{
    if (m_boundView < 0)
        return;
    TextEngine::GetInstance().Flush();
    FBO& target = *m_viewFbo[m_boundView];
    target.Unbind();
    m_boundView = -1;
    // A view is seen smaller than it is drawn (a desktop window shows the main screen
    // at about a third of its pixels): reduced levels keep its text and thin lines
    // whole instead of skipping the pixels between the samples.
    if (const TQ::TexturePtr& texture = target.GetTexture())
    {
        texture->Bind(0);
        glGenerateMipmap(GL_TEXTURE_2D);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
        texture->Unbind();
    }
    m_savedPass.reset();
}

FBO* VirtualDisplay::GetFrameBuffer(int view) const
{
    return IsView(view) ? m_viewFbo[view].get() : nullptr;
}

GUILayoutContext VirtualDisplay::GetSurface(int view) const
{
    GUILayoutContext surface;
    const FBO* target = GetFrameBuffer(view);
    if (!target || target->GetSize().x <= 0 || target->GetSize().y <= 0)
        return surface;
    const glm::ivec2 size = target->GetSize();
    surface.halfHeight = 1.0f;
    surface.aspect = static_cast<float>(size.x) / static_cast<float>(size.y);
    surface.widthPixels = size.x;
    surface.heightPixels = size.y;
    surface.pointsPerPixelX = 72.0f / static_cast<float>(m_dpi.x);
    surface.pointsPerPixelY = 72.0f / static_cast<float>(m_dpi.y);
    return surface;
}

glm::mat4 VirtualDisplay::GetProjectionMatrix(int view) const
{
    glm::mat4 projection(1.0f);
    const FBO* target = GetFrameBuffer(view);
    if (target && target->GetSize().x > 0 && target->GetSize().y > 0)
        projection[0][0] = static_cast<float>(target->GetSize().y) / static_cast<float>(target->GetSize().x);
    return projection;
}

bool VirtualDisplay::IsViewVisible(int view) const
{
    if (!IsView(view) || m_viewHidden[view])
        return false;
    switch (view)
    {
    case kSpare: return false;
    case kWrist: return HasController(0) && HasController(1);
    case kRadialSecond:
    case kRadialMarkersSecond: return HasController(1);
    case kRadialFirst:
    case kRadialMarkersFirst: return HasController(0);
    default: return true;
    }
}

void VirtualDisplay::SetViewVisible(int view, bool visible)
{
    if (!IsView(view))
        return;
    m_viewHidden[view] = !visible;
    if (view == kToolList && !visible && m_toolListDropdownReset)
        m_toolListDropdownReset();
}

void VirtualDisplay::HideToolList()
{
    m_viewHidden[kToolList] = true;
    if (m_toolListDropdownReset)
        m_toolListDropdownReset();
}

bool VirtualDisplay::IsViewLocked(int view) const
{
    return IsView(view) && m_viewLocked[view];
}

void VirtualDisplay::SetViewLocked(int view, bool locked)
{
    if (IsView(view))
        m_viewLocked[view] = locked;
}

bool VirtualDisplay::AnySideViewLocked() const
{
    return m_viewLocked[kStripRight] || m_viewLocked[kStripLeft] || m_viewLocked[kToolMenuRight] ||
           m_viewLocked[kToolMenuLeft];
}

bool VirtualDisplay::HasHandleMenu() const
{
    for (int view : {kStripRight, kStripLeft, kToolMenuRight, kToolMenuLeft, kPrompt})
        if (!m_viewHidden[view])
            return true;
    return (!m_viewHidden[kWrist] && HasController(0) && HasController(1)) ||
           (!m_viewHidden[kRadialSecond] && HasController(1)) || (!m_viewHidden[kRadialFirst] && HasController(0));
}

void VirtualDisplay::ResetPosition(bool levelled)
{
    m_repositionRequested = !m_locationLocked;
    if (!m_locationLocked && levelled)
        m_levelled = true;
}

void VirtualDisplay::SetToolListPrimary(bool primary)
{
    m_viewLocal[kToolListSlot] = m_viewLocal[primary ? kToolListPrimarySlot : kToolListSecondarySlot];
}

bool VirtualDisplay::GetIsToolListPrimary() const
{
    return m_viewLocal[kToolListSlot] == m_viewLocal[kToolListPrimarySlot];
}

void VirtualDisplay::ChangeWristMenuWidthHeight(float scale)
{
    // A scale that leaves no pixel or is not a number would make a target of no size.
    if (!(ViewSizes::WristPixels(scale).x > 0))
        return;
    m_wristScale = scale;
    m_viewAspect[kWrist] = ViewSizes::WristAspect(scale);
    m_wristAngle = 0.667f * scale;
    m_wristSize = glm::vec2(0.08f, 0.02f);
    CreateTarget(kWrist);
}

void VirtualDisplay::SetPromptHeight(float halfHeight)
{
    // A height that is not positive gives no prompt surface.
    if (!(halfHeight > 0.0f) || !(ViewSizes::PromptPixels(m_panelSize, m_angle, halfHeight).y > 0))
        return;
    m_promptHeight = halfHeight;
    m_viewAspect[kPrompt] = ViewSizes::PromptAspect(m_panelSize, m_angle, halfHeight);
    CreateTarget(kPrompt);
    m_promptPending = true;
    // The re-placement reads the camera, which the frame thread owns: it runs there,
    // in the next drain of the main-thread jobs.
    std::weak_ptr<VirtualDisplay*> self = m_self;
    TaskManager::GetInstance().PushMainThreadJob(new MainThreadJob([self]() {
        const std::shared_ptr<VirtualDisplay*> alive = self.lock();
        if (!alive || !*alive)
            return;
        VirtualDisplay& display = **alive;
        glm::mat4 frame;
        if (display.FrameInFrontOfCamera(false, frame))
            display.m_promptAnchor = frame;
        display.m_promptPending = false;
    }));
}

void VirtualDisplay::SetEnabled(bool enabled)
{
    m_enabled = enabled;
    if (m_handleObject)
        m_handleObject->m_enabled = enabled;
}

void VirtualDisplay::SetHandleObject(std::shared_ptr<InteractiveObject> handle)
{
    m_handleObject = std::move(handle);
    if (!m_handleObject)
        return;
    m_handleObject->SetRadius(0.1f);
    // The first re-placement in front of the user enables it.
    m_handleObject->m_enabled = false;
}

void VirtualDisplay::SetHandleObjectTransform(const glm::mat4& transform)
{
    if (m_handleObject)
        m_handleObject->SetTransform(transform);
    m_repositionRequested = false;
}

void VirtualDisplay::SetIsHandleObjectDragged(bool dragged)
{
    if (!m_handleObject)
        return;
    InteractiveObject& handle = *m_handleObject;
    if (dragged && !handle.m_grabbed && handle.m_onGrab)
        handle.m_onGrab();
    else if (!dragged && handle.m_grabbed && handle.m_onRelease)
        handle.m_onRelease();
    handle.m_grabbed = dragged;
    if (dragged)
        handle.m_grabStarted = true;
}

void VirtualDisplay::SetControllers(TQ::VR::IControllerPtr first, TQ::VR::IControllerPtr second)
{
    m_controllers[0] = std::move(first);
    m_controllers[1] = std::move(second);
}

void VirtualDisplay::SetRadialTransform(const glm::mat4& transform, bool first)
{
    m_radialTransform[first ? 0 : 1] = transform;
}

void VirtualDisplay::SetActiveRadialSections(bool first, int bits)
{
    m_radialSections[first ? 0 : 1] = std::bitset<8>(static_cast<unsigned long>(bits & 0xFF));
}

void VirtualDisplay::SetSelectedRadial(int section, bool first)
{
    m_radialSelected[first ? 0 : 1] = section;
}

void VirtualDisplay::StartScaleTimer(bool first)
{
    m_radialStart[first ? 0 : 1] = Now();
}

float VirtualDisplay::GetViewAspect(int view) const
{
    return IsView(view) ? m_viewAspect[view] : 0.0f;
}

glm::mat4 VirtualDisplay::GetViewPlacement(int slot) const
{
    return slot >= 0 && slot < kSlotCount ? m_viewLocal[slot] : glm::mat4(1.0f);
}
