#include "vrselector/VRSelector.h"

#include "configsettings/ConfigManager.h"
#include "datalibraries/CardManager.h"
#include "datalibraries/VolumeLibrary.h"
#include "foundation/voxels/raster/RasterPng.h"
#include "menustates/MenuStateMachine.h"
#include "platform/hostwindow/HostWindow.h"
#include "platform/hostwindow/WindowMode.h"
#include "platform/processes/ProcessControl.h"
#include "projects/voxelproject/VoxelProject.h"
#include "taskmanager/taskmanager.h"
#include "tqframework/Texture.h"
#include "tqframework/logging/Logging.h"
#include "tqframework/tqfilesystem/FileSystem.h"
#include "tqframework/tqgui/GUICheckBox.h"
#include "tqframework/tqgui/GUIElement.h"
#include "tqframework/tqgui/GUIEvents.h"
#include "tqframework/tqgui/GUILabel.h"
#include "tqframework/tqgui/GUILoader.h"
#include "tqframework/tqgui/GUIWidget.h"
#include "tqframework/tqtextengine/TextEngine.h"
#include "tqframework/tqtexture/TextureManager.h"
#include "tqframework/tqvr/NullVR.h"
#include "vrselector/HeadsetDeviceFactory.h"
#include "vrselector/VRSelectorCaption.h"
#include "vrselector/VRSelectorHost.h"

#include <algorithm>
#include <GLFW/glfw3.h>
#include <boost/filesystem/operations.hpp>
#include <epoxy/gl.h>
#include <glm/gtc/matrix_transform.hpp>

#include <cmath>
#include <iterator>

namespace
{
constexpr float kAutoBindSeconds = 20.0f;
constexpr float kAutoBindLocalSeconds = 3.0f;
constexpr float kStatusSeconds = 35.0f;
constexpr float kStaleSeconds = 1200.0f;
constexpr int kScreenshotWidth = 2560;
constexpr int kScreenshotHeight = 1440;
constexpr float kSavingMessageSeconds = 2.0f;
// The most of one frame's time that a message's timer counts.
constexpr float kLongestMessageStep = 0.25f;
// The runtime's monitor window, which a streaming server has no use for.
constexpr const char* kMonitorProcess = "vrmonitor";
constexpr const char* kMonitorStoppedText = "task kill vrmonitor.exe";

const glm::vec4 kFaint(1.0f, 1.0f, 1.0f, 0.39f);
const glm::vec4 kDim(0.3f, 0.3f, 0.3f, 0.1f);
const glm::vec4 kMutedColor(0.8f, 0.2f, 0.2f, 0.5f);

// Pressing and releasing reach these; hovering reaches the hover areas too.
const char* const kPressable[] = {"vr_enable", "vr_oculus", "vr_vive", "catalogue", "split_eye", "fullscreen",
                                  "muteButton2D"};
const char* const kHoverable[] = {"vr_enable",  "vr_oculus",        "vr_vive",      "catalogue", "split_eye",
                                  "split_hover", "fullscreen",      "fullscreen_hover", "muteButton2D", "mic_hover"};

void SetTexture(GUIElement* element, const std::shared_ptr<TQ::Texture>& texture)
{
    if (!element || !texture)
        return;
    const TQ::MaterialInstancePtr& instance = element->GetProxy().GetMaterialInstance();
    if (!instance)
        return;
    std::vector<TQ::TexturePtr>& textures = instance->GetTextures();
    if (textures.empty())
        textures.push_back(texture);
    else
        textures[0] = texture;
}

void SetActive(GUIElement* element, bool active)
{
    if (element)
        element->SetActive(active);
}

void SetColor(GUIElement* element, const glm::vec4& color)
{
    if (element)
        element->GetProxy().SetColor(color);
}

void SetChecked(GUIElement* element, bool checked)
{
    if (element)
        element->SetChecked(checked);
}

bool IsKeyFrameVideoAtHighQuality(const ISelectorKeyFrames* keyFrames)
{
    return keyFrames && keyFrames->GetIsCapturing() && ConfigManager::GetBoolVariable("useHighDataQuality");
}

GLFWwindow* CurrentWindow()
{
    return glfwGetCurrentContext();
}
} // namespace

VRSelector::VRSelector(IVRSelectorHost* host) : m_host(host), m_factory(std::make_shared<RuntimeHeadsetFactory>())
{
    // Whoever draws before Init still finds the desktop device.
    m_device = std::make_shared<TQ::VR::NullVR>();
    m_device->Init(0, 0);
}

