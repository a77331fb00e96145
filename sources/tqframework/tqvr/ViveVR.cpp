#include "tqframework/tqvr/ViveVR.h"

#include "platform/openvr/OpenVRRuntime.h"
#include "tqframework/logging/Logging.h"
#include "tqframework/tqfbo.h"
#include "tqframework/tqvr/OpenVRController.h"
#include "tqframework/tqvr/TrackedObject.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace TQ::VR
{
namespace
{
constexpr const char* kReverbModels[] = {"WindowsMR: 0x045E/0x066A/0/1", "WindowsMR: 0x045E/0x066A/0/2"};

// Whether a Reverb stick event was accepted, so that its release passes too. One
// flag for the process, as there is one stick event in flight at a time.
bool s_stickEventAccepted = false;

glm::mat4 ToMat4(const OpenVR::Matrix34& m)
{
    glm::mat4 out(1.0f);
    for (int column = 0; column < 4; ++column)
        for (int row = 0; row < 3; ++row)
            out[column][row] = m.m[row][column];
    return out;
}

glm::mat4 WithoutTranslation(glm::mat4 m)
{
    m[3] = glm::vec4(0, 0, 0, 1);
    return m;
}

void DeleteFramebuffer(uint32_t& name)
{
    if (name != 0)
        glDeleteFramebuffers(1, &name);
    name = 0;
}

void DeleteTexture(uint32_t& name)
{
    if (name != 0)
        glDeleteTextures(1, &name);
    name = 0;
}
} // namespace

ViveVR::ViveVR(std::shared_ptr<OpenVR::Runtime> runtime)
    : m_runtime(std::move(runtime)), m_poses(new OpenVR::TrackedDevicePose[OpenVR::kMaxTrackedDevices])
{
    LogMessage(LogInfo, "Creating ViveVR");
    const OpenVR::Matrix34 identity{{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}}};
    for (uint32_t i = 0; i < OpenVR::kMaxTrackedDevices; ++i)
        m_poses[i] = OpenVR::TrackedDevicePose{identity, 0, 0};
}

ViveVR::~ViveVR()
{
    LogMessage(LogInfo, "Exiting ViveVR");
    DeleteTargets();
    m_poses.reset();
    if (m_system && m_runtime)
        m_runtime->Shutdown();
    m_system = false;
    m_compositor = false;
    // Every slot, empty ones between occupied ones included.
    for (const ITrackedDevicePtr& device : m_table)
        if (auto controller = std::dynamic_pointer_cast<OpenVRController>(device))
            controller->Detach();
    m_controllerA.reset();
    m_controllerB.reset();
    m_devices.clear();
    for (ITrackedDevicePtr& device : m_table)
        device.reset();
}

bool ViveVR::Init(int, int)
{
    if (!m_runtime)
        m_runtime = OpenVR::MissingRuntime("no OpenVR runtime layer is set");
    int32_t error = m_runtime->Init();
    if (error == OpenVR::kInitErrorNone && !m_runtime->HasInterface(OpenVR::kSystemInterfaceVersion))
    {
        m_runtime->Shutdown();
        error = OpenVR::kInitErrorInterfaceNotFound;
    }
    if (error != OpenVR::kInitErrorNone)
    {
        m_system = false;
        m_initError = m_runtime->GetInitErrorDescription(error);
        LogMessage(LogError, "Unable to init VR runtime: %s", m_initError.c_str());
        return false;
    }
    m_system = true;
    m_initError.clear();
    if (!m_runtime->HasInterface(OpenVR::kCompositorInterfaceVersion))
    {
        LogMessage(LogError, "Compositor initialization failed. See log file for details\n");
        return false;
    }
    m_compositor = true;
    m_rolesChanged = 1;
    m_hardware = GetControllerHardwareType();
    const glm::mat4 left = ToMat4(m_runtime->GetEyeToHeadTransform(OpenVR::EyeLeft));
    const glm::mat4 right = ToMat4(m_runtime->GetEyeToHeadTransform(OpenVR::EyeRight));
    m_eyeSeparation = right[3].x - left[3].x;
    return true;
}

std::string ViveVR::StringProperty(uint32_t device, int32_t property)
{
    if (!m_system || device >= OpenVR::kMaxTrackedDevices)
        return {};
    const uint32_t size = m_runtime->GetStringTrackedDeviceProperty(device, property, nullptr, 0);
    if (size == 0)
        return {};
    if (size > kMaxPropertyLength)
    {
        LogMessage(LogWarning, "Device property %d of device %u is %u bytes long; ignored", property, device, size);
        return {};
    }
    std::vector<char> buffer(size + 1, '\0');
    m_runtime->GetStringTrackedDeviceProperty(device, property, buffer.data(), size);
    buffer[size] = '\0';
    return std::string(buffer.data());
}

