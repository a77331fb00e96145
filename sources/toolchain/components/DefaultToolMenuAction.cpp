#include "toolchain/components/DefaultToolMenuAction.h"

#include "core/Core.h"
#include "geometryrenderer/GeometryRenderer.h"
#include "menustates/MenuStateMachine.h"
#include "sharedconstants/VirtualDisplayViews.h"
#include "toolchain/Tool.h"
#include "toolchain/Toolchain.h"
#include "toolchain/ToolchainServices.h"
#include "toolchain/components/LinePointerComponent.h"
#include "toolchain/components/locomotion/SwipeControlComponent.h"
#include "tqframework/camera/VRWorldTransform.h"
#include "tqframework/events/EventManager.h"
#include "tqframework/tqgui/GUIEvents.h"
#include "tqframework/tqgui/GUILoader.h"
#include "tqframework/tqtextengine/ILabelTextureFactory.h"
#include "tutorial/Tutorial.h"
#include "virtualdisplay/VirtualDisplay.h"

#include <glm/geometric.hpp>
#include <glm/gtc/matrix_transform.hpp>

#include <cmath>
#include <memory>

using TQ::VR::IController;

namespace
{
constexpr float kHitRaySize = 0.001f;
constexpr float kIdleRaySize = 0.0002f;
constexpr float kHintLineSize = 0.003f;
constexpr float kHintLabelSize = 0.0005f;
// Stick deflections: beyond kTilt a tilt counts, below kRest the stick is at rest.
constexpr float kTilt = 0.5f;
constexpr float kRest = 0.2f;

struct ButtonHint
{
    const char* variable;
    const char* text;
    glm::vec3 anchor;
};

// In the controller's own frame; drawn in this order.
const ButtonHint kHints[] = {
    {"TriggerButton", "Trigger button", glm::vec3(0.0f, -0.045f, 0.05f)},
    {"MenuButton", "Menu button", glm::vec3(0.0f, 0.01f, 0.015f)},
    {"GripButton", "Grip button", glm::vec3(0.025f, -0.02f, 0.09f)},
};

glm::ivec3 RayColour(const char* variable)
{
    const glm::vec4 colour = GUILoader::GetInstance().GetColorVariable(variable);
    return glm::ivec3(int(colour.r * 255.0f), int(colour.g * 255.0f), int(colour.b * 255.0f));
}

ToolchainServices ServicesOf(const Tool& tool)
{
    const std::shared_ptr<Toolchain> toolchain = tool.GetToolchain().lock();
    return toolchain ? toolchain->GetServices() : ToolchainServices();
}
} // namespace

VirtualDisplay* DefaultToolMenuAction::Display() const
{
    const Core* core = GetTool()->GetCore();
    return core ? core->GetVirtualDisplay() : nullptr;
}

IToolchainTablet* DefaultToolMenuAction::Tablet() const
{
    return ServicesOf(*GetTool()).tablet;
}

DefaultToolMenuAction::Surfaces DefaultToolMenuAction::AskSurfaces() const
{
    Surfaces surfaces;
    surfaces.display.distance = VirtualDisplay::kMiss;
    surfaces.display.controller = VirtualDisplay::kUnknownController;
    const TQ::VR::IControllerPtr& controller = GetTool()->GetController();
    if (!controller)
        return surfaces;
    IToolchainTablet* tablet = Tablet();
    if (tablet && tablet->GetIsEnabled())
        surfaces.tablet = tablet->GetIntersection(controller);
    VirtualDisplay* display = Display();
    // A controller the display was not given points at none of its views.
    if (display && display->IsPointingController(controller))
    {
        const Core* core = GetTool()->GetCore();
        const MenuStateMachine* menus = core->GetMenuStateMachine();
        surfaces.display = display->GetIntersection(controller, menus && menus->AreMenusOpen());
    }
    return surfaces;
}

bool DefaultToolMenuAction::DisplayTakesClick(const Surfaces& surfaces) const
{
    const VirtualDisplay* display = Display();
    return display && (surfaces.display.distance > 0.0f || display->IsViewVisible(VirtualDisplayViews::kToolList));
}