VRSelector::~VRSelector()
{
    if (m_panel)
        m_panel->UnregisterEvents();
    delete m_panel;
    m_panel = nullptr;
    m_toolchain.reset();
    m_iconOn.reset();
    m_iconOff.reset();
    m_iconNotSelected.reset();
    m_device.reset();
    if (m_events)
    {
        m_events->RemoveReceiver(static_cast<TQ::EventReceiver<TQ::BasicEvents::OnMouseButtonEvent>*>(this));
        m_events->RemoveReceiver(static_cast<TQ::EventReceiver<TQ::BasicEvents::OnMouseMoveEvent>*>(this));
        m_events->RemoveReceiver(static_cast<TQ::EventReceiver<TQ::BasicEvents::GUIAction>*>(this));
    }
}

void VRSelector::SetHeadsetFactory(std::shared_ptr<HeadsetDeviceFactory> factory)
{
    m_factory = factory ? std::move(factory) : std::make_shared<RuntimeHeadsetFactory>();
}

void VRSelector::Init(TQ::EventManager* events, MenuStateMachine* menus, std::shared_ptr<ISelectorToolchain> toolchain)
{
    m_events = events;
    m_menus = menus;
    m_toolchain = std::move(toolchain);
    CreateNullDevice();

    delete m_panel;
    m_panel = GUILoader::GetInstance().LoadDOC("VRSelector.xml");
    if (m_panel)
    {
        m_prompt = dynamic_cast<GUILabel*>(m_panel->FindChild("Promt"));
        m_vrEnable = m_panel->FindChild("vr_enable");
        m_vrOculus = m_panel->FindChild("vr_oculus");
        m_vrVive = m_panel->FindChild("vr_vive");
        m_splitEye = m_panel->FindChild("split_eye");
        m_splitHover = m_panel->FindChild("split_hover");
        m_fullscreen = m_panel->FindChild("fullscreen");
        m_fullscreenHover = m_panel->FindChild("fullscreen_hover");
        m_micHover = m_panel->FindChild("mic_hover");
        m_catalogue = m_panel->FindChild("catalogue");
        m_muteButton = m_panel->FindChild("muteButton2D");
    }

    m_messageStyle = TextEngine::GetInstance().GetFontStyleIndex("VRPromt");
    m_messageColor = kWhite;
    m_message.clear();

    // The widgets learn the manager that carries their actions, but the pointer
    // reaches them only through this selector's own handlers.
    if (m_panel && m_events)
    {
        m_panel->RegisterEvents(m_events, 1);
        m_panel->UnregisterEvents();
    }

    m_state = Desktop;
    TextureManager& textures = TextureManager::GetInstance();
    m_iconOn = textures.GetTexture("vr_icon_on.pvr", false);
    m_iconOff = textures.GetTexture("vr_icon_off.pvr", false);
    m_iconNotSelected = textures.GetTexture("vr_icon_notselected.pvr", false);
    RefreshPanel();
}

void VRSelector::CreateNullDevice()
{
    if (m_menus)
        m_menus->SetMenusOpen(false);
    // The old device goes first, so that a headset runtime shuts down before the
    // desktop device starts.
    m_device.reset();
    m_device = std::make_shared<TQ::VR::NullVR>();
    m_device->Init(0, 0);
    if (m_services.keyFrames)
        m_services.keyFrames->ResetCameraToStart();
}

bool VRSelector::CreateOculusDevice()
{
    m_device.reset();
    m_device = m_factory->CreateOculus();
    if (m_menus && m_menus->AreMenusOpen())
        m_menus->PopState();
    return m_device && m_device->Init(0, 0) && m_device->IsReady();
}

void VRSelector::SetState(int state)
{
    if (m_host)
        m_host->ResetProjectSelection();
    if (m_services.keyFrames)
        m_services.keyFrames->SetPlayIntroSequence(false);
    m_state = state;
    ShowMessage("", kWhite);
    m_device->SetSplitEyeDisplay(ConfigManager::GetBoolVariable("splitEyeDisplay"));
    m_device->CreateRenderTargets();
    if (m_toolchain)
        m_toolchain->ResetToolsForVRMode();
    if (VoxelProject* project = m_host ? m_host->GetCurrentVoxelProject() : nullptr)
    {
        project->SetFoveated(true);
        if (VoxelProject* attached = m_host->GetAttachedVoxelProject())
            attached->SetFoveated(true);
    }
}