bool ViveVR::IsReverbModel(const std::string& model)
{
    return model == kReverbModels[0] || model == kReverbModels[1];
}

std::string ViveVR::GetDeviceModelName(int deviceIndex)
{
    if (deviceIndex < 0)
        return {};
    return StringProperty(uint32_t(deviceIndex), OpenVR::PropModelNumber);
}

std::string ViveVR::GetControllerModelName(bool second)
{
    return GetDeviceModelName(second ? m_slotB : m_slotA);
}

ControllerHardware ViveVR::GetControllerHardwareType()
{
    const std::string manufacturer = StringProperty(OpenVR::kHeadsetIndex, OpenVR::PropManufacturerName);
    if (manufacturer == "HTC")
        return Vive;
    if (manufacturer == "Oculus")
        return Oculus;
    if (manufacturer == "WindowsMR")
        return IsReverbModel(GetDeviceModelName(m_slotB != -1 ? m_slotB : m_slotA)) ? Reverb : WindowsMR;
    return Other;
}

bool ViveVR::IsHeadsetWorn()
{
    if (!m_system)
        return false;
    OpenVR::ControllerState state{};
    if (!m_runtime->GetControllerState(OpenVR::kHeadsetIndex, &state, sizeof(state)))
        return false;
    return (state.buttonPressed & (uint64_t(1) << OpenVR::ButtonProximitySensor)) != 0;
}

int ViveVR::GetTrackingSpace()
{
    if (!m_system || !m_compositor)
        return 1;
    switch (m_runtime->GetTrackingSpace())
    {
    case OpenVR::OriginStanding:
        return 0;
    case OpenVR::OriginRaw:
        return 2;
    default:
        return 1;
    }
}

uint32_t ViveVR::GetResolveTexture(int eye) const
{
    return eye == 0 || eye == 1 ? m_eyes[size_t(eye)].resolveColor : 0;
}

void ViveVR::DeleteTargets()
{
    bool any = false;
    for (const EyeTarget& eye : m_eyes)
        any = any || eye.framebuffer || eye.resolveFramebuffer || eye.color || eye.depth || eye.resolveColor;
    if (!any)
        return;
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    for (EyeTarget& eye : m_eyes)
    {
        DeleteFramebuffer(eye.framebuffer);
        DeleteFramebuffer(eye.resolveFramebuffer);
        DeleteTexture(eye.depth);
        DeleteTexture(eye.color);
        DeleteTexture(eye.resolveColor);
    }
}

void ViveVR::CreateRenderTargets()
{
    DeleteTargets();
    uint32_t width = 0, height = 0;
    if (m_system)
        m_runtime->GetRecommendedRenderTargetSize(width, height);
    GLint maxSize = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxSize);
    if (width == 0 || height == 0 || width > uint32_t(maxSize) || height > uint32_t(maxSize))
    {
        LogMessage(LogError, "The runtime recommends eye targets of %u x %u; the driver allows 1 to %d", width, height,
                   maxSize);
        width = std::clamp<uint32_t>(width, 1, uint32_t(std::max(1, maxSize)));
        height = std::clamp<uint32_t>(height, 1, uint32_t(std::max(1, maxSize)));
    }
    m_targetWidth = int32_t(width);
    m_targetHeight = int32_t(height);
    const int samples = MultisampleCount(kEyeSamples, true);
    for (EyeTarget& eye : m_eyes)
    {
        glGenFramebuffers(1, &eye.framebuffer);
        glBindFramebuffer(GL_FRAMEBUFFER, eye.framebuffer);
        glGenTextures(1, &eye.depth);
        glBindTexture(GL_TEXTURE_2D_MULTISAMPLE, eye.depth);
        glTexImage2DMultisample(GL_TEXTURE_2D_MULTISAMPLE, samples, GL_DEPTH24_STENCIL8, m_targetWidth, m_targetHeight,
                                GL_TRUE);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_TEXTURE_2D_MULTISAMPLE, eye.depth, 0);
        glGenTextures(1, &eye.color);
        glBindTexture(GL_TEXTURE_2D_MULTISAMPLE, eye.color);
        glTexImage2DMultisample(GL_TEXTURE_2D_MULTISAMPLE, samples, GL_SRGB8_ALPHA8, m_targetWidth, m_targetHeight,
                                GL_TRUE);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D_MULTISAMPLE, eye.color, 0);
        glBindTexture(GL_TEXTURE_2D_MULTISAMPLE, 0);

        glGenFramebuffers(1, &eye.resolveFramebuffer);
        glBindFramebuffer(GL_FRAMEBUFFER, eye.resolveFramebuffer);
        glGenTextures(1, &eye.resolveColor);
        glBindTexture(GL_TEXTURE_2D, eye.resolveColor);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, m_targetWidth, m_targetHeight, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, eye.resolveColor, 0);
        glBindTexture(GL_TEXTURE_2D, 0);
        const GLenum status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
        if (status != GL_FRAMEBUFFER_COMPLETE)
            LogMessage(LogError, "The eye's resolve framebuffer is incomplete: 0x%x", status);
    }
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