bool DefaultToolMenuAction::ButtonPressed(TQ::VR::IControllerPtr, TQ::VR::IControllerPtr,
                                          TQ::VR::IController::Button button)
{
    if (button == IController::Menu)
        return true;
    if (button != IController::Trigger)
        return false;
    const Surfaces surfaces = AskSurfaces();
    VirtualDisplay* display = Display();
    if (surfaces.TabletNearer())
    {
        if (display)
            display->HideCursor(surfaces.tablet.controller);
        Tablet()->CursorDown(surfaces.tablet);
        return true;
    }
    if (DisplayTakesClick(surfaces))
    {
        display->CursorDown(surfaces.display);
        return true;
    }
    return false;
}

bool DefaultToolMenuAction::ButtonReleased(TQ::VR::IControllerPtr controller, TQ::VR::IControllerPtr,
                                           TQ::VR::IController::Button button)
{
    if (button == IController::Menu)
    {
        const Core* core = GetTool()->GetCore();
        if (MenuStateMachine* menus = core ? core->GetMenuStateMachine() : nullptr)
            menus->ToggleMenusOpen();
        return true;
    }
    if (button != IController::Trigger)
        return false;
    const Surfaces surfaces = AskSurfaces();
    VirtualDisplay* display = Display();
    if (surfaces.TabletNearer())
    {
        if (controller)
            controller->SetVibration(kClickPulse, 0);
        if (display)
            display->HideCursor(surfaces.tablet.controller);
        Tablet()->CursorUp(surfaces.tablet);
        return true;
    }
    if (DisplayTakesClick(surfaces))
    {
        if (controller)
            controller->SetVibration(kClickPulse, 0);
        display->CursorUp(surfaces.display);
        return true;
    }
    return false;
}

void DefaultToolMenuAction::Update(float)
{
    const Surfaces surfaces = AskSurfaces();
    VirtualDisplay* display = Display();
    // The surface this frame points at; all zero for none.
    DisplayIntersection hit;
    if (surfaces.TabletNearer())
    {
        if (display)
        {
            display->HideCursor(surfaces.tablet.controller);
            display->ReleaseCursor(surfaces.tablet.controller);
        }
        Tablet()->CursorMove(surfaces.tablet);
        hit = surfaces.tablet;
    }
    else if (surfaces.DisplayNearer())
    {
        display->CursorMove(surfaces.display);
        hit = surfaces.display;
    }
    else if (display && GetTool()->GetController() &&
             display->GetPrevIntersection(surfaces.display.controller) != -1)
    {
        // Pointing at nothing, or at both at once: the cursor lets go of its view.
        display->ReleaseCursor(surfaces.display.controller);
    }

    const IToolchainPlayback* playback = ServicesOf(*GetTool()).playback;
    if (!playback || !playback->IsKeyFrameCapturing())
        DrawRay(hit);
    DrawHints();
    Scroll(hit);
}

void DefaultToolMenuAction::DrawRay(const DisplayIntersection& hit) const
{
    const LinePointerComponent* pointer = GetLinePointer();
    const TQ::VR::IControllerPtr& controller = GetTool()->GetController();
    if (!pointer || !controller)
        return;
    if (hit.distance > 0.0f)
    {
        pointer->DrawControllerRay(controller, hit.distance, kHitRaySize, RayColour("Accent"), false);
        return;
    }
    const VirtualDisplay* display = Display();
    if (display && (display->IsViewVisible(VirtualDisplayViews::kPrompt) ||
                    display->IsViewVisible(VirtualDisplayViews::kToolList)))
        pointer->DrawControllerRay(controller, 0.0f, kIdleRaySize, RayColour("RedSolid"), false);
}

void DefaultToolMenuAction::DrawHints() const
{
    const Core* core = GetTool()->GetCore();
    const Tutorial* tutorial = core ? core->GetTutorial() : nullptr;
    if (!tutorial || !tutorial->IsActive())
        return;
    for (const ButtonHint& hint : kHints)
        if (tutorial->GetVar(hint.variable))
            DrawButtonHint(hint.anchor, hint.text);
}

