#include "toolchain/components/radialmenu/BaseRadialMenuComponent.h"

#include "configsettings/ConfigManager.h"
#include "core/Core.h"
#include "interactiveobject/InteractiveObject.h"
#include "interactiveobject/ObjectScene.h"
#include "sharedconstants/RadialDirections.h"
#include "sharedconstants/VirtualDisplayViews.h"
#include "toolchain/Tool.h"
#include "toolchain/Toolchain.h"
#include "toolchain/ToolchainServices.h"
#include "toolchain/components/locomotion/Locomotion.h"
#include "toolchain/components/locomotion/SwipeControlComponent.h"
#include "toolchain/components/radialmenu/RadialMenuGeometry.h"
#include "tqframework/camera/VRWorldTransform.h"
#include "tqframework/logging/Logging.h"
#include "tqframework/tqgui/GUIElement.h"
#include "tqframework/tqgui/GUILoader.h"
#include "tqframework/tqmaterials/Material.h"
#include "tqframework/tqshader/ShaderCache.h"
#include "tqframework/tqtexture/TextureManager.h"
#include "virtualdisplay/VirtualDisplay.h"

#include <glm/geometric.hpp>
#include <glm/gtc/matrix_transform.hpp>

namespace
{
using RadialButton = TQ::VR::IController::Button;

constexpr const char* kRadialDefaultIcon = "blank.pvr";
constexpr const char* kRadialIconMaterial = "Radial Icon Material";
// The colour of the buttons that are not selected.
const glm::vec4 kRadialIdleColour = glm::vec4(40.0f, 40.0f, 40.0f, 255.0f) / 255.0f;

ToolchainServices RadialServices(const Tool& tool)
{
    const std::shared_ptr<Toolchain> toolchain = tool.GetToolchain().lock();
    return toolchain ? toolchain->GetServices() : ToolchainServices();
}

VirtualDisplay* RadialDisplay(const Tool& tool)
{
    const Core* core = tool.GetCore();
    return core ? core->GetVirtualDisplay() : nullptr;
}

int RadialView(bool hand)
{
    return hand ? VirtualDisplayViews::kRadialFirst : VirtualDisplayViews::kRadialSecond;
}

bool IsRadialTouchpadMode(bool hand)
{
    return Locomotion::HandVariable(hand, "RadialMenuTouchpadMode");
}

void PulseRadial(const TQ::VR::IControllerPtr& controller)
{
    if (controller)
        controller->SetVibration(1.0f, 0);
}
} // namespace

BaseRadialMenuComponent::BaseRadialMenuComponent(Tool* tool, const std::vector<int>& directions)
    : ToolComponent(tool), m_objectScene(std::make_unique<ObjectScene>())
{
    for (const int direction : directions)
    {
        auto sphere = std::make_shared<InteractiveSphere>();
        sphere->SetRadius(RadialMenuGeometry::kSphereRadius);
        m_objectScene->Add(sphere, "Default");
        m_spheres.push_back({std::move(sphere), direction});
    }
}

BaseRadialMenuComponent::~BaseRadialMenuComponent()
{
    // The menus may still show the panel: they let go of it before it goes. The tool
    // is being taken apart by now, so the menus are those the panel was handed to.
    if (m_panel && m_panelHolder)
        m_panelHolder->ReleaseRadialMenuPanel(m_panel.get());
}

void BaseRadialMenuComponent::Init(const pugi::xml_node& /*element*/)
{
    const std::string file = GetMenuFileName();
    m_panel.reset(GUILoader::GetInstance().LoadDOC(file));
    if (!m_panel)
        LogMessage(LogError, "The radial menu \"%s\" could not be loaded", file.c_str());
    TextureManager& textures = TextureManager::GetInstance();
    if (textures.HasTexture(kRadialDefaultIcon))
        m_defaultIcon = textures.GetTexture(kRadialDefaultIcon, true);
    else
        LogMessage(LogError, "The radial menu icon \"%s\" is missing", kRadialDefaultIcon);
}

std::shared_ptr<InteractiveObject> BaseRadialMenuComponent::GetSphere(int direction) const
{
    for (const Sphere& sphere : m_spheres)
        if (sphere.direction == direction)
            return sphere.object;
    return nullptr;
}