glm::mat4 ViveVR::DevicePose(uint32_t device) const
{
    return RuntimeToWorld() * ToMat4(m_poses[device].deviceToAbsoluteTracking);
}

void ViveVR::BeginEye(int eye, EyeView& out)
{
    const int index = eye == 1 ? 1 : 0;
    glEnable(GL_FRAMEBUFFER_SRGB);
    glEnable(GL_MULTISAMPLE);
    glBindFramebuffer(GL_FRAMEBUFFER, m_eyes[size_t(index)].framebuffer);
    glViewport(0, 0, m_targetWidth, m_targetHeight);
    out.width = m_targetWidth;
    out.height = m_targetHeight;

    glm::mat4 eyeToHead(1.0f);
    if (m_hardware == WindowsMR || m_hardware == Reverb)
        eyeToHead[3].x = (index == 0 ? -0.5f : 0.5f) * m_eyeSeparation;
    else if (m_system)
        eyeToHead = ToMat4(m_runtime->GetEyeToHeadTransform(index == 0 ? OpenVR::EyeLeft : OpenVR::EyeRight));
    const glm::mat4 pose = DevicePose(OpenVR::kHeadsetIndex) * eyeToHead;
    out.position = glm::vec3(pose[3]);
    out.orientation = WithoutTranslation(pose);

    float left = 0, right = 0, top = 0, bottom = 0;
    if (m_system)
        m_runtime->GetProjectionRaw(index == 0 ? OpenVR::EyeLeft : OpenVR::EyeRight, left, right, top, bottom);
    out.tanLeft = std::abs(left);
    out.tanRight = std::abs(right);
    out.tanUp = std::abs(bottom);
    out.tanDown = std::abs(top);
}

void ViveVR::EndEye(int eye)
{
    const EyeTarget& target = m_eyes[eye == 1 ? 1 : 0];
    glDisable(GL_FRAMEBUFFER_SRGB);
    glDisable(GL_MULTISAMPLE);
    if (target.framebuffer != 0 && target.resolveFramebuffer != 0)
    {
        glBindFramebuffer(GL_READ_FRAMEBUFFER, target.framebuffer);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, target.resolveFramebuffer);
        glBlitFramebuffer(0, 0, m_targetWidth, m_targetHeight, 0, 0, m_targetWidth, m_targetHeight,
                          GL_COLOR_BUFFER_BIT, GL_LINEAR);
    }
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glEnable(GL_MULTISAMPLE);
}

uint32_t ViveVR::GetEyeDepthTexture(int eye)
{
    return m_eyes[eye == 1 ? 1 : 0].depth;
}

void ViveVR::SubmitFrame(const ScreenBufferSizes& sizes)
{
    if (m_compositor)
    {
        m_runtime->Submit(OpenVR::EyeLeft,
                          {m_eyes[0].resolveColor, OpenVR::TextureOpenGL, OpenVR::ColorSpaceLinear});
        m_runtime->Submit(OpenVR::EyeRight,
                          {m_eyes[1].resolveColor, OpenVR::TextureOpenGL, OpenVR::ColorSpaceLinear});
    }
    glDisable(GL_MULTISAMPLE);
    const int w = sizes.framebufferWidth;
    const int h = sizes.framebufferHeight;
    if (m_eyes[0].resolveFramebuffer != 0)
    {
        glBindFramebuffer(GL_READ_FRAMEBUFFER, m_eyes[0].resolveFramebuffer);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
        if (m_splitEye)
        {
            glBlitFramebuffer(0, 0, m_targetWidth, m_targetHeight, 0, 0, w / 2, h, GL_COLOR_BUFFER_BIT, GL_NEAREST);
            glBindFramebuffer(GL_READ_FRAMEBUFFER, m_eyes[1].resolveFramebuffer);
            glBlitFramebuffer(0, 0, m_targetWidth, m_targetHeight, w / 2, 0, w, h, GL_COLOR_BUFFER_BIT, GL_NEAREST);
        }
        else
        {
            glBlitFramebuffer(0, 0, m_targetWidth, m_targetHeight, 0, int(-h / 2.0f), w, int(3.0f * h / 2.0f),
                              GL_COLOR_BUFFER_BIT, GL_NEAREST);
        }
    }
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glEnable(GL_MULTISAMPLE);
}

