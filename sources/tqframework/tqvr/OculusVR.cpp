#include "tqframework/tqvr/OculusVR.h"

#include "tqframework/logging/Logging.h"
#include "tqframework/tqassert.h"
#include "tqframework/tqvr/OculusController.h"
#include "tqframework/tqvr/TextureBuffer.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <limits>

namespace TQ::VR
{
namespace
{
// A fixed-size text of the runtime, which need not end in a zero.
std::string BoundedText(const char* text, size_t capacity)
{
    return std::string(text, strnlen(text, capacity));
}

// Longest display period waited for; a runtime that reports a lower refresh rate
// than 1 Hz does not stall the frame for longer.
constexpr double kMaxDisplayPeriod = 1.0;
} // namespace

OculusVR::OculusVR(std::shared_ptr<Ovr::Runtime> runtime)
    : m_lastSubmitTime(std::numeric_limits<double>::min()), m_runtime(std::move(runtime))
{
    LogMessage(LogInfo, "Creating OculusVR");
    if (!m_runtime)
        m_runtime = Ovr::MissingRuntime("no Oculus runtime layer is set");
}

OculusVR::~OculusVR()
{
    LogMessage(LogInfo, "Exiting OculusVR");
    DestroyMirror();
    if (m_mirrorFramebuffer != 0)
        glDeleteFramebuffers(1, &m_mirrorFramebuffer);
    m_mirrorFramebuffer = 0;
    m_eyeBuffers[0].reset();
    m_eyeBuffers[1].reset();
    if (m_session != nullptr)
        m_runtime->Destroy(m_session);
    m_session = nullptr;
    if (m_initialised)
        m_runtime->Shutdown();
    m_leftController.reset();
    m_rightController.reset();
    m_devices.clear();
}

bool OculusVR::Init(int width, int height)
{
    if (!Ovr::Succeeded(m_runtime->Initialize()))
    {
        Ovr::ErrorInfo info{};
        m_runtime->GetLastErrorInfo(&info);
        m_initError = BoundedText(info.errorString, sizeof(info.errorString));
        LogMessage(LogError, "Unable to init VR runtime: %s", m_initError.c_str());
        return false;
    }
    m_initialised = true;
    uint64_t adapter = 0;
    if (!Ovr::Succeeded(m_runtime->Create(&m_session, &adapter)) || m_session == nullptr)
    {
        Ovr::ErrorInfo info{};
        m_runtime->GetLastErrorInfo(&info);
        m_initError = BoundedText(info.errorString, sizeof(info.errorString));
        LogMessage(LogError, "Unable to init VR runtime: %s", m_initError.c_str());
        m_session = nullptr;
        m_runtime->Shutdown();
        m_initialised = false;
        return false;
    }
    m_headsetDesc = m_runtime->GetHeadsetDesc(m_session);
    LogMessage(LogInfo, "VR Product name: %s",
               BoundedText(m_headsetDesc.productName, sizeof(m_headsetDesc.productName)).c_str());
    LogMessage(LogInfo, "VR Manufacturer: %s",
               BoundedText(m_headsetDesc.manufacturer, sizeof(m_headsetDesc.manufacturer)).c_str());
    m_mirrorWidth = width;
    m_mirrorHeight = height;
    m_splitEye = 1;
    return true;
}

bool OculusVR::IsReady()
{
    return m_initialised && m_runtime->GetHeadsetDesc(nullptr).type != Ovr::HeadsetNone;
}

bool OculusVR::IsHeadsetWorn()
{
    if (m_session == nullptr)
        return false;
    Ovr::SessionStatus status{};
    return Ovr::Succeeded(m_runtime->GetSessionStatus(m_session, &status)) && status.headsetMounted != 0;
}

void OculusVR::SetSplitEyeDisplay(bool split)
{
    m_splitEye = split ? 1 : 0;
    m_mirrorWidth = -1;
}

TextureBuffer* OculusVR::Buffer(int eye) const
{
    TextureBuffer* buffer = m_eyeBuffers[eye == 1 ? 1 : 0].get();
    return buffer != nullptr && !buffer->IsEmpty() ? buffer : nullptr;
}

void OculusVR::CreateRenderTargets()
{
    if (m_session == nullptr)
        return;
    DestroyMirror();
    GLint maxSize = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxSize);
    for (int eye = 0; eye < 2; ++eye)
    {
        const Ovr::Sizei size =
            m_runtime->GetFovTextureSize(m_session, Ovr::Eye(eye), m_headsetDesc.defaultEyeFov[eye], 1.0f);
        // The runtime's size is doubled; a size the driver cannot hold leaves the eye empty.
        const int64_t width = int64_t(size.w) * 2;
        const int64_t height = int64_t(size.h) * 2;
        m_eyeBuffers[eye].reset();
        if (width <= 0 || height <= 0 || width > maxSize || height > maxSize)
            LogMessage(LogError, "Eye %d: the runtime asks for %lld x %lld pixels; the driver allows 1 to %d", eye,
                       static_cast<long long>(width), static_cast<long long>(height), maxSize);
        else
            m_eyeBuffers[eye] =
                std::make_unique<TextureBuffer>(m_runtime, m_session, glm::ivec2(int(width), int(height)));
        m_reportedEmptyBuffer[size_t(eye)] = false;
        m_eyeRenderDesc[eye] = m_runtime->GetRenderDesc(m_session, Ovr::Eye(eye), m_headsetDesc.defaultEyeFov[eye]);
    }
    if (m_mirrorFramebuffer == 0)
        glGenFramebuffers(1, &m_mirrorFramebuffer);
    CreateMirror();
    glEnable(GL_FRAMEBUFFER_SRGB);
}

