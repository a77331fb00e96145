#include "inworld/Podium.h"

#include "configsettings/ConfigManager.h"
#include "geometryrenderer/GeometryRenderer.h"
#include "inworld/DroneCamera.h"
#include "inworld/ImageArc.h"
#include "inworld/ImageRender.h"
#include "inworld/PodiumButton.h"
#include "inworld/PodiumHost.h"
#include "inworld/Teleprompter.h"
#include "interactiveobject/InteractiveObject.h"
#include "interactiveobject/ObjectScene.h"
#include "tqframework/GLHelpers.h"
#include "tqframework/camera/Camera.h"
#include "tqframework/tqgui/GUILoader.h"
#include "tqframework/tqscene/Mesh.h"
#include "tqframework/tqscene/ModelLoader.h"
#include "tqframework/tqscene/RenderProxy.h"
#include "tqframework/tqscene/RenderQueue.h"
#include "tqframework/tqscene/SceneNode.h"
#include "tqframework/tqtexture/TextureManager.h"

#include <glm/geometric.hpp>
#include <glm/gtc/matrix_transform.hpp>

#include <algorithm>
#include <cmath>

namespace
{
const char* const kPodiumObjectGroup = "Default";
enum PodiumLabel : size_t
{
    kScriptsLabel,
    kSlidesLabel,
    kMoveTeleprompterLabel,
    kMoveCameraLabel,
    kMovePodiumLabel,
    kResumeLabel,
};
const char* const kPodiumLabelTexts[] = {"Scripts", "Slides", "Move Teleprompter", "Move Studio Camera",
                                         "Move Podium", "Resume"};
const char* const kPodiumLabelStyle = "Medium";
constexpr float kPodiumHandleRadius = 0.03f;
constexpr float kPodiumMarkerSize = 0.03f;
const glm::ivec4 kPodiumMarkerColour(80, 80, 210, 255);
const glm::ivec3 kPodiumPullColour(255, 0, 0);
constexpr float kPodiumPullSize = 0.0025f;
constexpr float kPodiumIconScale = 0.0001f;
constexpr float kPodiumHandleLabelHeight = 0.15f;
constexpr float kPodiumSectionHeight = 0.05f;

bool PodiumFinite(const glm::vec3& v)
{
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

glm::mat4 PodiumPlacement(const glm::vec3& position, const glm::mat4& rotation)
{
    glm::mat4 placed = rotation;
    placed[3] = glm::vec4(position, 1.0f);
    return placed;
}

void PlacePodiumObject(InteractiveObject& object, const glm::vec3& position, const glm::mat4& rotation)
{
    object.m_position = position;
    object.m_rotation = rotation;
    object.m_rotation[3] = glm::vec4(0.0f, 0.0f, 0.0f, 1.0f);
}

SceneNode* LoadPodiumModel(TQ::IMaterialFactory* factory, const char* file)
{
    ModelLoader loader;
    loader.SetMaterialFactory(factory);
    SceneNode* node = loader.Load(file, false);
    if (node)
        node->UploadMeshes(true);
    return node;
}
} // namespace

Podium::Podium(IPodiumHost& host) : m_host(host)
{
    m_offset = ValidOffset(ConfigManager::GetVec2Variable("podiumOffset"));
    LoadModels();
    BuildButtons();

    m_podiumHandle = std::make_shared<InteractiveSphere>();
    m_podiumHandle->SetRadius(kPodiumHandleRadius);
    m_teleprompterHandle = std::make_shared<InteractiveSphere>();
    m_cameraHandle = std::make_shared<InteractiveSphere>();
    m_resumeObject = std::make_shared<InteractiveFixedSphere>();
    m_resumeObject->SetRadius(PodiumButton::kObjectRadius);
    m_resumeObject->m_enabled = false;
    // Nothing is pressable before the first frame has placed it.
    for (const auto& handle : {m_podiumHandle, m_teleprompterHandle, m_cameraHandle})
        handle->m_enabled = false;
    m_resumeObject->SetOnGrab([this] {
        if (m_host.GetNarrationState() == IPodiumHost::kPaused)
            m_host.ResumePlaying();
    });

    if (TQ::GLEntryPointsLoaded())
    {
        m_previousIcon = TextureManager::GetInstance().GetTexture("previous_icon.pvr", false);
        m_nextIcon = TextureManager::GetInstance().GetTexture("next_icon.pvr", false);
    }
    MakeLabels();

    if (ObjectScene* scene = m_host.GetObjectScene())
    {
        for (const std::unique_ptr<PodiumButton>& button : m_ownedButtons)
            scene->Add(button->GetObject(), kPodiumObjectGroup);
        for (const auto& object : {m_podiumHandle, m_teleprompterHandle, m_cameraHandle, m_resumeObject})
            scene->Add(object, kPodiumObjectGroup);
    }

    m_recorderPreview = m_host.GetPreview();
    m_viewerPreview = m_host.CreatePresentationPreview();
}

Podium::~Podium()
{
    ConfigManager::SetVec2Variable("podiumOffset", m_offset);
    ConfigManager::SaveConfig();
    if (ConfigManager::m_variableChangedCallback)
        ConfigManager::m_variableChangedCallback();
    delete m_deskModel;
    delete m_pauseModel;
    delete m_buttonModel;
    // Core deletes the strip it holds; the podium's strips it does not hold are the
    // podium's to delete.
    Preview* held = m_host.GetPreview();
    for (Preview* own : {m_recorderPreview, m_viewerPreview})
        if (own && own != held)
            m_host.DeletePreview(own);
    if (ObjectScene* scene = m_host.GetObjectScene())
    {
        for (const std::unique_ptr<PodiumButton>& button : m_ownedButtons)
            scene->Remove(button->GetObject(), kPodiumObjectGroup);
        for (const auto& object : {m_podiumHandle, m_teleprompterHandle, m_cameraHandle, m_resumeObject})
            scene->Remove(object, kPodiumObjectGroup);
    }
}

glm::vec2 Podium::ValidOffset(const glm::vec2& stored)
{
    return std::isfinite(stored.x) && std::isfinite(stored.y) ? stored : glm::vec2(0.0f);
}

glm::vec3 Podium::TurnTowards(const glm::vec3& forward, const glm::vec3& gaze, float dt)
{
    const glm::vec3 flat(gaze.x, gaze.y, 0.0f);
    // Looking straight up or down gives no direction to turn to.
    if (!(glm::dot(flat, flat) > 0.0f) || !PodiumFinite(flat))
        return forward;
    const glm::vec3 d = glm::normalize(flat);
    if (forward == glm::vec3(0.0f))
        return d;
    const float cosine = std::clamp(forward.x * d.x + forward.y * d.y, -1.0f, 1.0f);
    if (std::acos(cosine) <= glm::radians(kTurnAngleDegrees))
        return forward;
    const glm::vec3 turned = forward + (d - forward) * dt;
    return glm::dot(turned, turned) > 0.0f ? glm::normalize(turned) : forward;
}

void Podium::LoadModels()
{
    TQ::IMaterialFactory* factory = m_host.GetMaterialFactory();
    if (!factory)
        return;
    m_deskModel = LoadPodiumModel(factory, kDeskModelFile);
    m_pauseModel = LoadPodiumModel(factory, kPauseModelFile);
    m_buttonModel = LoadPodiumModel(factory, kButtonModelFile);
    if (m_pauseModel)
        m_pauseModel->SetVisible(false);
    if (m_buttonModel)
        ResetButtonModelInstances();
}

void Podium::MakeLabels()
{
    for (size_t i = 0; i < m_labelTextures.size(); ++i)
        m_labelTextures[i] = PodiumButton::MakeLabel(m_host.GetLabelTextureFactory(), kPodiumLabelTexts[i],
                                                     kPodiumLabelStyle, m_labelSizes[i]);
}

PodiumButton* Podium::AddButton(const std::string& name, const std::string& label, const glm::vec2& placement,
                                std::function<void()> action)
{
    auto button = std::make_unique<PodiumButton>(m_host.GetLabelTextureFactory(), m_host.GetGeometryRenderer(),
                                                 m_buttonModel);
    if (!label.empty())
    {
        button->SetLabel(label);
        button->SetHasLabel(true);
    }
    button->SetPlacement(glm::vec3(placement, 0.0f));
    if (action)
        button->SetAction(std::move(action));
    PodiumButton* raw = button.get();
    m_buttons[name] = raw;
    m_ownedButtons.push_back(std::move(button));
    return raw;
}

void Podium::BuildButtons()
{
    AddButton("prevSlide", "", {60.0f, 0.6f}, [this] { m_host.ShowPreviousSlide(m_host.GetPreview()); });
    AddButton("nextSlide", "", {50.0f, 0.6f}, [this] { m_host.ShowNextSlide(m_host.GetPreview()); });
    PodiumButton* autoScroll = AddButton("autoScroll", "Auto Scroll OFF", {125.0f, 0.7f}, nullptr);
    autoScroll->SetAction([this, autoScroll] {
        Teleprompter* teleprompter = m_host.GetTeleprompter();
        if (!teleprompter)
            return;
        teleprompter->ToggleAutoScroll();
        autoScroll->SetLabel(teleprompter->GetAutoScroll() ? "Auto Scroll ON" : "Auto Scroll OFF");
    });
    AddButton("prevScript", "", {130.0f, 0.6f}, [this] { PageScript(false); });
    AddButton("nextScript", "", {120.0f, 0.6f}, [this] { PageScript(true); });
    AddButton("record", "Start Recording", {90.0f, 0.5f}, [this] { Record(); });
    AddButton("recordAccept", "Save Narration", {80.0f, 0.5f}, [this] {
        m_host.SaveRecording();
        m_host.HideSavePrompt();
    });
    AddButton("recordDecline", "Delete Narration", {100.0f, 0.5f}, [this] {
        m_host.DiscardRecording();
        m_host.HideSavePrompt();
    });
    AddButton("minimize", "Minimize Podium", {130.0f, 0.5f}, [this] { Minimize(); });
    AddButton("fullScript", "Display Full Script", {120.0f, 0.5f}, [this] {
        if (Teleprompter* teleprompter = m_host.GetTeleprompter())
            teleprompter->SetSingleScript(!teleprompter->GetSingleScript());
    });
    AddButton("toggleTeleprompter", "Toggle Teleprompter", {105.0f, 0.6f}, [this] {
        if (Teleprompter* teleprompter = m_host.GetTeleprompter())
            teleprompter->SetIsEnabled(!teleprompter->GetIsEnabled());
    });
    AddButton("toggleDroneCamera", "Toggle Studio Camera", {105.0f, 0.7f}, [this] {
        if (DroneCamera* camera = m_host.GetDroneCamera())
            camera->SetDroneEnabled(!camera->GetIsDroneEnabled());
    });
    AddButton("toggleFixedPosition", "Toggle Fixed Location", {50.0f, 0.5f}, [] {
        ConfigManager::SetBoolVariable("toggleFixedLocation", !ConfigManager::GetBoolVariable("toggleFixedLocation"));
        ConfigManager::SaveConfig();
        if (ConfigManager::m_variableChangedCallback)
            ConfigManager::m_variableChangedCallback();
    });
    PodiumButton* reset = AddButton("resetPosition", "", {0.0f, 0.0f}, [this] { ResetPosition(); });
    reset->SetLabel("Reset Podium Position", "ControllerLabel");
    reset->SetHasLabel(true);
    reset->SetIsAbsolute(true);
    reset->SetUseModel(false);
    reset->SetSphereSize(0.015f);
    AddButton("showPreview", "Show Slides", {65.0f, 0.5f}, [this] { ShowPreview(); });
    AddButton("stateSwitch", "Current Mode: Recorder", {90.0f, 0.7f}, [this] { SwitchState(); });
    AddButton("togglePlay", "Playing", {90.0f, 0.5f}, [this] { TogglePlay(); });
    AddButton("stop", "Stop", {105.0f, 0.5f}, [this] { Stop(); });
    // Polled while held instead of acting on the press.
    AddButton("toggleFastForward", "Fast Forward", {80.0f, 0.5f}, nullptr);
    AddButton("resetTeleprompterPosition", "Reset Teleprompter", {70.0f, 0.7f},
              [this] { ResetTeleprompterPosition(); });
}

PodiumButton* Podium::GetButton(const std::string& name) const
{
    const auto found = m_buttons.find(name);
    return found == m_buttons.end() ? nullptr : found->second;
}

glm::vec4 Podium::Colour(const char* variable) const
{
    return GUILoader::GetInstance().GetColorVariable(variable);
}

bool Podium::IsFixedLocation() const
{
    return ConfigManager::GetBoolVariable("toggleFixedLocation");
}

void Podium::SetPreviewShown(bool shown)
{
    if (Preview* preview = m_host.GetPreview())
        m_host.SetPreviewShown(preview, shown);
}

void Podium::SetMode(int mode)
{
    m_mode = mode;
    const bool recorder = mode == kRecorderMode;
    m_host.SetPreview(recorder ? m_recorderPreview : m_viewerPreview);
    if (ImageRender* images = m_host.GetImageRender())
    {
        images->SetLayerActive(kLibraryLayer, recorder);
        images->SetLayerActive(kPresentationLayer, !recorder);
    }
    if (ImageArc* arc = m_host.GetImageArc())
        arc->ResetSlots();
}

void Podium::HideAll()
{
    if (m_deskModel)
        m_deskModel->SetVisible(false);
    for (const auto& handle : {m_podiumHandle, m_teleprompterHandle, m_cameraHandle})
        handle->m_enabled = false;
    if (ImageArc* arc = m_host.GetImageArc())
        arc->SetEnabled(m_isEnabled);
    SetPreviewShown(m_isEnabled);
    for (const std::unique_ptr<PodiumButton>& button : m_ownedButtons)
        button->SetIsVisible(false);
}

void Podium::UpdatePauseMarker(bool shown)
{
    if (m_pauseModel)
        m_pauseModel->SetVisible(shown);
    m_resumeObject->m_enabled = shown;
    if (!shown)
        return;
    const glm::mat4& t = m_handTransform;
    const glm::vec3 origin =
        glm::vec3(t[3]) + 0.1f * glm::vec3(t[0]) - 0.05f * glm::vec3(t[2]) + m_handPoint;
    const glm::mat4 marker = PodiumPlacement(origin, t);
    if (m_pauseModel)
    {
        m_pauseModel->SetLocalMatrix(marker);
        m_pauseModel->SetDirty();
    }
    PlacePodiumObject(*m_resumeObject, origin, t);
    if (GeometryRenderer* renderer = m_host.GetGeometryRenderer())
        PodiumButton::DrawLabel(*renderer, m_labelTextures[kResumeLabel], m_labelSizes[kResumeLabel],
                                origin - 0.1f * glm::vec3(marker[2]));
}

void Podium::ApplyModeRules(bool inVR)
{
    const glm::vec4 cerise = Colour("Cerise");
    const glm::vec4 malibu = Colour("Malibu");
    const glm::vec4 yellow = Colour("YellowSea");
    for (const char* name : {"showPreview", "stop", "prevSlide", "prevScript", "recordDecline"})
        m_buttons[name]->SetColor(cerise);
    for (const char* name : {"nextSlide", "nextScript", "recordAccept"})
        m_buttons[name]->SetColor(malibu);
    for (const char* name : {"toggleFixedPosition", "toggleFastForward", "togglePlay", "toggleDroneCamera",
                             "toggleTeleprompter", "resetPosition", "fullScript", "minimize", "stateSwitch",
                             "resetTeleprompterPosition"})
        m_buttons[name]->SetColor(yellow);

    for (const std::unique_ptr<PodiumButton>& button : m_ownedButtons)
        button->SetIsVisible(false);
    for (const char* name : {"toggleFixedPosition", "showPreview", "stateSwitch", "minimize", "resetPosition"})
        m_buttons[name]->SetIsVisible(true);
    PodiumButton& minimize = *m_buttons["minimize"];
    minimize.SetUseModel(true);
    if (minimize.GetLabelText() != "Minimize Podium")
        minimize.SetLabel("Minimize Podium");
    minimize.SetPlacement(glm::vec3(130.0f, 0.5f, 0.0f));

    PodiumButton& state = *m_buttons["stateSwitch"];
    PodiumButton& preview = *m_buttons["showPreview"];
    state.SetPlacement(glm::vec3(90.0f, 0.7f, 0.0f));
    const bool recorder = m_mode == kRecorderMode;
    const char* stateLabel = recorder ? "Current Mode: Recorder" : "Current Mode: Viewer";
    const char* previewLabel = recorder ? "Show Slides" : "Show Scenes";
    if (state.GetLabelText() != stateLabel)
        state.SetLabel(stateLabel);
    if (preview.GetLabelText() != previewLabel)
        preview.SetLabel(previewLabel);

    if (m_deskModel)
        m_deskModel->SetVisible(inVR);
    m_podiumHandle->m_enabled = inVR;
    SetPreviewShown(inVR);
    m_teleprompterHandle->m_enabled = false;
    m_cameraHandle->m_enabled = false;

    if (!recorder)
    {
        for (const char* name : {"togglePlay", "toggleFastForward", "stop"})
            m_buttons[name]->SetIsVisible(true);
        return;
    }
    for (const char* name : {"toggleDroneCamera", "toggleTeleprompter", "prevSlide", "nextSlide", "autoScroll",
                             "prevScript", "nextScript", "fullScript", "record"})
        m_buttons[name]->SetIsVisible(true);
    m_teleprompterHandle->m_enabled = true;
    m_cameraHandle->m_enabled = true;
}

void Podium::ApplyRecordingRules(int state)
{
    const glm::vec4 cerise = Colour("Cerise");
    const glm::vec4 malibu = Colour("Malibu");
    PodiumButton& record = *m_buttons["record"];
    const bool recording = state == IPodiumHost::kRecording;
    record.SetColor(recording ? malibu : cerise);
    const char* recordLabel = recording ? "Stop Recording" : "Start Recording";
    if (record.GetLabelText() != recordLabel)
        record.SetLabel(recordLabel);

    PodiumButton& play = *m_buttons["togglePlay"];
    const bool playing = state == IPodiumHost::kPlaying;
    play.SetColor(playing ? malibu : cerise);
    const char* playLabel = playing ? "Playing" : "Paused";
    if (play.GetLabelText() != playLabel)
        play.SetLabel(playLabel);

    const Teleprompter* teleprompter = m_host.GetTeleprompter();
    m_buttons["autoScroll"]->SetColor(teleprompter && teleprompter->GetAutoScroll() ? malibu : cerise);

    if (state == IPodiumHost::kRecorded)
    {
        m_buttons["recordAccept"]->SetIsVisible(true);
        m_buttons["recordDecline"]->SetIsVisible(true);
    }
}

void Podium::ApplyHeldRules()
{
    PodiumButton& fastForward = *m_buttons["toggleFastForward"];
    if (fastForward.GetObject()->m_grabbed)
    {
        fastForward.SetColor(Colour("Malibu"));
        m_host.HoldFastForward();
    }
    else
        fastForward.SetColor(Colour("Cerise"));
    const Teleprompter* teleprompter = m_host.GetTeleprompter();
    m_buttons["resetTeleprompterPosition"]->SetIsVisible(teleprompter && teleprompter->GetIsEnabled());
}

glm::vec3 Podium::ArcPoint(float angleDegrees, float radius, float height) const
{
    return PodiumButton::ArcPoint(m_position, m_frame, angleDegrees, radius, height);
}

glm::mat4 Podium::ArcFrame() const
{
    if (IsFixedLocation())
    {
        glm::mat4 rotation = m_podiumHandle->m_rotation;
        rotation[3] = glm::vec4(0.0f, 0.0f, 0.0f, 1.0f);
        return rotation;
    }
    const glm::vec3 right = glm::normalize(m_right);
    const glm::vec3 forward = glm::normalize(m_forward);
    return glm::mat4(glm::vec4(right, 0.0f), glm::vec4(forward, 0.0f),
                     glm::vec4(glm::normalize(glm::cross(m_right, m_forward)), 0.0f), glm::vec4(0.0f, 0.0f, 0.0f, 1.0f));
}

void Podium::DrawArcIcon(const std::shared_ptr<TQ::Texture>& texture, float angle, float radius) const
{
    GeometryRenderer* renderer = m_host.GetGeometryRenderer();
    if (!renderer || !texture)
        return;
    renderer->AddVertex(PodiumButton::ArcPoint(m_position, ArcFrame(), angle, radius, kPodiumSectionHeight),
                        kPodiumIconScale, glm::ivec4(255));
    renderer->SetTexture(texture, glm::ivec2(256), glm::ivec2(128));
    renderer->CommitBillboards();
}

void Podium::DrawSectionLabel(size_t label, float angle, float radius) const
{
    DrawArcLabel(label, angle, radius, kPodiumSectionHeight);
}

void Podium::DrawArcLabel(size_t label, float angle, float radius, float height) const
{
    if (GeometryRenderer* renderer = m_host.GetGeometryRenderer())
        PodiumButton::DrawLabel(*renderer, m_labelTextures[label], m_labelSizes[label],
                                PodiumButton::ArcPoint(m_position, ArcFrame(), angle, radius, height));
}

void Podium::DrawMarker(const glm::vec3& point) const
{
    if (GeometryRenderer* renderer = m_host.GetGeometryRenderer())
    {
        renderer->AddVertex(point, kPodiumMarkerSize, kPodiumMarkerColour);
        renderer->CommitSpheres();
    }
}

void Podium::UpdateJoystick(InteractiveObject& handle, const glm::vec3& rest, float dt,
                            const std::function<void(const glm::vec3&)>& move)
{
    if (!handle.m_grabbed)
    {
        PlacePodiumObject(handle, rest, glm::mat4(1.0f));
        DrawMarker(rest);
        return;
    }
    const glm::vec3 p = handle.m_position;
    const glm::vec3 pull = p - rest;
    if (GeometryRenderer* renderer = m_host.GetGeometryRenderer())
    {
        renderer->AddOpaqueVertex(p, kPodiumPullSize, kPodiumPullColour);
        renderer->AddOpaqueVertex(p + pull, kPodiumPullSize, kPodiumPullColour);
        renderer->CommitLines();
    }
    // The farther the pull, the faster the object travels.
    move(pull * dt);
    PlacePodiumObject(handle, p, glm::mat4(1.0f));
    DrawMarker(p);
}

void Podium::ResetButtonModelInstances()
{
    m_buttonModel->GetLocalMatrices().clear();
    for (const char* name : {PodiumButton::kCapNode, PodiumButton::kBaseNodes[0], PodiumButton::kBaseNodes[1]})
        if (SceneNode* part = m_buttonModel->FindChild(name); part && !part->GetProxies().empty())
            part->GetProxies().front().ClearColors();
}

void Podium::Update(float dt)
{
    const bool inVR = m_host.IsInVR();
    const int state = m_host.GetNarrationState();
    UpdatePauseMarker(state == IPodiumHost::kPaused && inVR);
    if (!m_isEnabled)
    {
        HideAll();
        return;
    }
    if (m_host.InterfacesShouldHide())
    {
        SetPreviewShown(false);
        HideAll();
        return;
    }
    if (m_host.IsKeyFrameCapturing())
    {
        SetPreviewShown(false);
        return;
    }
    if (state == IPodiumHost::kPlaying && m_mode != kViewerMode)
        SetMode(kViewerMode);
    ApplyModeRules(inVR);
    if (!inVR)
        return;

    // Facing: the desk turns after the gaze only once the gaze is far off.
    const glm::vec3 gaze = m_host.GetViewDirection();
    m_forward = TurnTowards(m_forward, gaze, dt);
    const glm::vec3 flatGaze(gaze.x, gaze.y, 0.0f);
    const glm::vec3 d = glm::dot(flatGaze, flatGaze) > 0.0f ? glm::normalize(flatGaze) : m_forward;
    const glm::vec3 F = m_forward;
    if (F == glm::vec3(0.0f))
        return;
    m_right = glm::normalize(glm::vec3(F.y, -F.x, 0.0f));

    // Dragging the desk's handle sets how far ahead and how high the desk floats.
    const glm::vec3 h = m_host.GetHeadPosition();
    if (m_podiumHandle->m_grabbed)
    {
        const glm::vec3 handle = m_podiumHandle->m_position;
        const glm::vec2 dragged(std::max(0.0f, (handle.x - h.x) * d.x + (handle.y - h.y) * d.y), handle.z - h.z);
        if (std::isfinite(dragged.x) && std::isfinite(dragged.y))
            m_offset = dragged;
    }
    m_position = h + m_offset.x * F + glm::vec3(0.0f, 0.0f, m_offset.y);

    glm::mat4 desk(glm::vec4(glm::normalize(m_right), 0.0f), glm::vec4(glm::normalize(F), 0.0f),
                   glm::vec4(glm::normalize(glm::cross(m_right, F)), 0.0f),
                   glm::vec4(m_position - glm::vec3(0.0f, 0.0f, 0.02f), 1.0f));
    const bool fixed = IsFixedLocation();
    m_buttons["resetPosition"]->SetIsVisible(fixed);
    glm::mat4 handleRotation(1.0f);
    if (fixed)
    {
        // A handle never placed would pull the desk to the origin: it starts at the desk.
        if (m_podiumHandle->m_position == glm::vec3(0.0f))
            PlacePodiumObject(*m_podiumHandle, m_position, glm::mat4(1.0f));
        else
            m_position = m_podiumHandle->m_position;
        handleRotation = m_podiumHandle->m_rotation;
        handleRotation[3] = glm::vec4(0.0f, 0.0f, 0.0f, 1.0f);
        desk = handleRotation;
        desk[3] = glm::vec4(m_position + glm::vec3(handleRotation * glm::vec4(0.0f, 0.05f, -0.02f, 0.0f)), 1.0f);
    }
    if (GeometryRenderer* renderer = m_host.GetGeometryRenderer())
        PodiumButton::DrawLabel(*renderer, m_labelTextures[kMovePodiumLabel], m_labelSizes[kMovePodiumLabel],
                                m_position + glm::vec3(handleRotation * glm::vec4(0.0f, 0.0f, 0.04f, 0.0f)));

    if (m_deskModel)
    {
        m_deskModel->SetLocalMatrix(desk);
        m_deskModel->SetDirty();
    }
    m_frame = desk;
    m_frame[3] = glm::vec4(0.0f, 0.0f, 0.0f, 1.0f);

    if (m_mode == kRecorderMode)
    {
        DrawArcIcon(m_previousIcon, 130.0f, kArcRadius);
        DrawArcIcon(m_nextIcon, 120.0f, kArcRadius);
        DrawArcIcon(m_previousIcon, 60.0f, kArcRadius);
        DrawArcIcon(m_nextIcon, 50.0f, kArcRadius);
        DrawSectionLabel(kScriptsLabel, 125.0f, kArcRadius);
        DrawSectionLabel(kSlidesLabel, 55.0f, kArcRadius);
    }

    if (m_showImageArc)
    {
        ImageRender* images = m_host.GetImageRender();
        ImageArc* arc = m_host.GetImageArc();
        if (images && arc)
        {
            const int panels = int(images->GetPanels(false).size());
            arc->SetSlotCount(std::min(panels, kMaxArcSlots));
            arc->SetPosition(m_position);
            arc->SetFrame(m_frame);
            arc->SetRadius(kArcRadius);
        }
    }

    ApplyRecordingRules(state);
    for (const std::unique_ptr<PodiumButton>& button : m_ownedButtons)
        button->SetFrame(m_frame);

    m_handPoint = glm::vec3(m_handTransform * glm::vec4(0.1f, -0.01f, 0.05f, 1.0f));
    PodiumButton& reset = *m_buttons["resetPosition"];
    reset.SetPlacement(m_handPoint);
    reset.SetFrame(m_handTransform);

    if (fixed)
        DrawMarker(m_podiumHandle->m_position);
    else
    {
        PlacePodiumObject(*m_podiumHandle, m_position, glm::mat4(1.0f));
        DrawMarker(m_position);
    }

    // The handles rest 10 cm above the inner arc.
    const auto restPoint = [this](float angle) { return ArcPoint(angle, kArcRadius, 0.1f); };
    if (Teleprompter* teleprompter = m_host.GetTeleprompter(); teleprompter && teleprompter->GetIsEnabled())
    {
        DrawArcLabel(kMoveTeleprompterLabel, 75.0f, kArcRadius, kPodiumHandleLabelHeight);
        UpdateJoystick(*m_teleprompterHandle, restPoint(75.0f), dt, [teleprompter](const glm::vec3& step) {
            teleprompter->SetPosition(teleprompter->GetPosition() + step);
        });
    }
    if (DroneCamera* camera = m_host.GetDroneCamera();
        camera && camera->GetIsDroneEnabled() && m_mode != kViewerMode)
    {
        DrawArcLabel(kMoveCameraLabel, 90.0f, kArcRadius, kPodiumHandleLabelHeight);
        UpdateJoystick(*m_cameraHandle, restPoint(90.0f), dt,
                       [camera](const glm::vec3& step) { camera->SetDronePosition(camera->GetDronePosition() + step); });
    }

    ApplyHeldRules();

    if (m_buttonModel)
        ResetButtonModelInstances();
    for (const std::unique_ptr<PodiumButton>& button : m_ownedButtons)
        button->Update(m_position);
}

void Podium::NonGUIDraw(RenderQueue& queue)
{
    const TQ::Camera* camera = m_host.GetCamera();
    if (!camera)
        return;
    if (m_deskModel && m_deskModel->IsVisible())
    {
        queue.Add(m_deskModel);
        queue.Flush(*camera);
    }
    if (!m_buttonModel)
        return;
    const std::vector<glm::mat4>& instances = m_buttonModel->GetLocalMatrices();
    if (instances.empty())
        return;
    // One draw per part for every button: each instance is the button's matrix
    // times the part's own.
    const glm::mat4 viewProjection = camera->GetProjection() * camera->GetView();
    const glm::vec3 eye(camera->GetTransform() * glm::vec4(0.0f, 0.0f, 0.0f, 1.0f));
    for (int i = 0; i < m_buttonModel->GetChildCount(); ++i)
    {
        SceneNode* part = m_buttonModel->GetChild(i);
        if (!part->IsVisible() || part->GetProxies().empty() || !part->GetProxies().front().GetMesh())
            continue;
        RenderProxy proxy = part->GetProxies().front();
        const glm::mat4 partWorld = part->GetLocalMatrices().front();
        m_instanceMatrices.resize(instances.size());
        for (size_t k = 0; k < instances.size(); ++k)
        {
            m_instanceMatrices[k] = instances[k] * partWorld;
            proxy.SetWorldMatrixAt(m_instanceMatrices[k], k);
        }
        m_instanceColors = proxy.GetColors();
        m_instanceColors.resize(instances.size(), glm::vec4(1.0f));
        TQ::Mesh& mesh = *proxy.GetMesh();
        mesh.SetInstanceCount(static_cast<int32_t>(instances.size()));
        mesh.SetInstanceMatrices(m_instanceMatrices.data());
        mesh.SetInstanceColors(m_instanceColors.data());
        mesh.UploadInstanceMatrices();
        mesh.UploadInstanceColors();
        proxy.Draw(viewProjection, eye);
    }
}
