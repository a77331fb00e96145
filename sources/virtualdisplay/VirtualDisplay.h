#pragma once

#include "sharedconstants/VirtualDisplayViews.h"
#include "tqframework/Texture.h"
#include "tqframework/tqgui/GUIElement.h"
#include "tqframework/tqvr/IController.h"
#include "tqframework/tqvr/VRTypes.h"
#include "virtualdisplay/MenuViewIntersection.h"

#include <glm/mat4x4.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include <array>
#include <bitset>
#include <cstdint>
#include <functional>
#include <memory>

class FBO;
class FlipMenuSphere;
class IVirtualDisplayHost;
class InteractiveObject;
class QuadProxy;
struct MeshBuffers;

namespace TQ
{
class Camera;
class IMaterialFactory;
class OffscreenPassState;
class Shader;
} // namespace TQ

// The in-world screen on which every VR menu is drawn: fourteen views (see
// VirtualDisplayViews), each a GUI surface with its own off-screen target, placed
// on a gently curved main screen in front of the user, beside it, on the first
// controller's wrist or around a controller as a radial menu. Owners draw their GUI
// documents into a view between Bind and UnBind; the pointing half turns controller
// and mouse rays into the GUI's pointer events on each view's channel.
//
// Frame thread only; the one exception is noted at SetPromptHeight.
class VirtualDisplay
{
public:
    using Clock = std::function<uint64_t()>;
    using Callback = std::function<void()>;

    static constexpr float kMiss = MenuViewIntersection::kMiss;
    // The controller index of the answer to a controller the display does not know.
    static constexpr int kUnknownController = 255;
    // Slots of the local placements (see GetViewPlacement).
    static constexpr int kToolListPrimarySlot = 6;
    static constexpr int kToolListSecondarySlot = 7;
    static constexpr int kToolListSlot = 8;
    static constexpr int kWristSlot = 10;
    static constexpr int kRadialSlot = 11;
    static constexpr int kPromptSlot = 12;
    static constexpr int kSlotCount = 13;

    VirtualDisplay();
    ~VirtualDisplay();
    VirtualDisplay(const VirtualDisplay&) = delete;
    VirtualDisplay& operator=(const VirtualDisplay&) = delete;

    // Creates the view targets and places the views; on the frame thread with a GL
    // context, before anything else. The material factory and the dots per inch are
    // not read: views are laid out at 72 dots per inch.
    void Init(IVirtualDisplayHost* host, TQ::IMaterialFactory* materials, int columns, int rows,
              const glm::vec2& panelSize, float angle, const glm::ivec2& dpi);
    // Recomputes the aspects and target sizes of the views.
    void ResetSize();
    // Stored for the host; nothing here reads it.
    void SetScreenSize(const TQ::ScreenBufferSizes& sizes) { m_screenSizes = sizes; }
    const TQ::ScreenBufferSizes& GetScreenSize() const { return m_screenSizes; }
    glm::ivec2 GetDPI() const { return m_dpi; }
    // The millisecond clock of the animations (TQ::GetTimeMilliseconds unless replaced).
    void SetClock(Clock clock);
    // Called whenever the tool list (view 8) is hidden, so that its dropdown buttons
    // let go. The menus register it; empty for none.
    void SetToolListDropdownReset(Callback reset) { m_toolListDropdownReset = std::move(reset); }

    // Tool-menu open and close animations; also starts a new frame for the radial
    // section markers (see SetMarkerSpheres).
    void Update(float dt);
    // The placement steps of a frame that draws the display: the wrist follows the
    // first controller and, with the main menu open, a requested re-placement in front
    // of the camera happens and the display follows its grab handle.
    void UpdatePlacement(bool menuOpen);

