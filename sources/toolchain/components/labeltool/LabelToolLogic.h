#pragma once

#include "foundation/labelmanager/LabelManager.h"
#include "toolchain/ToolComponent.h"
#include "toolchain/components/TouchpadDial.h"
#include "tqframework/Texture.h"

#include <glm/vec3.hpp>

#include <cstdint>
#include <memory>

class BaseProject;
class IToolchainGeometrySharing;
class LabelManager;

// The label tool's controller logic. The trigger places the selected label at the
// tip, or drags the placed label under the tip; with the grip held a trigger release
// deletes the nearest one. The touchpad dial steps through the project's label
// texts and the radial menu shows or hides all labels and sets the size of new ones.
// The tool edits the current project's label store only through its operations; the
// label it drags is kept by its place in the store's list, which is checked every
// frame, so a list rebuilt meanwhile ends the drag. Frame thread only.
class LabelToolLogic : public ToolComponent
{
public:
    static constexpr int kDialSlots = 8;
    static constexpr int kMaxSizeStep = 7;
    static constexpr float kSizeStepScale = 0.00025f;

    explicit LabelToolLogic(Tool* tool);
    ~LabelToolLogic() override;

    bool ButtonPressed(TQ::VR::IControllerPtr controller, TQ::VR::IControllerPtr other,
                       TQ::VR::IController::Button button) override;
    bool ButtonReleased(TQ::VR::IControllerPtr controller, TQ::VR::IControllerPtr other,
                        TQ::VR::IController::Button button) override;
    bool ButtonTouched(TQ::VR::IControllerPtr controller, TQ::VR::IControllerPtr other,
                       TQ::VR::IController::Button button) override;
    bool ButtonUntouched(TQ::VR::IControllerPtr controller, TQ::VR::IControllerPtr other,
                         TQ::VR::IController::Button button) override;
    void Init(const pugi::xml_node& element) override;
    void Update(float seconds) override;

    // The radial menu's actions; each does nothing without a project.
    void ToggleShowLabels();
    void IncreaseSize();
    void DecreaseSize();

    int GetSizeStep() const { return m_sizeStep; }
    float GetLabelScale() const { return m_labelScale; }
    int GetLabelIndex() const { return m_labelIndex; }
    bool IsDragging() const { return m_dragging; }
    bool IsGripHeld() const { return m_gripHeld; }
    // The place of the hovered (or dragged) label in the store's list; -1 for none.
    int GetHoveredIndex() const { return m_hovered; }
    TouchpadDial<1>& GetDial() { return m_dial; }

private:
    BaseProject* CurrentProject() const;
    LabelManager* CurrentStore() const;
    bool HasProject() const;
    // Where the crosses go to the other users; null outside a toolchain that shares.
    IToolchainGeometrySharing* Sharing() const;
    // The hovered label while its place in the list still names it; otherwise the
    // hover and any drag end and the answer is null.
    LabelManager::PlacedLabelInfo* Hovered();
    void SetHovered(LabelManager* store, int index);
    void ClearHovered();
    void SetSizeStep(int step);
    void StepLabel();
    void DrawCursors(const TQ::VR::IControllerPtr& controller, float seconds);
    void DrawDeleteCursor(const TQ::VR::IControllerPtr& controller);

    LabelManager* m_hoveredStore = nullptr;
    int m_hovered = -1;
    uint64_t m_hoveredRevision = 0;
    glm::vec3 m_dragStart{0.0f};
    int m_labelIndex = 0;
    int m_sizeStep = 3;
    float m_labelScale = 3 * kSizeStepScale;
    TouchpadDial<1> m_dial;
    int m_previousSlot = 0;
    bool m_gripHeld = false;
    bool m_dragging = false;
    TQ::TexturePtr m_showIcon;
    TQ::TexturePtr m_hideIcon;
    TQ::TexturePtr m_nextIcon;
    TQ::TexturePtr m_previousIcon;
};
