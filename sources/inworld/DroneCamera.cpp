#include "inworld/DroneCamera.h"

#include "capture/DroneCaptureReceiver.h"
#include "configsettings/ConfigManager.h"
#include "foundation/voxels/raster/Raster.h"
#include "inworld/ImagePanel.h"
#include "inworld/ImageRender.h"
#include "inworld/Teleprompter.h"
#include "tqframework/Texture.h"
#include "tqframework/camera/Camera.h"
#include "tqframework/logging/Logging.h"
#include "tqframework/tqfbo.h"
#include "tqframework/tqgui/GUILoader.h"
#include "tqframework/tqscene/ModelLoader.h"
#include "tqframework/tqscene/SceneNode.h"

#include <epoxy/gl.h>
#include <glm/geometric.hpp>
#include <glm/matrix.hpp>

#include <cmath>
#include <cstring>
#include <vector>

namespace
{
// Amplitudes of the voice scene reach this at full voice.
constexpr float kFullAmplitude = 8192.0f;
constexpr int kNarrationRecording = 1;
constexpr int kNarrationPlaying = 2;
constexpr int kClientConnected = 2;
constexpr int kClientListening = 4;

bool FiniteValue(const glm::vec3& v)
{
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

bool FiniteValue(const glm::mat3& m)
{
    return FiniteValue(m[0]) && FiniteValue(m[1]) && FiniteValue(m[2]);
}

// The normalised vector, or nothing for one of no length.
bool Normalised(const glm::vec3& v, glm::vec3& out)
{
    const float length = glm::length(v);
    if (!(length > 1e-6f) || !std::isfinite(length))
        return false;
    out = v / length;
    return true;
}

// Rows of the raster without their padding, for an upload that expects none.
std::vector<uint8_t> PackedRows(const Raster& raster)
{
    const glm::ivec3 size = raster.GetSize();
    const size_t row = size_t(raster.GetScanLineSize());
    std::vector<uint8_t> bytes(row * size_t(size.y));
    for (int y = 0; y < size.y; ++y)
        std::memcpy(bytes.data() + row * size_t(y), raster.GetScanLinePtr(y, 0, true), row);
    return bytes;
}
} // namespace

DroneCamera::DroneCamera(IDroneCameraHost& host, ImageRender& images, Teleprompter& teleprompter)
    : m_host(host), m_images(images), m_teleprompter(teleprompter), m_fbo(std::make_unique<FBO>())
{
    const glm::vec3 stored = ConfigManager::GetVec3Variable("lastDronePosition");
    if (FiniteValue(stored))
        m_position = stored;

    ModelLoader loader;
    loader.SetMaterialFactory(m_host.GetMaterialFactory());
    m_node = loader.Load(kModelFile, false);
    if (m_node)
    {
        m_node->UploadMeshes(true);
        m_node->SetVisible(false);
    }

    auto mirror = std::make_shared<ImagePanel>();
    mirror->SetLayer(ImageRender::kCameraLayer);
    mirror->SetTexture(TQ::Texture::Create(), glm::vec2(0.0f));
    mirror->SetInteractive(false);
    mirror->SetVisible(false);
    m_images.AddPanel(std::move(mirror));
}

DroneCamera::~DroneCamera()
{
    ConfigManager::SetVec3Variable("lastDronePosition", m_position);
    ConfigManager::SaveConfig();
    if (ConfigManager::m_variableChangedCallback)
        ConfigManager::m_variableChangedCallback();
    delete m_node;
    m_fbo.reset();
    m_receiver.reset();
}

void DroneCamera::SetDroneEnabled(bool on)
{
    if (on && !m_isEnabled)
    {
        // A key-frame video owns the capture manager's receiver.
        if (m_host.IsKeyFrameCapturing())
            return;
        // Before the desktop view has reported a size the camera films at the default.
        if (m_captureSize.framebufferWidth <= 0 || m_captureSize.framebufferHeight <= 0)
            m_captureSize = {kDefaultCaptureWidth, kDefaultCaptureHeight, kDefaultCaptureWidth, kDefaultCaptureHeight};
        m_receiver = std::make_shared<DroneCaptureReceiver>(
            glm::ivec2(m_captureSize.framebufferWidth, m_captureSize.framebufferHeight));
        m_host.SetCaptureReceiver(m_receiver);
        m_isEnabled = true;
    }
    else if (!on && m_isEnabled)
    {
        m_isEnabled = false;
        if (!m_host.IsKeyFrameCapturing())
            m_host.SetCaptureReceiver(nullptr);
    }
}

void DroneCamera::SetFocusMode(int mode)
{
    m_focusMode = mode;
    if (mode == 1)
    {
        glm::vec3 origin;
        if (m_host.GetDataOrigin(origin) && FiniteValue(origin))
            m_focusPoint = origin;
        return;
    }
    const glm::vec3 eye = m_host.GetEyePosition();
    if (FiniteValue(eye))
        m_focusPoint = eye;
}

glm::mat3 DroneCamera::LookFrame(const glm::vec3& q) const
{
    glm::vec3 forward, right;
    if (!Normalised(m_focusPoint - q, forward) || !Normalised(glm::vec3(forward.y, -forward.x, 0.0f), right))
        return glm::mat3(1.0f);
    const glm::mat3 frame(right, forward, glm::normalize(glm::cross(forward, right)));
    return FiniteValue(frame) ? frame : glm::mat3(1.0f);
}

void DroneCamera::SetDronePosition(const glm::vec3& position)
{
    if (!FiniteValue(position))
        return;
    const glm::mat3 before = LookFrame(m_position);
    const glm::mat3 after = LookFrame(position);
    const glm::vec3 offset = m_teleprompter.GetPosition() - m_position;
    const float distance = glm::length(offset);
    glm::vec3 direction;
    // The page seen in the same direction from the lens at the same distance; a page
    // at the lens itself stays there.
    if (distance > 0.0f && std::isfinite(distance) &&
        Normalised(after * (glm::transpose(before) * offset), direction))
        m_teleprompter.SetPosition(position + distance * direction);
    else
        m_teleprompter.SetPosition(position);
    m_position = position;
}

glm::mat4 DroneCamera::GetTransform() const
{
    glm::mat4 transform(1.0f);
    glm::vec3 forward, side, up;
    if (Normalised(m_focusPoint - m_position, forward) &&
        Normalised(glm::vec3(-forward.y, forward.x, 0.0f), side) && Normalised(glm::cross(forward, side), up))
    {
        transform[0] = glm::vec4(side, 0.0f);
        transform[1] = glm::vec4(up, 0.0f);
        transform[2] = glm::vec4(forward, 0.0f);
    }
    transform[3] = glm::vec4(m_position, 1.0f);
    return transform;
}

std::shared_ptr<CaptureReciever> DroneCamera::GetCaptureReceiver() const
{
    return m_receiver;
}

void DroneCamera::SetCaptureSize(const TQ::ScreenBufferSizes& sizes)
{
    m_captureSize = sizes;
    m_captureSizeDirty = true;
}

std::shared_ptr<ImagePanel> DroneCamera::FindMirror() const
{
    const std::vector<ImageRender::Entry> panels = m_images.GetPanelsOfLayer(ImageRender::kCameraLayer);
    return panels.empty() ? nullptr : panels.front().second;
}

void DroneCamera::Update()
{
    const bool keyFrameCapture = m_host.IsKeyFrameCapturing();
    const std::shared_ptr<ImagePanel> mirror = FindMirror();
    if (m_node)
        m_node->SetVisible(m_isEnabled && !m_isNearHead);
    if (mirror)
        mirror->SetVisible(m_isEnabled && !keyFrameCapture);
    m_shouldDrawAvatarMesh = false;

    if (m_shouldEnable)
    {
        SetDroneEnabled(true);
        m_shouldEnable = false;
        return;
    }
    if (!m_isEnabled)
        return;

    const int state = m_host.GetNarrationState();
    const int clientState = m_host.GetClientState();
    const bool live = state != kNarrationPlaying || clientState == kClientConnected;

    m_host.SetFakeHeadPosition(m_position);

    if (m_captureSizeDirty)
    {
        if (m_captureSize.framebufferWidth <= 0 || m_captureSize.framebufferHeight <= 0)
            m_captureSize = {kDefaultCaptureWidth, kDefaultCaptureHeight, kDefaultCaptureWidth, kDefaultCaptureHeight};
        if (m_receiver)
            m_receiver->SetSize(glm::ivec2(m_captureSize.framebufferWidth, m_captureSize.framebufferHeight));
        m_captureSizeDirty = false;
    }

    const glm::vec3 recordedHead(m_host.GetFirstUserHeadTransform()[3]);
    const glm::vec3 head = live ? m_host.GetHeadPosition() : recordedHead;
    // Focus on the data keeps the last point while no project is open.
    glm::vec3 origin;
    if (m_focusMode == 1)
    {
        if (m_host.GetDataOrigin(origin) && FiniteValue(origin))
            m_focusPoint = origin;
    }
    else if (FiniteValue(head))
        m_focusPoint = head;

    if (state == kNarrationRecording)
        m_position = m_heldPosition;
    else
    {
        m_heldFocusPoint = m_focusPoint;
        m_heldPosition = m_position;
    }

    const glm::mat4 transform = GetTransform();
    if (TQ::Camera* camera = m_host.GetCamera())
    {
        glm::vec3 direction;
        if (live && (keyFrameCapture || state == kNarrationRecording))
        {
            camera->SetPosition(m_heldPosition);
            if (Normalised(m_heldFocusPoint - m_heldPosition, direction))
                camera->SetDirection(direction);
        }
        else
        {
            camera->SetPosition(m_position);
            if (Normalised(m_focusPoint - m_position, direction))
                camera->SetDirection(direction);
            if (m_node)
            {
                m_node->SetLocalMatrix(transform);
                m_node->SetDirty();
            }
        }
    }

    m_isNearHead = FiniteValue(head) && glm::length(head - m_position) < kNearHeadDistance;

    DrawPresenterFace(state, clientState, keyFrameCapture);

    if (!mirror)
        return;
    mirror->SetVisible(!m_isNearHead);
    UpdateMirrorPicture(*mirror);
    if (state != kNarrationRecording)
    {
        const glm::vec3 side(transform[0]), up(transform[1]), forward(transform[2]);
        const glm::vec3 height = mirror->GetHeightVector();
        mirror->SetPosition(m_position - 0.075f * up + (0.01f - height.z) * forward);
        glm::mat4 facing = transform;
        facing[3] = glm::vec4(0.0f, 0.0f, 0.0f, 1.0f);
        mirror->SetTransform(facing);
    }
}

void DroneCamera::DrawPresenterFace(int state, int clientState, bool keyFrameCapture)
{
    glm::ivec3 colour(GUILoader::GetInstance().GetColorVariable("AccentSolid") * 255.0f);
    if (clientState == kClientConnected || (state == kNarrationPlaying && keyFrameCapture) ||
        state == kNarrationRecording)
    {
        const uint32_t argb = uint32_t(ConfigManager::GetIntVariable("avatarColorARGB"));
        colour = glm::ivec3(int((argb >> 16) & 0xFFu), int((argb >> 8) & 0xFFu), int(argb & 0xFFu));
    }

    float mouth = 0.0f;
    if (state != kNarrationPlaying || keyFrameCapture)
        mouth = m_host.GetUserAmplitude(0) / kFullAmplitude;
    if (clientState == kClientConnected || clientState == kClientListening)
        mouth = m_host.GetMicrophoneLevel() / kFullAmplitude;
    if (!std::isfinite(mouth))
        mouth = 0.0f;

    const int expression = ConfigManager::GetIntVariable("avatarEmotion");
    glm::mat4 head = m_host.GetWorldMatrix();
    head[3] = glm::vec4(m_host.GetHeadPosition(), 1.0f);
    if (state == kNarrationPlaying && keyFrameCapture)
        head = m_host.GetFirstUserHeadTransform();

    if (m_host.HasUserAvatar(-1))
    {
        m_shouldDrawAvatarMesh = true;
        m_avatarMouthOpen = mouth;
        m_avatarHead = head;
        return;
    }
    m_host.DrawAvatarFace(colour, head, mouth, true, expression);
}

void DroneCamera::UpdateMirrorPicture(ImagePanel& mirror)
{
    Raster frame = m_host.GetLastCapturedRaster();
    if (!frame.Valid())
        return;
    if (frame.GetDataType() == Raster::R8)
        frame = Raster::Combine(frame, frame, frame);
    const Raster::DataType type = frame.GetDataType();
    const glm::ivec3 size = frame.GetSize();
    GLint maxSize = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxSize);
    if ((type != Raster::RGB8 && type != Raster::RGBA8) || !frame.Valid() || size.x <= 0 || size.y <= 0 ||
        size.z != 1 || size.x > maxSize || size.y > maxSize)
        return;