void OculusVR::CreateMirror()
{
    m_reportedNoMirror = false;
    // The window's size arrives with the first submitted frame.
    if (m_session == nullptr || m_mirrorWidth <= 0 || m_mirrorHeight <= 0)
        return;
    Ovr::MirrorTextureDesc desc{};
    desc.format = Ovr::FormatR8G8B8A8Srgb;
    desc.width = m_mirrorWidth;
    desc.height = m_mirrorHeight;
    desc.mirrorOptions = m_splitEye ? Ovr::MirrorDefault : Ovr::MirrorLeftEyeOnly;
    if (!Ovr::Succeeded(m_runtime->CreateMirrorTextureWithOptionsGL(m_session, &desc, &m_mirrorTexture)) ||
        m_mirrorTexture == nullptr)
    {
        m_mirrorTexture = nullptr;
        Ovr::ErrorInfo info{};
        m_runtime->GetLastErrorInfo(&info);
        LogMessage(LogError, "ERROR: Failed to create mirror texture: %s",
                   BoundedText(info.errorString, sizeof(info.errorString)).c_str());
        return;
    }
    uint32_t texture = 0;
    m_runtime->GetMirrorTextureBufferGL(m_session, m_mirrorTexture, &texture);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, m_mirrorFramebuffer);
    glFramebufferTexture2D(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture, 0);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
}

void OculusVR::DestroyMirror()
{
    if (m_mirrorTexture == nullptr)
        return;
    glBindFramebuffer(GL_READ_FRAMEBUFFER, m_mirrorFramebuffer);
    glFramebufferTexture2D(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, 0, 0);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    m_runtime->DestroyMirrorTexture(m_session, m_mirrorTexture);
    m_mirrorTexture = nullptr;
}

void OculusVR::BeginEye(int eye, EyeView& out)
{
    const int index = eye == 1 ? 1 : 0;
    TextureBuffer* buffer = Buffer(index);
    if (buffer != nullptr && buffer->SetAndClearRenderSurface())
    {
        out.width = buffer->GetSize().x;
        out.height = buffer->GetSize().y;
    }
    else
    {
        // Nothing to draw into: the eye's scene pass draws nothing.
        if (!m_reportedEmptyBuffer[size_t(index)])
            LogMessage(LogError, "Eye %d has no swap-chain image to draw into; it is not drawn", index);
        m_reportedEmptyBuffer[size_t(index)] = true;
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glViewport(0, 0, 0, 0);
        out.width = 0;
        out.height = 0;
    }
    glm::mat4 pose = WorldPose(m_eyeRenderPose[index]);
    out.position = glm::vec3(pose[3]);
    pose[3] = glm::vec4(0, 0, 0, 1);
    out.orientation = pose;
    const Ovr::FovPort& fov = m_headsetDesc.defaultEyeFov[index];
    out.tanLeft = std::abs(fov.leftTan);
    out.tanRight = std::abs(fov.rightTan);
    out.tanUp = std::abs(fov.upTan);
    out.tanDown = std::abs(fov.downTan);
}