void VRSelector::ApplyAudioDefaults()
{
    ISelectorAudioDevices* audio = m_services.audioDevices;
    if (!audio)
        return;
    auto contains = [](const std::vector<std::string>& names, const std::string& name) {
        return !name.empty() && std::find(names.begin(), names.end(), name) != names.end();
    };
    const std::string input = ConfigManager::GetStringVariable("defaultAudioInput");
    if (contains(audio->GetInputDevices(), input))
        audio->SetInputDevice(input);
    const std::string output = ConfigManager::GetStringVariable("defaultAudioOutput");
    if (contains(audio->GetOutputDevices(), output))
        audio->SetOutputDevice(output);
}

void VRSelector::ShowMessage(const std::string& text, const glm::ivec4& color)
{
    m_message = text;
    m_messageColor = color;
}

bool VRSelector::TrySetState(int state)
{
    std::string error;
    return TrySetState(state, error);
}

bool VRSelector::TrySetState(int state, std::string& error)
{
    error.clear();
    ApplyAudioDefaults();
    switch (state)
    {
    case Desktop:
        ShowMessage("", kWhite);
        m_state = Desktop;
        if (m_services.droneCamera)
            m_services.droneCamera->SetDroneEnabled(false);
        CreateNullDevice();
        if (VoxelProject* project = m_host ? m_host->GetCurrentVoxelProject() : nullptr)
            project->SetFoveated(false);
        break;
    case Choose:
        ShowMessage("Select VR device:", kWhite);
        if (ShouldUseVirtualDisplay())
            CreateNullDevice();
        m_state = Choose;
        break;
    case Oculus:
        SwitchToOculus();
        break;
    case OpenVR:
    {
        m_device.reset();
        TQ::VR::IVRDevicePtr device = m_factory->CreateOpenVR();
        m_device = device;
        if (m_menus && m_menus->AreMenusOpen())
            m_menus->PopState();
        if (device && device->Init(0, 0) && device->IsReady())
        {
            m_idleTime = 0.0f;
            SetState(OpenVR);
        }
        else
        {
            if (device)
                error = m_factory->GetOpenVRInitError(*device);
            m_state = Choose;
            ShowMessage("No HMD detected", kErrorRed);
            CreateNullDevice();
        }
        break;
    }
    default:
        break;
    }
    RefreshPanel();
    return m_state == state;
}

void VRSelector::Update(const TQ::ScreenBufferSizes& sizes, const glm::vec2& pointsPerPixel, float dt)
{
    const bool introPlaying = m_services.keyFrames && m_services.keyFrames->GetPlayIntroSequence();
    m_captionFadeTime = introPlaying ? 0.0f : m_captionFadeTime + dt;
    // A project that opens after the intro shows its name as the intro's would.
    const VoxelProject* project = m_host ? m_host->GetCurrentVoxelProject() : nullptr;
    const std::string shown = project ? project->GetProjectName() : std::string();
    if (shown != m_captionProject)
    {
        m_captionProject = shown;
        m_captionFadeTime = 0.0f;
    }

    UpdateMicrophoneButton();

    m_sizes = sizes;
    if (m_panel && sizes.framebufferWidth > 0 && sizes.framebufferHeight > 0)
    {
        GUILayoutContext surface;
        surface.halfHeight = 1.0f;
        surface.aspect = static_cast<float>(sizes.framebufferWidth) / static_cast<float>(sizes.framebufferHeight);
        surface.widthPixels = sizes.framebufferWidth;
        surface.heightPixels = sizes.framebufferHeight;
        surface.pointsPerPixelX = pointsPerPixel.x > 0.0f ? pointsPerPixel.x : 1.0f;
        surface.pointsPerPixelY = pointsPerPixel.y > 0.0f ? pointsPerPixel.y : 1.0f;
        m_panel->UpdateLayout(surface, dt, true);
    }

    // A frame that took long, such as the one that renders a screenshot, counts as a
    // short one for the message: it stays up for its time after that frame.
    const float messageStep = std::min(dt, kLongestMessageStep);
    if (m_messageTimer > 0.0f && messageStep >= m_messageTimer)
    {
        m_message.clear();
        RefreshPanel();
    }

    UpdateAutoBind(dt);

    SetChecked(m_fullscreen, GetFullscreen());
    m_messageTimer -= messageStep;

    if (m_vrOffTimer > 0.0f)
    {
        m_vrOffTimer -= dt;
        if (m_vrOffTimer <= 0.0f)
        {
            m_vrOffTimer = 0.0f;
            TrySetState(Desktop);
        }
    }
}

