#include "inworld/FlipMenu.h"

#include "configsettings/ConfigManager.h"
#include "geometryrenderer/GeometryRenderer.h"
#include "interactiveobject/InteractiveObject.h"
#include "inworld/FlipMenuButton.h"
#include "inworld/FlipMenuHost.h"
#include "tqframework/camera/Camera.h"
#include "tqframework/tqscene/FlipMenuSphere.h"
#include "tqframework/tqscene/RenderQueue.h"
#include "tqframework/tqscene/SceneNode.h"

#include <glm/geometric.hpp>
#include <glm/gtc/matrix_transform.hpp>

#include <algorithm>

namespace
{
constexpr const char* kFlipMenuOpenHandNode = "Open";
constexpr const char* kFlipMenuClosedHandNode = "Closed";
constexpr const char* kFlipMenuMicSignNode = "MicSign";
// How far the buttons' centre stands off the wrist, along the palm's normal.
constexpr float kFlipMenuLiftDistance = 0.031f;
constexpr float kFlipMenuLabelSize = 0.0005f;
constexpr float kFlipMenuHighlightFactor = 1.5f;
const glm::vec4 kFlipMenuModelColour(0.5f, 0.5f, 0.5f, 1.0f);

bool FlipMenuGrabMoveShown(bool mirrorMode)
{
    return ConfigManager::GetBoolVariable("grabMove") && !mirrorMode;
}

// An open hand while grab-to-move is off, a closed one while it is on.
void ShowFlipMenuHand(FlipMenuButton& button, bool on)
{
    if (on)
        button.ShowNode(kFlipMenuClosedHandNode, kFlipMenuOpenHandNode);
    else
        button.ShowNode(kFlipMenuOpenHandNode, kFlipMenuClosedHandNode);
}

void ColourFlipMenuModel(SceneNode& node, const glm::vec4& colour)
{
    for (RenderProxy& proxy : node.GetProxies())
        proxy.SetColor(colour);
    for (int i = 0; i < node.GetChildCount(); ++i)
        ColourFlipMenuModel(*node.GetChild(i), colour);
}

// The rotation of a frame that may carry the room's scale.
glm::mat3 FlipMenuRotation(const glm::mat4& frame)
{
    glm::mat3 rotation(frame);
    for (int i = 0; i < 3; ++i)
    {
        const float length = glm::length(rotation[i]);
        if (length > 0.0f)
            rotation[i] /= length;
    }
    return rotation;
}
} // namespace

FlipMenu::FlipMenu(IFlipMenuHost& host) : m_host(host)
{
    AddButton(kGrabMove, "models/FlipMenu/Hand.bdae", glm::vec3(0.0f, 0.0f, -0.1f), "Grab-To-Move",
              FlipMenuGrabMoveShown(m_host.IsMirrorModeEnabled()), &FlipMenu::PressGrabMove);
    AddButton(kPodium, "models/FlipMenu/Podium.bdae", glm::vec3(0.0f, 0.0f, 0.1f), "Podium", false,
              &FlipMenu::PressPodium);
    AddButton(kCutSurfaces, "models/FlipMenu/Cut.bdae", glm::vec3(0.1f, 0.0f, 0.0f), "Cut Surfaces",
              ConfigManager::GetBoolVariable("cutMesh"), &FlipMenu::PressCutSurfaces);
    AddButton(kMute, "models/Microphone/Microphone.bdae", glm::vec3(-0.1f, 0.0f, 0.0f), "Mute/Unmute",
              m_host.GetIsMuted(), &FlipMenu::PressMute);
}

FlipMenu::~FlipMenu() = default;

void FlipMenu::AddButton(const std::string& name, const std::string& modelFile, const glm::vec3& offset,
                         const std::string& label, bool state, void (FlipMenu::*action)())
{
    auto button = std::make_unique<FlipMenuButton>(m_host, modelFile, offset);
    button->SetState(state);
    button->SetLabel(label);
    button->GetObject()->SetOnGrab([this, action]() { (this->*action)(); });
    m_buttons[name] = std::move(button);
}

void FlipMenu::Init()
{
    FlipMenuButton& grabMove = *m_buttons.at(kGrabMove);
    const bool on = FlipMenuGrabMoveShown(m_host.IsMirrorModeEnabled());
    grabMove.SetState(on);
    ShowFlipMenuHand(grabMove, on);
}

void FlipMenu::SetPodium(IFlipMenuPodium* podium)
{
    m_podium = podium;
    SetButtonState(kPodium, m_podium && m_podium->GetIsEnabled());
}

FlipMenuButton* FlipMenu::GetButton(const std::string& name) const
{
    const auto found = m_buttons.find(name);
    return found == m_buttons.end() ? nullptr : found->second.get();
}

void FlipMenu::SetButtonState(const std::string& name, bool state)
{
    if (FlipMenuButton* button = GetButton(name))
        button->SetState(state);
}

void FlipMenu::PressGrabMove()
{
    if (m_host.IsMirrorModeEnabled())
        return;
    const bool on = !ConfigManager::GetBoolVariable("grabMove");
    ConfigManager::SetBoolVariable("grabMove", on);
    ConfigManager::SaveConfig();
    if (ConfigManager::m_variableChangedCallback)
        ConfigManager::m_variableChangedCallback();
    FlipMenuButton& button = *m_buttons.at(kGrabMove);
    button.SetState(on);
    ShowFlipMenuHand(button, on);
}