    // Shows the views in the room as textured panels, once per eye: the prompt and the
    // tool list first, writing 1 into the stencil so that the main screen, its strips
    // and the tool menus behind them are hidden (unless skipStencil, which leaves the
    // stencil state alone), then the wrist menu and the radial menus with their
    // section markers. With menuOpen false only the prompt, the wrist and radial menus
    // and the tool menus of locked views appear. Needs the GL context.
    void Draw(const TQ::Camera* camera, bool menuOpen, bool skipStencil = false);
    // The instanced spheres the radial section markers are queued to; the application
    // draws them in every eye and empties them once a frame. The markers are queued
    // by the first Draw after each Update, so that several eyes and passes do not
    // repeat them. Null queues none.
    void SetMarkerSpheres(FlipMenuSphere* spheres) { m_markerSpheres = spheres; }

    // GUI drawing into a view; nothing happens for an id that is not a rendered view.
    void Bind(int view);
    void UnBind();
    // Null for an id that is not a view.
    FBO* GetFrameBuffer(int view) const;
    // The surface a view's documents are laid out on (1 pixel for an id that is not a view).
    GUILayoutContext GetSurface(int view) const;
    // Fills the view with GUI x from -aspect to +aspect and y from -1 to +1.
    glm::mat4 GetProjectionMatrix(int view) const;

    // Visibility and placement. Ids outside 0 to 13 are hidden, unlocked and never set.
    bool IsViewVisible(int view) const;
    void SetViewVisible(int view, bool visible);
    bool IsViewLocked(int view) const;
    void SetViewLocked(int view, bool locked);
    bool HasHandleMenu() const;
    void ResetPosition(bool levelled = false);
    void SetIsLocationLocked(bool locked) { m_locationLocked = locked; }
    bool GetIsLocationLocked() const { return m_locationLocked; }
    bool IsRepositionRequested() const { return m_repositionRequested; }
    void SetToolListPrimary(bool primary);
    bool GetIsToolListPrimary() const;
    void ChangeWristMenuWidthHeight(float scale);
    // Resizes the prompt and re-places it in front of the head by a job on the frame
    // thread's queue (TaskManager::RunMainThreadJobs); the prompt is not drawn until
    // that job has run.
    void SetPromptHeight(float halfHeight);
    bool IsPromptPending() const { return m_promptPending; }
    void SetEnabled(bool enabled);
    bool GetEnabled() const { return m_enabled; }

    void SetHandleObject(std::shared_ptr<InteractiveObject> handle);
    std::shared_ptr<InteractiveObject> GetHandleObject() const { return m_handleObject; }
    void SetHandleObjectTransform(const glm::mat4& transform);
    void SetIsHandleObjectDragged(bool dragged);

    // The first (the hand-1 controller, as the toolchain passes them) wears the wrist
    // view 9 and owns the radial views 11 and 13; either may be empty.
    void SetControllers(TQ::VR::IControllerPtr first, TQ::VR::IControllerPtr second);
    void SetRadialTransform(const glm::mat4& transform, bool first);
    glm::mat4 GetRadialTransform(bool first) const { return m_radialTransform[first ? 0 : 1]; }
    void SetActiveRadialSections(bool first, int bits);
    void SetSelectedRadial(int section, bool first);
    void StartScaleTimer(bool first);
    // Mode 0 closes the menu from full size, mode 1 opens it from nothing; side sets
    // the corner it grows from.
    void TransitionLeftToolMenu(int mode, int side);
    void TransitionRightToolMenu(int mode, int side);
    void TrigerFadeOut();