void OculusVR::EndEye(int eye)
{
    if (TextureBuffer* buffer = Buffer(eye))
        buffer->Commit();
}

uint32_t OculusVR::GetEyeDepthTexture(int eye)
{
    TextureBuffer* buffer = Buffer(eye);
    return buffer != nullptr ? buffer->GetDepthTexture() : 0;
}

glm::vec3 OculusVR::GetHeadPosition()
{
    const glm::vec3 left(WorldPose(m_eyeRenderPose[0])[3]);
    const glm::vec3 right(WorldPose(m_eyeRenderPose[1])[3]);
    return (left + right) * 0.5f;
}

void OculusVR::Update(float dt)
{
    if (m_session == nullptr)
        return;
    m_hmdToEyePose[0] = m_eyeRenderDesc[0].hmdToEyePose;
    m_hmdToEyePose[1] = m_eyeRenderDesc[1].hmdToEyePose;
    const double displayTime = m_runtime->GetPredictedDisplayTime(m_session, 0);
    m_sensorSampleTime = m_runtime->GetTimeInSeconds();
    const Ovr::TrackingState tracking = m_runtime->GetTrackingState(m_session, displayTime, true);
    Ovr::CalcEyePoses(tracking.headPose, m_hmdToEyePose, m_eyeRenderPose);
    SynchroniseControllers(tracking);
    UpdateHand(m_leftController, tracking.handPoses[Ovr::HandLeft], Ovr::ControllerLeftTouch, m_leftPreviousStates,
               m_leftStates, dt);
    UpdateHand(m_rightController, tracking.handPoses[Ovr::HandRight], Ovr::ControllerRightTouch,
               m_rightPreviousStates, m_rightStates, dt);
}

void OculusVR::UpdateHand(const IControllerPtr& controller, const Ovr::Posef& pose, Ovr::ControllerType touch,
                          std::vector<int32_t>& previous, std::vector<int32_t>& current, float dt)
{
    auto oculus = std::dynamic_pointer_cast<OculusController>(controller);
    if (!oculus)
        return;
    oculus->SetPose(pose);
    Ovr::InputState input{};
    if (Ovr::Succeeded(m_runtime->GetInputState(m_session, touch, &input)))
        oculus->SetInputState(input);
    previous = current;
    current = oculus->GetButtonStates();
    oculus->Update(dt);
}

void OculusVR::SynchroniseControllers(const Ovr::TrackingState& tracking)
{
    m_controllersChanged = 0;
    const bool leftTracked = (tracking.handStatusFlags[Ovr::HandLeft] & Ovr::kStatusOrientationTracked) != 0;
    const bool rightTracked = (tracking.handStatusFlags[Ovr::HandRight] & Ovr::kStatusOrientationTracked) != 0;
    if ((leftTracked && rightTracked && m_devices.size() == 2) ||
        (!leftTracked && !rightTracked && m_devices.empty()))
        return;

    bool leftPresent = false;
    bool rightPresent = false;
    for (auto it = m_devices.begin(); it != m_devices.end();)
    {
        const bool right = (*it)->GetIsRightHand();
        if (right ? !rightTracked : !leftTracked)
        {
            if (right)
                m_rightController.reset();
            else
                m_leftController.reset();
            it = m_devices.erase(it);
            m_controllersChanged = 1;
            continue;
        }
        (right ? rightPresent : leftPresent) = true;
        ++it;
    }
    if (rightTracked && !rightPresent)
    {
        m_rightController = std::make_shared<OculusController>("right_controller", 1, m_runtime, m_session);
        m_devices.push_back(m_rightController);
        m_controllersChanged = 1;
    }
    if (leftTracked && !leftPresent)
    {
        m_leftController = std::make_shared<OculusController>("left_controller", 1, m_runtime, m_session);
        m_devices.push_back(m_leftController);
        m_controllersChanged = 1;
    }
    ZVASSERT(m_devices.size() < 3, "Something went very wrong, more than 2 devices present for Oculus");
}