glm::vec3 ViveVR::GetHeadPosition()
{
    return glm::vec3(DevicePose(OpenVR::kHeadsetIndex)[3]);
}

void ViveVR::Update(float dt)
{
    m_userPresentPrevious = m_userPresent;
    m_userPresent =
        m_system && m_runtime->GetInt32TrackedDeviceProperty(OpenVR::kHeadsetIndex, OpenVR::PropUserPresence) == 3;
    if (m_debounceTimer < kDebounceSeconds)
        m_debounceTimer += dt;
    if (!m_compositor)
        return;
    m_runtime->WaitGetPoses(m_poses.get(), OpenVR::kMaxTrackedDevices);
    for (uint32_t i = 0; i < OpenVR::kMaxTrackedDevices; ++i)
    {
        if (!m_table[i])
            continue;
        const glm::mat4 pose = DevicePose(i);
        m_table[i]->SetPosition(glm::vec3(pose[3]));
        m_table[i]->SetTransform(WithoutTranslation(pose));
        m_table[i]->Update(dt);
    }
}

void ViveVR::SynchroniseDevices()
{
    for (uint32_t i = 0; i < OpenVR::kMaxTrackedDevices; ++i)
    {
        const bool connected = m_poses[i].deviceIsConnected != 0;
        if (!connected && m_table[i])
        {
            LogMessage(LogInfo, "Removed OpenVR device: %s", m_table[i]->GetName().c_str());
            m_devices.erase(std::remove(m_devices.begin(), m_devices.end(), m_table[i]), m_devices.end());
            m_table[i].reset();
        }
        else if (connected && !m_table[i])
        {
            const std::string name = StringProperty(i, OpenVR::PropRenderModelName);
            ITrackedDevicePtr device;
            switch (m_runtime->GetTrackedDeviceClass(i))
            {
            case OpenVR::ClassHeadset:
                device = std::make_shared<TrackedObject>(name, int(i), ITrackedDevice::Headset);
                break;
            case OpenVR::ClassTrackingReference:
                device = std::make_shared<TrackedObject>(name, int(i), ITrackedDevice::TrackingReference);
                break;
            case OpenVR::ClassController:
                device = std::make_shared<OpenVRController>(name, int(i), m_runtime,
                                                            IsReverbModel(GetDeviceModelName(int(i)))
                                                                ? OpenVRController::ReverbVariant
                                                                : OpenVRController::ViveVariant);
                break;
            default:
                break;
            }
            if (!device)
                continue;
            m_table[i] = device;
            m_devices.push_back(device);
            LogMessage(LogInfo, "Added OpenVR device: %s", name.c_str());
        }
    }
}

int32_t ViveVR::RoleIndex(int32_t role)
{
    const uint32_t index = m_runtime->GetTrackedDeviceIndexForControllerRole(role);
    if (index == OpenVR::kInvalidDeviceIndex)
        return -1;
    return IsInTable(index) ? int32_t(index) : -1;
}

bool ViveVR::IsInTable(uint32_t device)
{
    if (device < OpenVR::kMaxTrackedDevices)
        return true;
    if (!m_reportedBadIndex)
        LogMessage(LogWarning, "The OpenVR runtime named device %u; its table has %u slots", device,
                   OpenVR::kMaxTrackedDevices);
    m_reportedBadIndex = true;
    return false;
}

void ViveVR::RefreshRoles(IVREventListener* listener)
{
    SynchroniseDevices();
    const int32_t left = RoleIndex(OpenVR::RoleLeftHand);
    const int32_t right = RoleIndex(OpenVR::RoleRightHand);
    // Each physical controller keeps its slot when the hands swap roles.
    if (left != -1 && left == m_slotB)
        m_slotA = right;
    else if (right != -1 && right == m_slotA)
        m_slotB = left;
    else
    {
        m_slotA = left;
        m_slotB = right;
    }
    if (m_slotA != -1)
        m_controllerA = std::dynamic_pointer_cast<IController>(m_table[size_t(m_slotA)]);
    if (m_slotB != -1)
        m_controllerB = std::dynamic_pointer_cast<IController>(m_table[size_t(m_slotB)]);
    if (listener)
        listener->ControllersChanged(m_devices, m_controllerA, m_controllerB);
}