void BaseRadialMenuComponent::SetButtonIcon(int direction, std::shared_ptr<TQ::Texture> icon)
{
    if (!icon)
        icon = m_defaultIcon;
    if (m_panel)
    {
        const std::string name = RadialDirectionName(direction);
        for (size_t index = 0; index < m_panel->GetChildCount(); ++index)
        {
            GUIElement* button = m_panel->GetChild(index);
            if (!button || button->GetName() != name)
                continue;
            // Each call makes its own material: an earlier one lives on only while a
            // proxy still holds it.
            TQ::Shader* program = ShaderCache::GetInstance().GetProgram("SpriteTexturedUndoGamma.fs",
                                                                         "SpriteTexturedUndoGamma.vs", "");
            TQ::MaterialPtr material =
                program ? TQ::MaterialLibrary::GetInstance().CreateMaterial(kRadialIconMaterial, program) : nullptr;
            TQ::MaterialInstancePtr instance = material ? material->CreateInstance(kRadialIconMaterial) : nullptr;
            if (!instance)
                continue;
            if (icon)
                instance->GetTextures().push_back(icon);
            for (size_t part = 0; part < button->GetChildCount(); ++part)
                if (GUIElement* child = button->GetChild(part))
                    child->GetProxy().SetMaterialInstance(instance);
        }
    }
    SetPanelOfHand(GetTool()->GetHandFlag());
}

void BaseRadialMenuComponent::SetButtonIconFile(int direction, const std::string& iconFile)
{
    TextureManager& textures = TextureManager::GetInstance();
    std::shared_ptr<TQ::Texture> icon;
    if (textures.HasTexture(iconFile))
        icon = textures.GetTexture(iconFile, true);
    if (!icon)
        LogMessage(LogWarning, "The radial menu icon \"%s\" could not be loaded; the button shows %s",
                   iconFile.c_str(), kRadialDefaultIcon);
    SetButtonIcon(direction, std::move(icon));
}

void BaseRadialMenuComponent::SetButtonText(int direction, const std::string& text)
{
    m_buttonTexts[direction] = text;
}

std::string BaseRadialMenuComponent::GetButtonText(int direction) const
{
    const auto found = m_buttonTexts.find(direction);
    return found == m_buttonTexts.end() ? std::string() : found->second;
}

void BaseRadialMenuComponent::SetButtonCallback(int direction, int kind, Callback callback)
{
    if (kind < OnSelect || kind > WhileSelected)
        return;
    std::map<int, Callback>& callbacks = m_callbacks[size_t(kind)];
    if (callback)
        callbacks[direction] = std::move(callback);
    else
        callbacks.erase(direction);
}

BaseRadialMenuComponent::Callback BaseRadialMenuComponent::GetButtonCallback(int direction, int kind) const
{
    if (kind < OnSelect || kind > WhileSelected)
        return {};
    const std::map<int, Callback>& callbacks = m_callbacks[size_t(kind)];
    const auto found = callbacks.find(direction);
    return found == callbacks.end() ? Callback() : found->second;
}

void BaseRadialMenuComponent::ClearButton(int direction)
{
    SetButtonIcon(direction, nullptr);
    for (std::map<int, Callback>& callbacks : m_callbacks)
        callbacks.erase(direction);
    m_buttonTexts[direction].clear();
}

void BaseRadialMenuComponent::SetOpen(bool hand)
{
    SetPanelOfHand(hand);
}

void BaseRadialMenuComponent::SetPanelOfHand(bool hand)
{
    if (IToolchainRadialPanels* panels = RadialServices(*GetTool()).radialPanels)
    {
        panels->SetRadialMenuPanel(m_panel.get(), hand);
        m_panelHolder = panels;
    }
}

void BaseRadialMenuComponent::RunCallback(int kind, int direction)
{
    const std::map<int, Callback>& callbacks = m_callbacks[size_t(kind)];
    const auto found = callbacks.find(direction);
    if (found == callbacks.end())
        return;
    // A copy: the callback may replace or clear its own button.
    const Callback callback = found->second;
    callback();
}

void BaseRadialMenuComponent::SelectDirection(int direction, bool hand)
{
    if (VirtualDisplay* display = RadialDisplay(*GetTool()))
        display->SetSelectedRadial(direction, hand);
    if (!m_panel)
        return;
    const std::string name = RadialDirectionName(direction);
    const glm::vec4 accent = GUILoader::GetInstance().GetColorVariable("AccentSolid");
    for (size_t index = 0; index < m_panel->GetChildCount(); ++index)
        if (GUIElement* button = m_panel->GetChild(index))
            button->GetProxy().SetColor(button->GetName() == name ? accent : kRadialIdleColour);
}

bool BaseRadialMenuComponent::UpdateActiveSections()
{
    int mask = 0;
    for (int direction = 0; direction < RadialDirection::kCenter; ++direction)
        for (const std::map<int, Callback>& callbacks : m_callbacks)
            if (callbacks.count(direction) != 0)
                mask |= 1 << direction;
    m_activeMask = mask;
    const Tool& tool = *GetTool();
    if (VirtualDisplay* display = RadialDisplay(tool))
        display->SetActiveRadialSections(Locomotion::HandOf(tool, tool.GetController()), mask);
    return mask != 0;
}

