#include "tqframework/tqfbo.h"

#include "tqframework/GLHelpers.h"
#include "tqframework/logging/Logging.h"

#include <epoxy/gl.h>

#include <algorithm>

namespace
{
struct ColorFormat
{
    GLint internalFormat;
    GLenum pixelFormat;
};

ColorFormat ChooseColorFormat(bool RGBA, bool sRGB)
{
    if (RGBA)
        return {sRGB ? GL_SRGB8_ALPHA8 : GL_RGBA8, GL_RGBA};
    return {sRGB ? GL_SRGB8 : GL_RGB8, GL_RGB};
}

struct DepthFormat
{
    GLint internalFormat;
    GLenum pixelFormat;
    GLenum type;
    GLenum attachment;
};

DepthFormat ChooseDepthFormat(bool stencil)
{
    if (stencil)
        return {GL_DEPTH24_STENCIL8, GL_DEPTH_STENCIL, GL_UNSIGNED_INT_24_8, GL_DEPTH_STENCIL_ATTACHMENT};
    return {GL_DEPTH_COMPONENT, GL_DEPTH_COMPONENT, GL_UNSIGNED_INT, GL_DEPTH_ATTACHMENT};
}

// Clears every depth and stencil attachment of the bound framebuffer, so a target
// re-initialised with other flags keeps nothing of its former attachments.
void DetachDepthAndStencil()
{
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, 0);
}

struct SavedTarget
{
    GLint drawFramebuffer = 0;
    GLint viewport[4] = {0, 0, 0, 0};
};

SavedTarget FlushAndSave()
{
    glFlush();
    glFinish();
    SavedTarget saved;
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &saved.drawFramebuffer);
    glGetIntegerv(GL_VIEWPORT, saved.viewport);
    return saved;
}

void Restore(const SavedTarget& saved)
{
    glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(saved.drawFramebuffer));
    glViewport(saved.viewport[0], saved.viewport[1], saved.viewport[2], saved.viewport[3]);
}

} // namespace

int MultisampleCount(int requested, bool depthTexture)
{
    GLint maxSamples = 0;
    GLint maxColor = 0;
    GLint maxDepth = 0;
    glGetIntegerv(GL_MAX_SAMPLES, &maxSamples);
    glGetIntegerv(GL_MAX_COLOR_TEXTURE_SAMPLES, &maxColor);
    glGetIntegerv(GL_MAX_DEPTH_TEXTURE_SAMPLES, &maxDepth);
    int offered = std::min(maxSamples, maxColor);
    if (depthTexture)
        offered = std::min(offered, static_cast<int>(maxDepth));
    offered = std::max(offered, 1);
    if (offered < requested)
    {
        // The target is made with what the driver has: smoother edges are lost, nothing else.
        LogMessage(LogInfo, "Multisampled target: %d samples requested, the driver offers %d", requested, offered);
        return offered;
    }
    return requested;
}

const char* FramebufferStatusName(uint32_t status)
{
    switch (status)
    {
    case GL_FRAMEBUFFER_INCOMPLETE_ATTACHMENT: return "INCOMPLETE_ATTACHMENT";
    case GL_FRAMEBUFFER_INCOMPLETE_MISSING_ATTACHMENT: return "MISSING_ATTACHMENT";
    case GL_FRAMEBUFFER_UNSUPPORTED: return "UNSUPPORTED";
    case GL_FRAMEBUFFER_INCOMPLETE_MULTISAMPLE: return "INCOMPLETE_MULTISAMPLE";
    default: return "UKNOWN";
    }
}

FBO::~FBO()
{
    Release();
}

int FBO::FinishInit(uint32_t status, bool multisample)
{
    if (status == GL_FRAMEBUFFER_COMPLETE)
    {
        if (multisample)
            m_colorTexture->UnbindMultisample();
        else
            m_colorTexture->Unbind();
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        return 0;
    }
    LogMessage(LogError, "%s", FramebufferStatusName(status));
    ZVLOG_LOCATION();
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    return -1;
}

