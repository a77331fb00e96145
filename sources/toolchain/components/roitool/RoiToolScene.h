#pragma once

#include "toolchain/components/ControllerScreen.h"
#include "toolchain/components/DefaultToolScene.h"
#include "toolchain/components/TouchpadDial.h"

#include <string>

// The scene of the ROI tool: the controller with a small screen on its "display"
// node that shows the current mask (a colour swatch with its number, its volume and
// unit), and the touchpad dial that sets the paint brush size. Frame thread only.
class RoiToolScene : public DefaultToolScene
{
public:
    static constexpr int kTabletWidth = ControllerScreen::kWidth;
    static constexpr int kTabletHeight = ControllerScreen::kHeight;
    static constexpr int kDialSlots = 16;
    // The middle of slot 15: the smallest brush.
    static constexpr float kDialStartAngle = 97.389374f / 16.0f;

    // The marked-up texts of the screen's lines.
    struct TabletText
    {
        std::string swatch;
        std::string volume;
        std::string exponent;
        std::string unit;
    };

    explicit RoiToolScene(Tool* tool);
    ~RoiToolScene() override;

    bool ButtonTouched(TQ::VR::IControllerPtr controller, TQ::VR::IControllerPtr other,
                       TQ::VR::IController::Button button) override;
    bool ButtonUntouched(TQ::VR::IControllerPtr controller, TQ::VR::IControllerPtr other,
                         TQ::VR::IController::Button button) override;
    void Init(const pugi::xml_node& element) override;
    void Update(float seconds) override;
    void LoadControllerModel(bool right) override;
    void Draw(RenderQueue& queue, const TQ::Camera& camera) override;

    // Marks the screen for rendering, showing the mask lines or not; with propagate
    // the other hand's ROI screen follows (without propagating back).
    void RequestTabletRedraw(bool showMask, bool propagate);
    void RenderTablet();
    static TabletText MakeTabletText(int maskId, float volume, const std::string& unit);

    bool IsTabletDirty() const { return m_tabletDirty; }
    bool IsShowingMask() const { return m_showMask; }
    // Renders so far, and the texts of the last one that showed the mask lines.
    int GetTabletRenderCount() const { return m_renderCount; }
    const TabletText& GetLastTabletText() const { return m_lastText; }
    TouchpadDial<1>& GetDial() { return m_dial; }

private:
    TouchpadDial<1> m_dial;
    ControllerScreen m_screen;
    bool m_tabletDirty = true;
    bool m_showMask = false;
    int m_renderCount = 0;
    TabletText m_lastText;
};