void VRSelector::UpdateMicrophoneButton()
{
    const bool muted = m_services.microphone && m_services.microphone->GetMuted();
    SetChecked(m_muteButton, muted);
    SetColor(m_muteButton, muted ? kMutedColor : glm::vec4(1.0f));
}

void VRSelector::UpdateAutoBind(float dt)
{
    if ((m_autoBind || m_autoBindLocal) && m_state != OpenVR)
    {
        m_autoBindTimer += dt;
        if (m_autoBindTimer >= (m_autoBindLocal ? kAutoBindLocalSeconds : kAutoBindSeconds))
        {
            std::string error;
            TrySetState(OpenVR, error);
            m_autoBindTimer = 0.0f;
            if (m_autoBindLocal)
            {
                ISelectorKeyFrames* keyFrames = m_services.keyFrames;
                TaskManager::GetInstance().PushMainThreadJob(new MainThreadJob([keyFrames] {
                    if (keyFrames)
                        keyFrames->ResetCameraToStart();
                }));
            }
            if (m_services.concierge)
                m_services.concierge->SetErrorMessage(error);
        }
    }

    if (!m_autoBind)
        return;

    m_statusTimer += dt;
    if (m_statusTimer >= kStatusSeconds)
    {
        m_statusTimer = 0.0f;
        if (!m_monitorStopped)
        {
            m_monitorStopped = true;
            TQ::Platform::ProcessControl::Get().StopProcessesByName(kMonitorProcess);
            LogMessage(LogInfo, "%s", kMonitorStoppedText);
            if (m_services.concierge)
            {
                m_services.concierge->SetErrorMessage(kMonitorStoppedText);
                m_services.concierge->SendMacAddress();
            }
        }
        else if (m_services.concierge)
        {
            ISelectorConcierge::Status status = ISelectorConcierge::Ready;
            if (m_idleTime >= kStaleSeconds)
                status = ISelectorConcierge::Stale;
            else if (m_state == OpenVR)
                status = ISelectorConcierge::Active;
            m_services.concierge->SendStatus(status);
        }
    }

    if (m_state == OpenVR && m_device)
    {
        const bool present = m_device->GetUserPresent();
        if (!present)
        {
            if (m_device->GetUserPresentPrevious())
            {
                m_idleTime = 0.0f;
                if (m_services.concierge)
                    m_services.concierge->SetResetKey("");
            }
            m_idleTime += dt;
        }
    }
    else
        m_idleTime += dt;
}

void VRSelector::Draw()
{
    if (!m_panel)
        return;
    const bool menusOpen = m_menus && m_menus->AreMenusOpen();
    if (m_hidden || (menusOpen && !ShouldUseVirtualDisplay()))
    {
        m_panel->SetActive(false);
        return;
    }
    m_panel->SetActive(true);
    glEnable(GL_FRAMEBUFFER_SRGB);
    const float width = static_cast<float>(std::max(m_sizes.framebufferWidth, 1));
    const float height = static_cast<float>(std::max(m_sizes.framebufferHeight, 1));
    const glm::mat4 projection = glm::scale(glm::mat4(1.0f), glm::vec3(height / width, 1.0f, 1.0f));
    m_panel->Draw(projection, true);

    TextEngine& text = TextEngine::GetInstance();
    if (VoxelProject* project = m_host ? m_host->GetCurrentVoxelProject() : nullptr)
    {
        const glm::ivec2 dpi = text.GetDPI();
        const double widthPoints = m_sizes.windowWidth * 72.0 / std::max(dpi.x, 1);
        const double heightPoints = m_sizes.windowHeight * 72.0 / std::max(dpi.y, 1);
        const std::string caption = VRSelectorCaption::Text(project->GetProjectName(), project->GetCitation());
        const int style = text.GetFontStyleIndex(VRSelectorCaption::StyleForArea(widthPoints * heightPoints));
        const glm::ivec4 color(255, 255, 255, VRSelectorCaption::Alpha(m_captionFadeTime));
        const glm::ivec2 size = text.MeasureString(caption, color, style);
        const glm::vec2 position(0.05f * static_cast<float>(widthPoints),
                                 0.975f * static_cast<float>(heightPoints) - static_cast<float>(size.y));
        text.AddText(caption, color, style, position);
    }
    text.Flush();
}

void VRSelector::ForEachPanelButton(const char* const* names, size_t count,
                                    const std::function<void(GUIElement&)>& f)
{
    if (!m_panel)
        return;
    for (size_t i = 0; i < count; ++i)
        if (GUIElement* element = m_panel->FindChild(names[i]))
            f(*element);
}