int FBO::Init(int width, int height, bool depth, bool linear, bool RGBA, bool sRGB)
{
    m_width = width;
    m_height = height;
    m_depth = depth;
    m_linear = linear;
    m_RGBA = RGBA;
    m_sRGB = sRGB;
    m_samples = 0;

    if (m_id == kNoFramebuffer)
        glGenFramebuffers(1, &m_id);
    if (!m_colorTexture)
        m_colorTexture = TQ::Texture::Create();
    if (depth && !m_depthTexture)
        m_depthTexture = TQ::Texture::Create();

    const ColorFormat color = ChooseColorFormat(RGBA, sRGB);
    m_colorTexture->Bind(0);
    glTexImage2D(GL_TEXTURE_2D, 0, color.internalFormat, width, height, 0, color.pixelFormat, GL_UNSIGNED_BYTE, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    const GLint filter = linear ? GL_LINEAR : GL_NEAREST;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);

    const DepthFormat depthFormat = ChooseDepthFormat(m_stencil);
    if (depth)
    {
        m_depthTexture->Bind(0);
        glTexImage2D(GL_TEXTURE_2D, 0, depthFormat.internalFormat, width, height, 0, depthFormat.pixelFormat,
                     depthFormat.type, nullptr);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    }

    glBindFramebuffer(GL_FRAMEBUFFER, m_id);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, m_colorTexture->GetName(), 0);
    DetachDepthAndStencil();
    if (depth)
        glFramebufferTexture2D(GL_FRAMEBUFFER, depthFormat.attachment, GL_TEXTURE_2D, m_depthTexture->GetName(), 0);
    ReleaseRenderbuffer();

    return FinishInit(glCheckFramebufferStatus(GL_FRAMEBUFFER), false);
}

int FBO::InitMultisample(int width, int height, bool depth, bool linear, bool RGBA, bool sRGB)
{
    m_width = width;
    m_height = height;
    m_depth = depth;
    m_linear = linear;
    m_RGBA = RGBA;
    m_sRGB = sRGB;

    if (m_id == kNoFramebuffer)
        glGenFramebuffers(1, &m_id);
    if (!m_colorTexture)
        m_colorTexture = TQ::Texture::Create();
    if (depth && !m_depthTexture)
        m_depthTexture = TQ::Texture::Create();

    m_samples = MultisampleCount(kRequestedSamples, depth);
    const ColorFormat color = ChooseColorFormat(RGBA, sRGB);
    m_colorTexture->BindMultisample(0);
    glTexImage2DMultisample(GL_TEXTURE_2D_MULTISAMPLE, m_samples, static_cast<GLenum>(color.internalFormat), width,
                            height, GL_TRUE);

    const DepthFormat depthFormat = ChooseDepthFormat(m_stencil);
    if (depth)
    {
        m_depthTexture->BindMultisample(0);
        glTexImage2DMultisample(GL_TEXTURE_2D_MULTISAMPLE, m_samples, static_cast<GLenum>(depthFormat.internalFormat),
                                width, height, GL_TRUE);
    }

    glBindFramebuffer(GL_FRAMEBUFFER, m_id);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D_MULTISAMPLE, m_colorTexture->GetName(),
                           0);
    DetachDepthAndStencil();
    if (depth)
    {
        ReleaseRenderbuffer();
        glFramebufferTexture2D(GL_FRAMEBUFFER, depthFormat.attachment, GL_TEXTURE_2D_MULTISAMPLE,
                               m_depthTexture->GetName(), 0);
    }
    else
    {
        // Without a depth texture the scene drawn into this target still needs depth
        // and stencil: one renderbuffer, kept with the target.
        if (m_renderbuffer == 0)
            glGenRenderbuffers(1, &m_renderbuffer);
        glBindRenderbuffer(GL_RENDERBUFFER, m_renderbuffer);
        glRenderbufferStorageMultisample(GL_RENDERBUFFER, m_samples, GL_DEPTH24_STENCIL8, width, height);
        glBindRenderbuffer(GL_RENDERBUFFER, 0);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, m_renderbuffer);
    }

    return FinishInit(glCheckFramebufferStatus(GL_FRAMEBUFFER), true);
}

