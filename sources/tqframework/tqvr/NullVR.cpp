#include "tqframework/tqvr/NullVR.h"

#include "configsettings/ConfigManager.h"
#include "tqframework/logging/Logging.h"
#include "tqframework/tqfbo.h"

#include <epoxy/gl.h>

namespace TQ::VR
{
NullVR::NullVR() : m_fbo(std::make_unique<FBO>())
{
    LogMessage(0, "Creating NullVR");
}

NullVR::~NullVR()
{
    LogMessage(0, "Exiting NullVR");
    m_devices.clear();
    m_fbo.reset();
}

bool NullVR::Init(int width, int height)
{
    m_sizes = {width, height, width, height};
    m_controllersCreated = 0;
    m_multisampled = ConfigManager::GetBoolVariable("MSAA") ? 1 : 0;
    return true;
}

void NullVR::CreateRenderTargets()
{
    const int width = std::max(1, m_sizes.framebufferWidth);
    const int height = std::max(1, m_sizes.framebufferHeight);
    if (m_multisampled)
        m_fbo->InitMultisample(width, height, true, true, true, true);
    else
        m_fbo->Init(width, height, true, true, true, true);
    m_targetsCreated = true;
}

void NullVR::BeginEye(int /*eye*/, EyeView& out)
{
    out.width = m_sizes.framebufferWidth;
    out.height = m_sizes.framebufferHeight;
    out.orientation = glm::mat4(1.0f);
    out.position = glm::vec3(0.0f);
    out.tanUp = kTanVertical;
    out.tanDown = kTanVertical;
    const float aspect = out.height != 0 ? float(out.width) / float(out.height) : 1.0f;
    out.tanLeft = kTanVertical * aspect;
    out.tanRight = kTanVertical * aspect;
}

void NullVR::Blit(int width, int height)
{
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    glBlitFramebuffer(0, 0, width, height, 0, 0, width, height, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
}

void NullVR::EndEye(int /*eye*/)
{
    Blit(m_sizes.framebufferWidth, m_sizes.framebufferHeight);
}

void NullVR::EndEyeScaled(int /*eye*/, int factor)
{
    Blit(m_sizes.framebufferWidth * factor, m_sizes.framebufferHeight * factor);
}

uint32_t NullVR::GetEyeDepthTexture(int /*eye*/)
{
    if (!m_targetsCreated)
        CreateRenderTargets();
    const auto& depth = m_fbo->GetDepthTexture();
    return depth ? depth->GetName() : 0;
}

void NullVR::SetWindowSize(const ScreenBufferSizes& sizes)
{
    m_sizes = sizes;
    if (!m_targetsCreated)
        return;
    if (m_multisampled)
        m_fbo->ResizeMultisample(std::max(1, sizes.framebufferWidth), std::max(1, sizes.framebufferHeight));
    else
        m_fbo->Resize(std::max(1, sizes.framebufferWidth), std::max(1, sizes.framebufferHeight));
}

void NullVR::RefreshSettings()
{
    const uint8_t msaa = ConfigManager::GetBoolVariable("MSAA") ? 1 : 0;
    if (msaa == m_multisampled)
        return;
    m_multisampled = msaa;
    // New textures: one texture name cannot change between plain and multisampled.
    if (m_targetsCreated)
        m_fbo->Recreate(m_multisampled != 0);
}

void NullVR::BeforeEyeDraw()
{
    if (!m_targetsCreated)
        CreateRenderTargets();
    m_fbo->Bind();
}

void NullVR::PollEvents(IVREventListener* listener)
{
    if (m_controllersCreated)
        return;
    m_controllersCreated = 1;
    auto right = std::make_shared<NullController>("right_controller", 1, true);
    auto left = std::make_shared<NullController>("left_controller", 0, true);
    if (listener)
        listener->ControllersChanged(m_devices, right, left);
}
} // namespace TQ::VR