int ViveVR::MapButton(uint32_t device, uint32_t button, uint32_t eventType)
{
    if (!IsReverbModel(GetDeviceModelName(int(device))))
    {
        switch (button)
        {
        case OpenVR::ButtonApplicationMenu:
            return IController::Menu;
        case OpenVR::ButtonGrip:
            return IController::Grip;
        case OpenVR::ButtonAxis0:
            return IController::Pad;
        case OpenVR::ButtonAxis1:
            return IController::Trigger;
        default:
            return IController::Unknown;
        }
    }
    switch (button)
    {
    case OpenVR::ButtonGrip:
        return IController::Grip;
    case OpenVR::ButtonA:
        return IController::Menu;
    case OpenVR::ButtonAxis1:
        return IController::Trigger;
    case OpenVR::ButtonAxis2:
        return IController::Pad;
    case OpenVR::ButtonAxis0:
    {
        // The stick reports a click at rest too; only a push to a side counts.
        OpenVR::ControllerState state{};
        const bool read = m_runtime->GetControllerState(device, &state, sizeof(state));
        if (read && state.axis[0].x != 0.0f && state.axis[0].y != 0.0f)
        {
            s_stickEventAccepted = true;
            return IController::Secondary;
        }
        if (s_stickEventAccepted && eventType == OpenVR::EventButtonUnpress)
        {
            s_stickEventAccepted = false;
            return IController::Secondary;
        }
        return IController::Unknown;
    }
    default:
        return IController::Unknown;
    }
}

void ViveVR::PollEvents(IVREventListener* listener)
{
    if (!m_system)
        return;
    OpenVR::Event event{};
    while (m_runtime->PollNextEvent(&event, sizeof(event)))
    {
        if (m_rolesChanged)
        {
            m_rolesChanged = 0;
            RefreshRoles(listener);
        }
        if (!IsInTable(event.trackedDeviceIndex))
            continue;
        const ITrackedDevicePtr& object = m_table[event.trackedDeviceIndex];
        const bool isB = object && object == std::static_pointer_cast<ITrackedDevice>(m_controllerB);
        const IControllerPtr controller = isB ? m_controllerB : m_controllerA;
        const IControllerPtr other = isB ? m_controllerA : m_controllerB;
        const bool reverb = IsReverbModel(GetDeviceModelName(int(event.trackedDeviceIndex)));
        const auto button = IController::Button(MapButton(event.trackedDeviceIndex, event.button, event.eventType));

        if (event.eventType == OpenVR::EventButtonUnpress &&
            ((button == IController::Grip && m_hardware == Oculus) || (button == IController::Pad && reverb)))
        {
            if (m_debounceTimer < kDebounceSeconds)
                continue;
            m_debounceTimer = 0.0f;
        }

        switch (event.eventType)
        {
        case OpenVR::EventDeviceActivated:
            LogMessage(LogInfo, "VREvent: Tracked device activated");
            RefreshRoles(listener);
            break;
        case OpenVR::EventDeviceDeactivated:
            LogMessage(LogInfo, "VREvent: Tracked device deactivated");
            RefreshRoles(listener);
            break;
        case OpenVR::EventRoleChanged:
            LogMessage(LogInfo, "VREvent: Tracked device RoleChanged");
            RefreshRoles(listener);
            break;
        case OpenVR::EventDeviceUpdated:
            LogMessage(LogInfo, "VREvent: TrackedDeviceUpdated");
            break;
        case OpenVR::EventButtonPress:
            LogMessage(LogInfo, "VREvent: ButtonPress");
            if (listener)
                listener->ButtonPressed(controller, other, button);
            break;
        case OpenVR::EventButtonUnpress:
            LogMessage(LogInfo, "VREvent: ButtonUnpress");
            if (listener)
                listener->ButtonReleased(controller, other, button);
            break;
        case OpenVR::EventButtonTouch:
            LogMessage(LogInfo, "VREvent: ButtonTouch");
            if (listener)
                listener->ButtonTouched(controller, other, button);
            break;
        case OpenVR::EventButtonUntouch:
            LogMessage(LogInfo, "VREvent: ButtonUntouch");
            if (listener)
                listener->ButtonUntouched(controller, other, button);
            break;
        default:
            break;
        }
    }
}
} // namespace TQ::VR