    if (m_fbo->GetID() == FBO::kNoFramebuffer)
        m_fbo->Init(size.x, size.y, false, true, false, true);
    else
        m_fbo->Resize(size.x, size.y);
    const std::shared_ptr<TQ::Texture>& texture = m_fbo->GetTexture();
    if (!texture)
        return;

    const bool alpha = type == Raster::RGBA8;
    const std::vector<uint8_t> bytes = PackedRows(frame);
    GLint savedAlignment = 4;
    glGetIntegerv(GL_UNPACK_ALIGNMENT, &savedAlignment);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glBindTexture(GL_TEXTURE_2D, texture->GetName());
    glTexImage2D(GL_TEXTURE_2D, 0, alpha ? GL_SRGB8_ALPHA8 : GL_SRGB8, size.x, size.y, 0, alpha ? GL_RGBA : GL_RGB,
                 GL_UNSIGNED_BYTE, bytes.data());
    glBindTexture(GL_TEXTURE_2D, 0);
    glPixelStorei(GL_UNPACK_ALIGNMENT, savedAlignment);
    texture->SetSize(uint32_t(size.x), uint32_t(size.y));

    mirror.SetTexture(texture, glm::vec2(float(size.x), float(size.y)));
    const float scale = ConfigManager::GetFloatVariable("mirrorSize");
    mirror.SetScale(std::isfinite(scale) ? scale : 1.0f);
}