void VRSelector::EventReceiver_OnEvent(const TQ::BasicEvents::OnMouseButtonEvent& event)
{
    if (event.button != TQ::BasicEvents::MouseLeft)
        return;
    GUIPointerButtonEvent button;
    button.pressed = event.action == TQ::BasicEvents::ButtonPressed;
    ForEachPanelButton(kPressable, std::size(kPressable), [&button](GUIElement& element) {
        if (auto* widget = dynamic_cast<GUIWidget*>(&element))
            widget->EventReceiver_OnEvent(button);
    });
}

void VRSelector::EventReceiver_OnEvent(const TQ::BasicEvents::OnMouseMoveEvent& event)
{
    const glm::vec2 point = VRSelectorCaption::PanelPoint(event.x, event.y, event.width, event.height);
    GUIPointerMoveEvent move;
    move.x = point.x;
    move.y = point.y;
    ForEachPanelButton(kHoverable, std::size(kHoverable), [&move](GUIElement& element) {
        if (auto* widget = dynamic_cast<GUIWidget*>(&element))
            widget->EventReceiver_OnEvent(move);
    });
}

void VRSelector::SwitchToOculus()
{
    if (CreateOculusDevice())
        SetState(Oculus);
    else
    {
        m_state = Choose;
        ShowMessage("No oculus detected", kErrorRed);
        CreateNullDevice();
    }
}

void VRSelector::EventReceiver_OnEvent(const TQ::BasicEvents::GUIAction& event)
{
    const std::string& action = event.action;
    const bool switching = action == "vr_enable" || action == "vr_oculus" || action == "vr_vive";
    if (switching && IsKeyFrameVideoAtHighQuality(m_services.keyFrames))
        return;

    if (action == "vr_enable")
        TrySetState(m_state == Desktop ? Choose : Desktop);
    else if (action == "vr_oculus")
    {
        if (m_state == Choose || m_state == OpenVR)
        {
            ApplyAudioDefaults();
            SwitchToOculus();
            if (m_services.wristwatch)
                m_services.wristwatch->SetControllerHardware(m_device->GetControllerHardwareType());
        }
    }
    else if (action == "vr_vive")
    {
        if (m_state == Choose || m_state == Oculus)
        {
            TrySetState(OpenVR);
            if (m_services.wristwatch)
                m_services.wristwatch->SetControllerHardware(m_device->GetControllerHardwareType());
        }
    }
    else if (action == "vr_tutorial")
    {
        if (m_state == OpenVR)
        {
            m_message.clear();
            // Down to the base state, never past it.
            while (m_menus && m_menus->GetDepth() > 1)
                m_menus->PopState();
        }
        else
            ShowMessage("No tutorial available", kErrorRed);
    }
    else if (action == "catalogue")
    {
        if (m_state == Desktop || m_state == Choose)
            TakeScreenshot();
        else
            ShowMessage("Use VR camera tool", kErrorRed);
    }
    else if (action == "split_eye")
    {
        m_device->SetSplitEyeDisplay(event.checked);
        ConfigManager::SetBoolVariable("splitEyeDisplay", event.checked);
        ConfigManager::SaveConfig();
        if (ConfigManager::m_variableChangedCallback)
            ConfigManager::m_variableChangedCallback();
    }
    else if (action == "fullscreen")
        SetFullscreen(event.checked);
    else if (action == "mute_button")
    {
        if (m_services.microphone)
            m_services.microphone->SetMuted(event.checked);
        UpdateMicrophoneButton();
    }
    RefreshPanel();
}