void BaseRadialMenuComponent::SetViewVisible(bool hand, bool visible)
{
    if (VirtualDisplay* display = RadialDisplay(*GetTool()))
        display->SetViewVisible(RadialView(hand), visible);
}

void BaseRadialMenuComponent::CancelSwipe()
{
    // Every tool with a radial menu is meant to carry a swipe control; one without
    // has no swipe to cancel.
    if (SwipeControlComponent* swipe = GetTool()->GetSwipeControl())
        swipe->CancelSwipe();
}

void BaseRadialMenuComponent::PlaceAtTip(const TQ::VR::IControllerPtr& controller, bool hand)
{
    m_previousOrientation = m_orientation;
    m_previousCenter = m_center;
    m_center = GetControllerTip(controller);
    const Core* core = GetTool()->GetCore();
    const TQ::VRWorldTransform* world = core ? core->GetVRWorldTransform() : nullptr;
    const glm::vec3 head = world ? world->GetHeadPosition() : glm::vec3(0.0f);
    RadialMenuGeometry::FacingOrientation(m_center, head, m_orientation);
    glm::mat4 placement = m_orientation;
    placement[3] = glm::vec4(m_center, 1.0f);
    if (VirtualDisplay* display = RadialDisplay(*GetTool()))
        display->SetRadialTransform(placement, hand);
}

void BaseRadialMenuComponent::PlaceOnController(const TQ::VR::IControllerPtr& controller, bool hand)
{
    if (!controller)
        return;
    const Core* core = GetTool()->GetCore();
    const TQ::VRWorldTransform* world = core ? core->GetVRWorldTransform() : nullptr;
    const glm::mat4 transform = controller->GetTransform();
    const glm::vec3 tip = controller->GetTipPosition();
    const glm::mat4 placement = RadialMenuGeometry::TouchpadMenuTransform(
        world ? world->TransformMatrix(transform) : transform, world ? world->TransformPoint(tip) : tip);
    if (VirtualDisplay* display = RadialDisplay(*GetTool()))
        display->SetRadialTransform(placement, hand);
}

void BaseRadialMenuComponent::PlaceSpheres()
{
    if (m_center == m_previousCenter && m_orientation == m_previousOrientation)
        return;
    for (const Sphere& sphere : m_spheres)
        sphere.object->SetTransform(glm::translate(
            glm::mat4(1.0f), RadialMenuGeometry::SpherePosition(m_center, m_orientation, sphere.direction)));
    m_previousCenter = m_center;
    m_previousOrientation = m_orientation;
}

void BaseRadialMenuComponent::Confirm(const TQ::VR::IControllerPtr& controller, bool hand)
{
    PulseRadial(controller);
    RunCallback(OnRelease, m_selection);
    SelectDirection(RadialDirection::kCenter, hand);
    m_selection = RadialDirection::kNone;
    m_triggerPressedWhileOpen = false;
    SetViewVisible(hand, false);
}

bool BaseRadialMenuComponent::ButtonPressed(TQ::VR::IControllerPtr controller, TQ::VR::IControllerPtr /*other*/,
                                            TQ::VR::IController::Button button)
{
    if (ConfigManager::GetBoolVariable("demoMode"))
        return false;
    const Tool& tool = *GetTool();
    const bool hand = Locomotion::HandOf(tool, controller);
    const bool shown = Locomotion::IsRadialMenuShown(tool, hand);
    if (button == RadialButton::Pad)
    {
        SetPanelOfHand(hand);
        if (shown)
        {
            // The release decides whether the menu closes.
            m_openAtPress = true;
            return false;
        }
        if (!UpdateActiveSections())
            return false;
        // On touchpad controllers grip and touchpad together start a teleport.
        const bool toolHand = tool.GetHandFlag();
        const TQ::VR::IControllerPtr& toolController = tool.GetController();
        const SwipeControlComponent* swipe = tool.GetSwipeControl();
        if (swipe && toolController && Locomotion::IsPressed(*toolController, RadialButton::Grip) &&
            Locomotion::HandVariable(toolHand, "Teleport") && !swipe->AllowsRadialMenuWithGrip())
            return false;
        if (!IsRadialTouchpadMode(hand))
            PlaceAtTip(controller, hand);
        SetViewVisible(hand, true);
        if (VirtualDisplay* display = RadialDisplay(tool))
            display->StartScaleTimer(hand);
        RunCallback(OnDeselect, m_selection);
        m_selection = m_previousSelection = RadialDirection::kNone;
        CancelSwipe();
        // The press still reaches the tool's queued components.
        return false;
    }
    if (button == RadialButton::Trigger)
    {
        if (shown)
            m_triggerPressedWhileOpen = true;
        return shown;
    }
    return false;
}

