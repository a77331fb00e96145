#pragma once

#include "toolchain/ToolComponent.h"

#include <glm/vec3.hpp>

#include <array>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

class BaseRadialMenuComponent;
class IRoiToolHost;
class RoiToolScene;

namespace TQ
{
class Texture;
}

// The logic of the ROI tool. In the box state the trigger draws a region box, grabs
// its corners and edge midpoints, or makes a region one finest-level block large at
// the tip; once the region is locked the trigger paints or erases masks, picks,
// merges, deletes or dilates them by the region store's mask edit mode. It also
// drives the tool's radial menu, asks whether to keep surfaces made from masks, and
// draws its tip spheres, brush preview and hints. Frame thread only.
class RoiToolLogic : public ToolComponent
{
public:
    enum MaskMode
    {
        Paint = 0,
        Select = 1,
        Merge = 2,
        Delete = 3,
        Dilate = 4,
    };
    enum ProbeKind
    {
        PickProbe = 0,
        MergeProbe = 1,
        DeleteProbe = 2,
    };
    // What a radial button does.
    enum class RadialAction
    {
        Lock,
        Unlock,
        Deactivate,
        NewMask,
        PaintMode,
        MergeMode,
        DeleteMode,
        SelectMode,
    };
    struct RadialButton
    {
        int direction;
        const char* icon;
        const char* text;
        RadialAction action;
    };
    // The buttons for a state; keep true means the menu stays as it is, and every
    // direction of the menu that has no button is cleared.
    struct RadialLayout
    {
        bool keep = false;
        std::vector<RadialButton> buttons;
    };
    static constexpr float kInitialBrushSize = 0.02f;
    static constexpr float kBrushStep = 0.004f;
    // The radial icons, in the order they are loaded.
    static const std::array<const char*, 8> kRadialIcons;
    // The hint icons by hint code (none for 0).
    static const std::array<const char*, 9> kHintIcons;

    explicit RoiToolLogic(Tool* tool);
    ~RoiToolLogic() override;

    bool ButtonPressed(TQ::VR::IControllerPtr controller, TQ::VR::IControllerPtr other,
                       TQ::VR::IController::Button button) override;
    bool ButtonReleased(TQ::VR::IControllerPtr controller, TQ::VR::IControllerPtr other,
                        TQ::VR::IController::Button button) override;
    void Init(const pugi::xml_node& element) override;
    void Update(float seconds) override;

    // The menu has started creating surfaces from masks.
    static void SetSurfaceCreationPending();
    static bool IsSurfaceCreationPending() { return s_surfaceCreationPending; }
    void ResetTool();
    void RefreshMaskVolumes(bool redrawTablet, bool skipCount);

    // The radial menu and its actions, the surfaces question and the hints.
    void UpdateRadialMenu();
    static RadialLayout LayoutRadialMenu(bool roiDrawn, bool segmentation2D, bool resizing);
    void RunRadialAction(RadialAction action, bool resizingWhenBuilt);
    void ApplyRoiLock(bool lock);
    void NewMask();
    void DeactivateRoi();
    void ShowSurfacePrompt(bool show);
    void DrawHintIcon();
    void DrawDataSizeLabel();
    // The resolution label's text while a corner is dragged.
    static std::string MaxResolutionText(int maxFixedLevel, int pyramidHeight);

    void CreateBlockRoiAtTip(const glm::vec3& point);

    float GetBrushSize() const { return m_brushSize; }
    void SetBrushSizeSteps(int steps) { m_brushSize = float(steps) * kBrushStep; }

    bool IsTriggerHeld() const { return m_triggerHeld; }
    bool IsDrawingBox() const { return m_drawingBox; }
    bool IsDraggingCorner() const { return m_draggingCorner; }
    bool IsDraggingEdge() const { return m_draggingEdge; }
    bool IsGripHeld() const { return m_gripHeld; }
    bool IsSurfacePromptShown() const { return m_surfacePromptShown; }
    bool OwnsHighlight() const { return m_ownsHighlight; }
    int GetHintIcon() const { return m_hintIcon; }
    // The brush colour of the last frame in the mask state.
    const glm::ivec4& GetBrushColour() const { return m_brushColour; }
    // The candidate handle sphere drawn in the last frame (alpha 0 for none).
    const glm::ivec4& GetCandidateColour() const { return m_candidateColour; }
    const glm::vec3& GetBoxStart() const { return m_boxStart; }
    const glm::vec3& GetBoxEnd() const { return m_boxEnd; }
    // This hand is drawing or dragging the box.
    bool IsBusy() const { return m_draggingEdge || m_draggingCorner || m_drawingBox; }

    // The surroundings: the Core's own unless replaced (null restores them).
    void SetHost(std::shared_ptr<IRoiToolHost> host);
    IRoiToolHost& GetHost();
    // The same surroundings, for work that finishes after this call.
    std::shared_ptr<IRoiToolHost> GetSharedHost();

private:
    void RunProbe(int kind);
    void ResetPair();
    RoiToolLogic* OtherHand(const TQ::VR::IControllerPtr& otherController) const;
    TQ::VR::IControllerPtr OtherDeviceController() const;
    bool OtherHandBusy(const TQ::VR::IControllerPtr& otherController) const;
    void Vibrate(const TQ::VR::IControllerPtr& controller, float strength) const;
    RoiToolScene* Scene() const;
    // The six-direction radial menu, or the four-direction one when the tool has only that.
    BaseRadialMenuComponent* Radial() const;
    void UpdateMaskState(bool resizing);
    void PaintStroke(const glm::vec3& tipWorld);
    void SendStroke(const glm::vec3& position, float radius, bool erasing);
    void DrawBrush(int mode, bool resizing, const glm::vec3& tipWorld);
    void UpdateBox(bool locked, bool resizing);
    void HighlightHandles(bool locked, bool resizing);
    // A sphere in the room; a shared one goes to the other users before its commit.
    void DrawSphere(const glm::vec3& at, float radius, const glm::ivec4& colour, bool shared = false) const;
    glm::mat4 ControllerWorldMatrix() const;
    bool HandFlag() const;

    static bool s_surfaceCreationPending;

    glm::vec3 m_boxStart{0.0f};
    glm::vec3 m_boxEnd{0.0f};
    bool m_triggerHeld = false;
    bool m_drawingBox = false;
    bool m_boxDrawn = false;
    bool m_draggingCorner = false;
    bool m_draggingEdge = false;
    bool m_ownsHighlight = false;
    bool m_surfacePromptShown = false;
    bool m_gripHeld = false;
    int m_hintIcon = 0;
    std::function<void()> m_pickAction;
    std::function<void()> m_mergeAction;
    std::function<void()> m_resetPairAction;
    std::function<void()> m_deleteAction;
    float m_brushSize = kInitialBrushSize;
    std::array<std::shared_ptr<TQ::Texture>, 8> m_icons;
    glm::ivec4 m_brushColour{0};
    glm::ivec4 m_candidateColour{0};
    std::shared_ptr<IRoiToolHost> m_host;
    // Mask ids whose strokes were not sent, each logged once.
    std::set<int> m_unsharedMasks;
};