void FlipMenu::PressPodium()
{
    if (!m_podium)
        return;
    m_podium->SetIsEnabled(!m_podium->GetIsEnabled());
    SetButtonState(kPodium, m_podium->GetIsEnabled());
}

void FlipMenu::PressCutSurfaces()
{
    const bool cut = !ConfigManager::GetBoolVariable("cutMesh");
    ConfigManager::SetBoolVariable("cutMesh", cut);
    ConfigManager::SaveConfig();
    if (ConfigManager::m_variableChangedCallback)
        ConfigManager::m_variableChangedCallback();
    m_host.SendCutMeshes(cut);
    SetButtonState(kCutSurfaces, cut);
}

void FlipMenu::PressMute()
{
    if (ConfigManager::GetBoolVariable("demoMode"))
        return;
    m_host.SetIsMuted(!m_host.GetIsMuted());
    const bool muted = m_host.GetIsMuted();
    FlipMenuButton& button = *m_buttons.at(kMute);
    button.SetState(muted);
    button.SetColor(muted ? FlipMenuButton::MutedColour() : FlipMenuButton::OffColour());
}

void FlipMenu::Update()
{
    m_queuedThisFrame = false;
    m_buttons.at(kMute)->SetColor(m_host.GetIsMuted() ? FlipMenuButton::MutedColour() : FlipMenuButton::OffColour());
    SetButtonState(kCutSurfaces, ConfigManager::GetBoolVariable("cutMesh"));

    const bool pressable = m_isFlipped && m_isEnabled;
    for (const auto& entry : m_buttons)
        entry.second->GetObject()->m_enabled = pressable;

    if (m_isEnabled && m_host.IsHeadsetInUse())
        PlaceButtons();
    else
        m_isFlipped = false;
}

void FlipMenu::PlaceButtons()
{
    const glm::mat4 frame = m_transform * glm::rotate(glm::mat4(1.0f), glm::half_pi<float>(), glm::vec3(0, 0, 1)) *
                            glm::rotate(glm::mat4(1.0f), glm::pi<float>(), glm::vec3(0, 1, 0));
    const glm::mat3 rotation = FlipMenuRotation(frame);
    const glm::vec3 palm = rotation[1];
    const glm::vec3 roomUp = glm::vec3(m_host.GetWorldMatrix()[2]);
    const float upLength = glm::length(roomUp);
    const float facing = upLength > 0.0f ? glm::dot(roomUp / upLength, palm) : 0.0f;
    m_isFlipped = facing > kFlipThreshold;

    const glm::vec3 lift = glm::vec3(m_transform[3]) + kFlipMenuLiftDistance * palm;
    // The buttons grow from nothing to full size while the palm turns the last bit up.
    const float scale = std::clamp((facing - kFlipThreshold) * 10.0f, 0.0f, 1.0f);
    for (const auto& entry : m_buttons)
    {
        FlipMenuButton& button = *entry.second;
        const glm::vec3 position = lift + rotation * button.GetOffset();
        button.m_frame = frame;
        button.m_base = position;
        InteractiveObject& object = *button.GetObject();
        object.m_rotation = glm::mat4(rotation);
        object.m_position = position;
        glm::mat4 placement(rotation);
        placement[3] = glm::vec4(position, 1.0f);
        button.m_modelMatrix = glm::scale(placement, glm::vec3(scale));
    }
}

void FlipMenu::NonGUIDraw(RenderQueue& queue)
{
    if (!m_isFlipped || !m_isEnabled)
        return;
    const bool muted = m_host.GetIsMuted();
    if (SceneNode* sign = m_buttons.at(kMute)->FindNode(kFlipMenuMicSignNode))
        sign->SetVisible(muted);

    // Every eye draws the models; the labels and spheres are queued once and drawn in
    // every eye of the frame.
    const bool queueOverlays = !m_queuedThisFrame;
    m_queuedThisFrame = true;
    GeometryRenderer* renderer = queueOverlays ? m_host.GetGeometryRenderer() : nullptr;
    FlipMenuSphere* spheres = queueOverlays ? m_host.GetInstancedSpheres() : nullptr;
    const TQ::Camera* camera = m_host.GetCamera();
    for (const auto& entry : m_buttons)
    {
        FlipMenuButton& button = *entry.second;
        const glm::mat3 rotation = FlipMenuRotation(button.m_frame);
        if (renderer && button.GetLabelTexture())
        {
            const glm::vec3 at = button.m_base + 0.04f * rotation[1] - 0.02f * rotation[2];
            renderer->AddVertex(at, kFlipMenuLabelSize, glm::ivec4(255));
            renderer->SetTexture(button.GetLabelTexture(), button.GetLabelSize(), button.GetLabelSize() / 2);
            renderer->CommitBillboards();
        }
        if (SceneNode* model = button.GetModel(); model && camera)
        {
            model->SetLocalMatrix(button.m_modelMatrix);
            model->SetDirty();
            ColourFlipMenuModel(*model, kFlipMenuModelColour);
            queue.Add(model);
            queue.Flush(*camera);
        }
        if (spheres)
        {
            const InteractiveObject& object = *button.GetObject();
            const bool highlighted = object.m_hovered[0] || object.m_hovered[1] || object.m_grabbed;
            const glm::vec3 colour = button.GetColor() * (highlighted ? kFlipMenuHighlightFactor : 1.0f);
            spheres->AddInstance(button.m_modelMatrix, glm::vec4(colour, kSphereAlpha));
        }
    }
}