bool BaseRadialMenuComponent::ButtonReleased(TQ::VR::IControllerPtr controller, TQ::VR::IControllerPtr /*other*/,
                                             TQ::VR::IController::Button button)
{
    const Tool& tool = *GetTool();
    const bool hand = Locomotion::HandOf(tool, controller);
    if (button == RadialButton::Trigger)
    {
        if (!IsRadialTouchpadMode(hand))
            PlaceAtTip(controller, hand);
        if (!Locomotion::IsRadialMenuShown(tool, hand) || !m_triggerPressedWhileOpen)
            return false;
        Confirm(controller, hand);
        return true;
    }
    if (button == RadialButton::Pad)
    {
        SetPanelOfHand(hand);
        // Lifting the thumb from the centre just after opening keeps the menu up.
        if (Locomotion::IsRadialMenuShown(tool, hand) &&
            (m_openAtPress || m_selection != RadialDirection::kCenter))
        {
            Confirm(controller, hand);
            m_openAtPress = false;
        }
        return true;
    }
    return false;
}

bool BaseRadialMenuComponent::ButtonUntouched(TQ::VR::IControllerPtr controller, TQ::VR::IControllerPtr /*other*/,
                                              TQ::VR::IController::Button button)
{
    const Tool& tool = *GetTool();
    if (button == RadialButton::Pad && Locomotion::IsRadialMenuShown(tool, Locomotion::HandOf(tool, controller)))
        RunCallback(OnDeselect, m_selection);
    return false;
}

void BaseRadialMenuComponent::Update(float /*seconds*/)
{
    const Tool& tool = *GetTool();
    const TQ::VR::IControllerPtr& controller = tool.GetController();
    const bool hand = tool.GetHandFlag();
    if (!Locomotion::IsRadialMenuShown(tool, hand))
    {
        for (const Sphere& sphere : m_spheres)
            sphere.object->m_enabled = false;
        ReportShared();
        return;
    }
    UpdateActiveSections();
    const bool touchpadMode = IsRadialTouchpadMode(hand);
    if (touchpadMode)
        PlaceOnController(controller, hand);
    else
    {
        PlaceSpheres();
        if (glm::distance(m_center, GetControllerTip(controller)) > RadialMenuGeometry::kCloseDistance)
        {
            // Walking away from the menu closes it without a choice.
            SetViewVisible(hand, false);
            return;
        }
    }

    const glm::vec3 tip = GetControllerTip(controller);
    const int mask = m_activeMask;
    if (touchpadMode)
        m_selection = TouchpadDirection(controller ? Locomotion::StickPosition(*controller) : glm::vec2(0.0f));
    else
    {
        const std::shared_ptr<InteractiveObject> nearest = m_objectScene->FindNearest(tip, 0.0f);
        if (!nearest || !nearest->m_enabled)
            m_selection = RadialDirection::kCenter;
        else if (nearest != m_lastNearest)
            for (const Sphere& sphere : m_spheres)
                if (sphere.object == nearest)
                    m_selection = sphere.direction;
        m_lastNearest = nearest;
    }

    if (m_selection != m_previousSelection)
    {
        PulseRadial(controller);
        RunCallback(OnDeselect, m_previousSelection);
        SelectDirection(m_selection, hand);
        m_previousSelection = m_selection;
        SetOpen(hand);
        RunCallback(OnSelect, m_selection);
    }
    RunCallback(WhileSelected, m_selection);
    for (const Sphere& sphere : m_spheres)
        sphere.object->m_enabled = (mask & (1 << sphere.direction)) != 0;
    ReportShared();
}

void BaseRadialMenuComponent::ReportShared()
{
    const Tool& tool = *GetTool();
    const bool hand = tool.GetHandFlag();
    const bool shown = Locomotion::IsRadialMenuShown(tool, hand);
    const ToolchainServices services = RadialServices(tool);
    const bool recording =
        services.playback && services.playback->GetNarrationState() == IToolchainPlayback::kRecording;
    if (services.session && (services.session->IsActiveState() || recording))
    {
        services.session->UpdateRadialMenuOpen(hand, shown);
        services.session->UpdateRadialSelection(hand, static_cast<uint8_t>(m_selection));
    }
    // No swipe of this hand completes while its menu is open.
    if (shown)
        CancelSwipe();
}