void OculusVR::DeliverButtons(IVREventListener* listener, const IControllerPtr& controller,
                              const IControllerPtr& other, const std::vector<int32_t>& current,
                              const std::vector<int32_t>& previous)
{
    if (current.size() != 5 || previous.size() != 5)
        return;
    for (int j = 0; j < 5; ++j)
    {
        const auto button = IController::Button(j);
        const int32_t changed = current[size_t(j)] ^ previous[size_t(j)];
        if (changed & IController::kTouched)
        {
            const bool touched = current[size_t(j)] & IController::kTouched;
            LogMessage(LogInfo, touched ? "VREvent: ButtonTouch" : "VREvent: ButtonUntouch");
            if (touched)
                listener->ButtonTouched(controller, other, button);
            else
                listener->ButtonUntouched(controller, other, button);
        }
        if (changed & IController::kPressed)
        {
            const bool pressed = current[size_t(j)] & IController::kPressed;
            LogMessage(LogInfo, pressed ? "VREvent: ButtonPress" : "VREvent: ButtonUnpress");
            if (pressed)
                listener->ButtonPressed(controller, other, button);
            else
                listener->ButtonReleased(controller, other, button);
        }
    }
}

void OculusVR::PollEvents(IVREventListener* listener)
{
    if (listener == nullptr)
        return;
    if (m_leftController || m_rightController)
    {
        DeliverButtons(listener, m_leftController, m_rightController, m_leftStates, m_leftPreviousStates);
        DeliverButtons(listener, m_rightController, m_leftController, m_rightStates, m_rightPreviousStates);
    }
    if (m_controllersChanged)
        listener->ControllersChanged(m_devices, m_leftController, m_rightController);
}

void OculusVR::SubmitFrame(const ScreenBufferSizes& sizes)
{
    if (m_session == nullptr)
        return;
    if (m_mirrorWidth != sizes.windowWidth || m_mirrorHeight != sizes.windowHeight)
    {
        DestroyMirror();
        m_mirrorWidth = sizes.windowWidth;
        m_mirrorHeight = sizes.windowHeight;
        CreateMirror();
    }

    Ovr::LayerEyeFov layer{};
    layer.header.type = Ovr::LayerEyeFovType;
    layer.header.flags = Ovr::LayerHighQuality | Ovr::LayerTextureOriginAtBottomLeft;
    for (int eye = 0; eye < 2; ++eye)
    {
        TextureBuffer* buffer = Buffer(eye);
        layer.colorTexture[eye] = buffer != nullptr ? buffer->GetSwapChain() : nullptr;
        const glm::ivec2 size = buffer != nullptr ? buffer->GetSize() : glm::ivec2(0);
        layer.viewport[eye] = {0, 0, size.x, size.y};
        layer.fov[eye] = m_headsetDesc.defaultEyeFov[eye];
        layer.renderPose[eye] = m_eyeRenderPose[eye];
    }
    layer.sensorSampleTime = m_sensorSampleTime;
    Ovr::ViewScaleDesc viewScale{};
    viewScale.hmdToEyePose[0] = m_hmdToEyePose[0];
    viewScale.hmdToEyePose[1] = m_hmdToEyePose[1];
    viewScale.hmdSpaceToWorldScaleInMeters = kHeadSpaceToWorldScale;

    // Pace the frames to the display: wait until one refresh period has passed since
    // the last submit, on the runtime's clock.
    const float rate = m_headsetDesc.displayRefreshRate;
    const double period = std::isfinite(rate) && rate > 0.0f ? std::min(1.0 / rate, kMaxDisplayPeriod) : 0.0;
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::duration<double>(2.0 * kMaxDisplayPeriod);
    double now = m_runtime->GetTimeInSeconds();
    while (now < m_lastSubmitTime + period && std::chrono::steady_clock::now() < giveUp)
        now = m_runtime->GetTimeInSeconds();
    m_lastSubmitTime = now;

    const Ovr::LayerHeader* layers[] = {&layer.header};
    m_runtime->SubmitFrame(m_session, 0, &viewScale, layers, 1);

    if (m_mirrorTexture == nullptr)
    {
        if (!m_reportedNoMirror)
            LogMessage(LogError, "The runtime gave no mirror texture; the window shows nothing of the headset");
        m_reportedNoMirror = true;
        return;
    }
    glBindFramebuffer(GL_READ_FRAMEBUFFER, m_mirrorFramebuffer);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    glBlitFramebuffer(0, m_mirrorHeight, m_mirrorWidth, 0, 0, 0, sizes.windowWidth, sizes.windowHeight,
                      GL_COLOR_BUFFER_BIT, GL_NEAREST);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
}
} // namespace TQ::VR