void VRSelector::TakeScreenshot()
{
    // The message shows whether or not a picture can be taken; the log says why not.
    ShowMessage("Saving image...", kWhite);
    m_messageTimer = kSavingMessageSeconds;
    ISelectorCapture* capture = m_services.capture;
    if (!capture)
    {
        LogMessage(LogError, "No screenshot taken: there is no capture manager");
        return;
    }
    VoxelProject* project = m_host ? m_host->GetCurrentVoxelProject() : nullptr;
    CardManager* cards = m_host ? m_host->GetCardManager() : nullptr;
    if (project && cards)
    {
        const CardRecord card = cards->CreateCard();
        capture->CaptureScreenshot(kScreenshotWidth, kScreenshotHeight, [capture, cards, card] {
            const Raster picture = capture->GetLastRaster();
            TaskManager::GetInstance().PushFront(new Task([cards, card, picture](Task::OnComplete& done) {
                done = [cards, card, picture] { cards->SaveCard(card, picture); };
            }));
        });
    }
    else
    {
        capture->CaptureScreenshot(kScreenshotWidth, kScreenshotHeight, [capture] {
            const Raster picture = capture->GetLastRaster();
            const boost::filesystem::path folder =
                TQ::FileSystem::GetAbsolutePath("", TQ::Location::UserPictures);
            const std::string name = TQ::FileSystem::GenDateTimeSecStr() + ".png";
            const std::string path = (folder / name).string();
            TaskManager::GetInstance().PushBack(new Task([picture, folder, path](Task::OnComplete&) {
                boost::system::error_code missing;
                boost::filesystem::create_directories(folder, missing);
                std::string error;
                if (!WriteRasterPng(picture, path, &error))
                    LogMessage(LogError, "Could not save the screenshot %s: %s", path.c_str(), error.c_str());
            }));
        });
    }
}

void VRSelector::SetFullscreen(bool on)
{
    GLFWwindow* window = CurrentWindow();
    if (!window)
        return;
    if (!ConfigManager::GetBoolVariable("childWindow"))
    {
        TQ::Platform::SetWindowFullscreen(window, on);
        return;
    }
    TQ::Platform::HostWindow& host = TQ::Platform::HostWindow::Get();
    if (on)
        host.Detach(window);
    else
        host.Reattach(window);
}

bool VRSelector::GetFullscreen() const
{
    GLFWwindow* window = CurrentWindow();
    if (!window)
        return false;
    if (ConfigManager::GetBoolVariable("childWindow"))
        return TQ::Platform::HostWindow::Get().IsDetached(window);
    return TQ::Platform::GetWindowFullscreen(window);
}

void VRSelector::SetAutoBindSteamVRLocal(bool on)
{
    m_autoBindLocal = on;
    if (!on || !m_host)
        return;
    VolumeLibrary* library = m_host->GetVolumeLibrary();
    CardManager* cards = m_host->GetCardManager();
    if (!library || !cards)
        return;
    const std::vector<VolumeLibrary::LibraryEntry> entries = library->GetLibraryEntries();
    if (entries.empty())
        return;
    CardRecord card;
    card.m_projectName = entries.front().name;
    // No second project.
    card.m_projectName_2 = "\n";
    card.m_currentFrame = -1;
    cards->RestoreState(card);
}

void VRSelector::RefreshPanel()
{
    const GUILoader& loader = GUILoader::GetInstance();
    const glm::vec4 accent = m_panel ? loader.GetColorVariable("AccentBrightSolid") : glm::vec4(1.0f);
    const glm::vec4 white = m_panel ? loader.GetColorVariable("White") : glm::vec4(1.0f);
    const glm::vec4 button = m_panel ? loader.GetColorVariable("Button") : kFaint;

    const bool choosing = m_state == Choose;
    SetActive(m_vrOculus, choosing);
    SetActive(m_vrVive, choosing);
    switch (m_state)
    {
    case Desktop:
        SetColor(m_vrEnable, kFaint);
        SetTexture(m_vrEnable, m_iconOff);
        SetColor(m_vrOculus, kDim);
        SetColor(m_vrVive, kDim);
        break;
    case Choose:
        SetColor(m_vrEnable, accent);
        SetTexture(m_vrEnable, m_iconNotSelected);
        // The choices take the panel's button colour, as the screenshot button does:
        // their white words do not read on a faint white.
        SetColor(m_vrOculus, button);
        SetColor(m_vrVive, button);
        break;
    case Oculus:
        SetColor(m_vrEnable, accent);
        SetTexture(m_vrEnable, m_iconOn);
        SetColor(m_vrOculus, accent);
        SetColor(m_vrVive, kDim);
        break;
    default:
        SetColor(m_vrEnable, accent);
        SetTexture(m_vrEnable, m_iconOn);
        SetColor(m_vrOculus, kDim);
        SetColor(m_vrVive, accent);
        break;
    }

    const bool headset = ShouldUseVirtualDisplay();
    SetActive(m_splitEye, headset);
    SetColor(m_splitEye, headset ? white : kDim);
    SetChecked(m_splitEye, headset && m_device && m_device->GetSplitEyeDisplay());

    if (m_prompt)
    {
        m_prompt->SetTextAndSize(m_message, m_messageStyle, true);
        m_prompt->SetColor(m_messageColor);
    }
}