    // Pointing. The controller's ray is its tip along its negated z axis, in the world.
    // Only the two controllers given by SetControllers point; ask IsPointingController
    // before handing another.
    MenuViewIntersection GetIntersection(const TQ::VR::IControllerPtr& controller, bool menuOpen = true);
    bool IsPointingController(const TQ::VR::IControllerPtr& controller) const
    {
        return controller && (controller == m_controllers[0] || controller == m_controllers[1]);
    }
    // The full hit test (controller 0 or 1); flag2 lets the tool list and the side
    // strips be hit while the main menu is closed.
    MenuViewIntersection GetIntersection(const glm::vec3& origin, const glm::vec3& direction, int controller,
                                         bool menuOpen, bool flag2 = false);
    // The main screen, its strip and the wrist menu only.
    MenuViewIntersection GetIntersection(const glm::vec3& origin, const glm::vec3& direction, int controller);
    // The view that owns the controller's cursor, -1 for none.
    int GetPrevIntersection(int controller) const;
    static int GetMask(int view);
    void CursorDown(const MenuViewIntersection& hit);
    void CursorUp(const MenuViewIntersection& hit);
    void CursorMove(const MenuViewIntersection& hit);
    void CursorScroll(const MenuViewIntersection& hit, float amount);
    void ReleaseCursor(int controller);
    void HideCursor(int controller);
    // Draws both controllers' laser dots, 10 by 10 pixels from their cursor, into the
    // view bound by Bind.
    void DrawCursor(int view);
    // The rectangle test of one view: the view faces its local +z, spans x from -hw
    // to hw and y from -hh to hh; the edges count. A miss has distance kMiss.
    static MenuViewIntersection IntersectViewRect(const glm::mat4& view, float halfWidth, float halfHeight,
                                                  const glm::vec3& origin, const glm::vec3& direction);

    // State read by the drawing and by the host.
    const glm::vec2& GetPanelSize() const { return m_panelSize; }
    float GetAngle() const { return m_angle; }
    float GetPromptHeight() const { return m_promptHeight; }
    const glm::vec2& GetWristSize() const { return m_wristSize; }
    float GetWristAngle() const { return m_wristAngle; }
    float GetViewAspect(int view) const;
    // Identity for a slot outside 0 to 12.
    glm::mat4 GetViewPlacement(int slot) const;
    // Half the width and half the height in metres of the rectangle a view is drawn on
    // (views 0 to 5, 7 and 8; zero for the others).
    glm::vec2 GetViewHalfSize(int view) const;
    const glm::mat4& GetAnchor() const { return m_anchor; }
    const glm::mat4& GetPromptAnchor() const { return m_promptAnchor; }
    const glm::mat4& GetWristTransform() const { return m_wristTransform; }
    // Index 0 is the left tool menu (view 5), 1 the right (view 4).
    float GetToolMenuProgress(int index) const { return m_toolMenuProgress[index & 1]; }
    glm::vec2 GetCursor(int view, int controller) const;
    // The panel mesh every view is drawn with; null before Init.
    const MeshBuffers* GetPanelMesh() const { return m_panelMesh.get(); }
    bool IsCursorHidden(int view, int controller) const;

private:
    // What changes from one panel to the next (Draw).
    struct Panel
    {
        int view = 0;
        glm::mat4 world{1.0f};
        glm::vec2 size{0.0f};
        float angle = 0.0f;
    };

    void ComputeViewPlacements();
    void DrawPanel(const glm::mat4& viewProjection, const Panel& panel, const glm::vec4& colour);
    // A radial menu (index 0 the first controller's) and its markers, or the markers
    // alone; frame is the radial frame, grown by the menu's timer on the way.
    void DrawRadialMenu(const glm::mat4& viewProjection, int index, glm::mat4& frame);
    void QueueRadialMarkers(int index, const glm::mat4& frame, bool markerView);
    float RadialGrowth(int index) const;
    void CreateTarget(int view);
    void PlaceToolMenu(int index);
    void UpdateToolMenu(int index, float dt);
    void TransitionToolMenu(int index, int mode, int side);
    // The head-relative frame 1.25 m ahead of the camera; false without a camera.
    bool FrameInFrontOfCamera(bool levelled, glm::mat4& frame) const;
    // Moves the frame, when the camera's view is too narrow for it, so that the main
    // screen and the views round it (bars, tool menus, tool list) stand whole inside
    // the view.
    void FitIntoView(const TQ::Camera& camera, glm::mat4& frame) const;
    void HideToolList();
    bool HasController(int index) const { return m_controllers[index] != nullptr; }
    bool AnySideViewLocked() const;
    uint64_t Now() const;