void DefaultToolMenuAction::DrawButtonHint(const glm::vec3& anchor, const std::string& text) const
{
    const Core* core = GetTool()->GetCore();
    GeometryRenderer* renderer = core ? core->GetGeometryRenderer() : nullptr;
    const TQ::VR::IControllerPtr& controller = GetTool()->GetController();
    if (!renderer || !controller)
        return;
    const glm::vec3 position = GetControllerWorldPosition(controller);
    const glm::vec3 anchorInWorld = glm::vec3(GetControllerWorldPose(controller) * glm::vec4(anchor, 1.0f));
    const TQ::VRWorldTransform* world = core->GetVRWorldTransform();
    const glm::vec3 head = world ? world->GetHeadPosition() : glm::vec3(0.0f);
    const glm::vec3 toHead = glm::normalize(head - position);
    const glm::vec3 right = glm::normalize(glm::vec3(-toHead.y, toHead.x, 0.0f));
    // z is up: the label sits above, towards the viewer and to the viewer's right.
    const glm::vec3 label = anchorInWorld + 0.07f * right + 0.05f * toHead + glm::vec3(0.0f, 0.0f, 0.05f);
    for (const glm::vec3& v : {anchorInWorld, label})
        if (!std::isfinite(v.x) || !std::isfinite(v.y) || !std::isfinite(v.z))
            return;

    const glm::ivec4 colour(kHintGrey, kHintGrey, kHintGrey, 255);
    renderer->AddVertex(anchorInWorld, kHintLineSize, colour);
    renderer->AddVertex(label, kHintLineSize, colour);
    renderer->CommitLinesWithPoints();

    ILabelTextureFactory* labels = ServicesOf(*GetTool()).labelTextures;
    if (!labels)
        return;
    glm::ivec2 size(kHintWidth, kHintHeight);
    const std::shared_ptr<TQ::Texture> texture =
        labels->GetLabelTexture(text, glm::vec4(255.0f), glm::vec4(glm::vec3(kHintGrey / 255.0f), 1.0f), 1, size, true);
    if (!texture)
        return;
    renderer->SetTexture(texture, glm::ivec2(kHintWidth, kHintHeight), glm::ivec2(0, 0));
    renderer->AddVertex(label, kHintLabelSize, colour);
    renderer->CommitBillboards();
}

void DefaultToolMenuAction::Scroll(const DisplayIntersection& hit)
{
    SwipeControlComponent* swipe = GetTool()->GetSwipeControl();
    const TQ::VR::IControllerPtr& controller = GetTool()->GetController();
    if (!swipe || !controller || !swipe->AllowsRadialMenuWithGrip())
        return;
    const auto& buttons = controller->GetButtonStates();
    const auto& axes = controller->GetAxes();
    const int stick = buttons.size() > size_t(IController::Pad) ? buttons[size_t(IController::Pad)] : 0;
    const glm::vec2 tilt = axes.empty() ? glm::vec2(0.0f) : axes[0];
    // Touched but not pressed: a pressed stick belongs to the swipe gestures.
    const bool resting = stick == IController::kTouched;

    if (hit.distance > 0.0f && resting && std::abs(tilt.y) > kTilt)
    {
        SendScroll(hit, tilt.y * kScrollStep);
        swipe->CancelSwipe();
    }
    if (glm::length(tilt) < kRest)
        m_flickArmed = true;
    if (hit.distance > 0.0f && m_flickArmed && resting && std::abs(tilt.x) > kTilt)
    {
        SendScroll(hit, tilt.x);
        swipe->CancelSwipe();
        m_flickArmed = false;
    }
}

void DefaultToolMenuAction::SendScroll(const DisplayIntersection& hit, float amount) const
{
    const Core* core = GetTool()->GetCore();
    TQ::EventManager* events = core ? core->GetEventManager() : nullptr;
    const uint64_t channel = uint64_t(VirtualDisplay::GetMask(hit.view));
    if (!events || channel == 0)
        return;
    // The GUI's scroll on the view's channel, bound to the pointer that is over it.
    GUIScrollEvent scroll;
    scroll.delta = amount;
    scroll.pointerBound = true;
    scroll.pointerIndex = hit.controller;
    events->SendEvent(scroll, channel);
}