void FBO::Resize(int width, int height)
{
    if (width == m_width && height == m_height)
        return;
    const SavedTarget saved = FlushAndSave();
    Init(width, height, m_depth, m_linear, m_RGBA, m_sRGB);
    Restore(saved);
}

void FBO::ResizeMultisample(int width, int height)
{
    if (width == m_width && height == m_height)
        return;
    const SavedTarget saved = FlushAndSave();
    InitMultisample(width, height, m_depth, m_linear, m_RGBA, m_sRGB);
    Restore(saved);
}

void FBO::Recreate(bool multisample)
{
    const SavedTarget saved = FlushAndSave();
    if (m_id != kNoFramebuffer && m_id != 0)
        glDeleteFramebuffers(1, &m_id);
    glGenFramebuffers(1, &m_id);
    ReleaseRenderbuffer();
    m_colorTexture = TQ::Texture::Create();
    m_depthTexture = m_depth ? TQ::Texture::Create() : nullptr;
    if (multisample)
        InitMultisample(m_width, m_height, m_depth, m_linear, m_RGBA, m_sRGB);
    else
        Init(m_width, m_height, m_depth, m_linear, m_RGBA, m_sRGB);
    Restore(saved);
}

void FBO::Bind()
{
    glBindFramebuffer(GL_FRAMEBUFFER, m_id);
}

void FBO::BindRead()
{
    glBindFramebuffer(GL_READ_FRAMEBUFFER, m_id);
}

void FBO::BindDraw()
{
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, m_id);
}

void FBO::Unbind()
{
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

void FBO::BindColorTexture(int unit)
{
    if (m_colorTexture)
        m_colorTexture->Bind(unit);
}

void FBO::SetColorTexture(const TQ::TexturePtr& texture)
{
    m_colorTexture = texture;
    glBindFramebuffer(GL_FRAMEBUFFER, m_id);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture ? texture->GetName() : 0, 0);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

void FBO::ReleaseRenderbuffer()
{
    if (m_renderbuffer != 0 && TQ::GLEntryPointsLoaded())
        glDeleteRenderbuffers(1, &m_renderbuffer);
    m_renderbuffer = 0;
}

void FBO::Release()
{
    if (TQ::GLEntryPointsLoaded() && m_id != kNoFramebuffer && m_id != 0 && glIsFramebuffer(m_id))
        glDeleteFramebuffers(1, &m_id);
    // A released target starts again from a new framebuffer on its next Init.
    m_id = kNoFramebuffer;
    ReleaseRenderbuffer();
    m_depthTexture.reset();
    m_colorTexture.reset();
}

FloatFBO::~FloatFBO()
{
    DeleteObjects();
}

void FloatFBO::DeleteObjects()
{
    if (TQ::GLEntryPointsLoaded())
    {
        if (m_id != kNoFramebuffer && m_id != 0)
            glDeleteFramebuffers(1, &m_id);
        if (m_texture != 0 && m_texture != TQ::Texture::kNoName)
            glDeleteTextures(1, &m_texture);
    }
    m_id = kNoFramebuffer;
    m_texture = TQ::Texture::kNoName;
}

int FloatFBO::Build(int width, int height)
{
    DeleteObjects();
    m_width = width;
    m_height = height;
    glGenFramebuffers(1, &m_id);
    glGenTextures(1, &m_texture);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, m_texture);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_R32F, width, height, 0, GL_RED, GL_FLOAT, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);

    glBindFramebuffer(GL_FRAMEBUFFER, m_id);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, m_texture, 0);
    glBindTexture(GL_TEXTURE_2D, 0);

    const GLenum status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    if (status == GL_FRAMEBUFFER_COMPLETE)
        return 0;
    LogMessage(LogError, "FAILED to init float point buffer");
    ZVLOG_LOCATION();
    return 1;
}

int FloatFBO::Init(int width, int height)
{
    return Build(width, height);
}

void FloatFBO::Resize(int width, int height)
{
    if (width == m_width && height == m_height)
        return;
    const SavedTarget saved = FlushAndSave();
    Build(width, height);
    Restore(saved);
}

void FloatFBO::BindTexture(int unit)
{
    glActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(unit));
    glBindTexture(GL_TEXTURE_2D, m_texture);
}
