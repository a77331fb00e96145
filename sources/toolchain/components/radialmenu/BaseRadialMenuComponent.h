#pragma once

#include "menustates/MenuTool.h"
#include "toolchain/RadialMenuTexts.h"
#include "toolchain/ToolComponent.h"

#include <glm/mat4x4.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include <array>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

class GUIElement;
class IToolchainRadialPanels;
class InteractiveObject;
class ObjectScene;

namespace TQ
{
class Texture;
}

// A pie menu per hand. While the hand's touchpad is pressed the menu shows on the
// hand's radial view of the virtual display; the thumb on the touchpad
// ("...RadialMenuTouchpadMode" on) or the controller tip moved into a small sphere
// around the opening point (off) picks a button, and the button's callbacks run. The
// two registered classes give the buttons, the document and the thumb's reading.
class BaseRadialMenuComponent : public ToolComponent, public IRadialMenuTexts, public IMenuRadialMenu
{
public:
    using Callback = std::function<void()>;

    // When a button's callback runs.
    enum CallbackKind : int
    {
        // Once, when the button becomes the selection.
        OnSelect = 0,
        // When it stops being the selection, when the thumb leaves the pad and when
        // the menu opens.
        OnDeselect = 1,
        // When the release that confirms the choice closes the menu.
        OnRelease = 2,
        // In every update while the menu is shown and the button is selected.
        WhileSelected = 3,
    };

    ~BaseRadialMenuComponent() override;

    bool ButtonPressed(TQ::VR::IControllerPtr controller, TQ::VR::IControllerPtr other,
                       TQ::VR::IController::Button button) override;
    bool ButtonReleased(TQ::VR::IControllerPtr controller, TQ::VR::IControllerPtr other,
                        TQ::VR::IController::Button button) override;
    bool ButtonUntouched(TQ::VR::IControllerPtr controller, TQ::VR::IControllerPtr other,
                         TQ::VR::IController::Button button) override;
    // Loads the menu document and the default icon; the tool-list element is not read.
    void Init(const pugi::xml_node& element) override;
    // Tracks the selection while the menu is shown, then shares the menu's state.
    void Update(float seconds) override;

    virtual std::string GetMenuFileName() const = 0;
    // Recomputes which directions have a callback and shows them on the hand's menu;
    // false when none has.
    virtual bool UpdateActiveSections();

    // A null icon shows "blank.pvr". Also makes this panel the radial panel of the
    // tool's hand. Needs Init.
    void SetButtonIcon(int direction, std::shared_ptr<TQ::Texture> icon);
    // The icon file from the textures; one that cannot be read shows "blank.pvr".
    void SetButtonIconFile(int direction, const std::string& iconFile);
    void SetButtonText(int direction, const std::string& text);
    std::string GetButtonText(int direction) const override;
    // An empty callback removes the button's callback of that kind; a kind outside
    // 0..3 changes nothing.
    void SetButtonCallback(int direction, int kind, Callback callback);
    // The button's callback of that kind; empty when it has none.
    Callback GetButtonCallback(int direction, int kind) const;
    // The default icon, no callbacks and an empty text.
    void ClearButton(int direction);
    // Makes this panel the radial panel of the hand (true is hand 1); shows nothing.
    void SetOpen(bool hand) override;

    int GetSelection() const { return m_selection; }
    int GetActiveMask() const { return m_activeMask; }
    GUIElement* GetPanel() const { return m_panel.get(); }
    const glm::mat4& GetOrientation() const { return m_orientation; }
    const glm::vec3& GetCenter() const { return m_center; }
    // The selection sphere of a direction; null for a direction the menu lacks.
    std::shared_ptr<InteractiveObject> GetSphere(int direction) const;

protected:
    // One selection sphere per direction of the menu.
    BaseRadialMenuComponent(Tool* tool, const std::vector<int>& directions);

    // The button the thumb at that touchpad position picks.
    virtual int TouchpadDirection(const glm::vec2& thumb) const = 0;

private:
    struct Sphere
    {
        std::shared_ptr<InteractiveObject> object;
        int direction;
    };

    // Colours the direction's button as selected and the others as idle.
    void SelectDirection(int direction, bool hand);
    void RunCallback(int kind, int direction);
    // Button mode: the menu stands where the controller's tip is, facing the head.
    void PlaceAtTip(const TQ::VR::IControllerPtr& controller, bool hand);
    void PlaceOnController(const TQ::VR::IControllerPtr& controller, bool hand);
    void PlaceSpheres();
    // Closes the menu after a confirming release: pulse, OnRelease, no selection.
    void Confirm(const TQ::VR::IControllerPtr& controller, bool hand);
    void SetPanelOfHand(bool hand);
    void SetViewVisible(bool hand, bool visible);
    void CancelSwipe();
    void ReportShared();

    glm::mat4 m_orientation{1.0f};
    glm::vec3 m_center{0.0f};
    glm::mat4 m_previousOrientation{0.0f};
    glm::vec3 m_previousCenter{0.0f};
    int m_selection = RadialDirection::kNone;
    int m_previousSelection = RadialDirection::kNone;
    bool m_triggerPressedWhileOpen = false;
    bool m_openAtPress = false;
    int m_activeMask = 0;
    std::array<std::map<int, Callback>, 4> m_callbacks;
    std::unique_ptr<GUIElement> m_panel;
    std::shared_ptr<TQ::Texture> m_defaultIcon;
    std::map<int, std::string> m_buttonTexts;

    std::unique_ptr<ObjectScene> m_objectScene;
    std::vector<Sphere> m_spheres;
    std::shared_ptr<InteractiveObject> m_lastNearest;
    // The menus the panel was last handed to; they outlive the toolchain's tools.
    IToolchainRadialPanels* m_panelHolder = nullptr;
};