    // Tests one view for a controller and records its cursor there.
    MenuViewIntersection TestView(int view, const glm::vec3& origin, const glm::vec3& direction, int controller);
    static void Choose(MenuViewIntersection& best, const MenuViewIntersection& candidate);
    template <class Event>
    void Send(const Event& event, int view) const;
    void SendRelease(int view, int controller);
    static MenuViewIntersection Unknown();

    IVirtualDisplayHost* m_host = nullptr;
    std::array<std::unique_ptr<FBO>, VirtualDisplayViews::kViewCount> m_viewFbo;
    std::array<bool, VirtualDisplayViews::kViewCount> m_viewHidden{};
    std::array<bool, VirtualDisplayViews::kViewCount> m_viewLocked{};
    std::array<float, VirtualDisplayViews::kViewCount> m_viewAspect{};
    std::array<glm::mat4, kSlotCount> m_viewLocal;
    glm::vec2 m_panelSize{0.0f};
    float m_angle = 0.0f;
    float m_promptHeight = 0.175f;
    glm::vec2 m_wristSize{0.08f, 0.02f};
    float m_wristAngle = 0.667f;
    float m_wristScale = 1.0f;
    glm::ivec2 m_dpi{72, 72};
    glm::mat4 m_anchor{1.0f};
    glm::mat4 m_promptAnchor{1.0f};
    glm::mat4 m_wristTransform{1.0f};
    std::shared_ptr<InteractiveObject> m_handleObject;
    glm::mat4 m_handleOffset{1.0f};
    glm::mat4 m_handleOffsetInverse{1.0f};
    TQ::VR::IControllerPtr m_controllers[2];

    glm::vec2 m_cursor[VirtualDisplayViews::kViewCount][2] = {};
    bool m_cursorHidden[VirtualDisplayViews::kViewCount][2] = {};
    bool m_pressed[VirtualDisplayViews::kViewCount][2] = {};
    bool m_hovered[VirtualDisplayViews::kViewCount][2] = {};
    int m_cursorOwner[2] = {-1, -1};
    // Set by a press that meets nothing while the tool list shows; one for all displays.
    static bool s_outsidePress;

    int m_toolMenuState[2] = {1, 1};
    float m_toolMenuProgress[2] = {1.0f, 1.0f};
    int m_toolMenuSide[2] = {0, 0};
    glm::mat4 m_radialTransform[2] = {glm::mat4(1.0f), glm::mat4(1.0f)};
    std::bitset<8> m_radialSections[2];
    int m_radialSelected[2] = {0, 0};
    uint64_t m_radialStart[2] = {0, 0};
    uint64_t m_fadeStart = 0;

    bool m_repositionRequested = false;
    bool m_levelled = false;
    bool m_locationLocked = false;
    bool m_promptPending = false;
    bool m_enabled = true;
    int m_boundView = -1;
    // The caller's target and tests while a view is bound.
    std::unique_ptr<TQ::OffscreenPassState> m_savedPass;

    std::unique_ptr<MeshBuffers> m_panelMesh;
    // The panel programme and the locations of its own uniforms (-1 when missing).
    TQ::Shader* m_panelShader = nullptr;
    int m_sizeLocation = -1;
    int m_angleLocation = -1;
    int m_curvedLocation = -1;
    FlipMenuSphere* m_markerSpheres = nullptr;
    bool m_markersQueued = false;
    // The laser dot: a textured unit quad.
    TQ::Shader* m_spriteShader = nullptr;
    std::unique_ptr<QuadProxy> m_spriteQuad;
    TQ::TexturePtr m_laserTexture;

    TQ::ScreenBufferSizes m_screenSizes;
    Clock m_clock;
    Callback m_toolListDropdownReset;
    // Lets a queued prompt re-placement find out that its display is gone.
    std::shared_ptr<VirtualDisplay*> m_self;
};
