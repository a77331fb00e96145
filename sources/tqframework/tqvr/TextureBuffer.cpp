#include "tqframework/tqvr/TextureBuffer.h"

#include "tqframework/logging/Logging.h"
#include "tqframework/tqassert.h"

#include <epoxy/gl.h>

namespace TQ::VR
{
TextureBuffer::TextureBuffer(std::shared_ptr<Ovr::Runtime> runtime, Ovr::Session session, glm::ivec2 size)
    : m_runtime(std::move(runtime)), m_session(session), m_size(size)
{
    ZVASSERT(m_session != nullptr, "A texture buffer needs a session");
    if (!m_runtime || m_session == nullptr)
        return;
    Ovr::TextureSwapChainDesc desc{};
    desc.type = Ovr::Texture2D;
    desc.format = Ovr::FormatR8G8B8A8Srgb;
    desc.arraySize = 1;
    desc.width = size.x;
    desc.height = size.y;
    desc.mipLevels = 1;
    desc.sampleCount = 1;
    desc.staticImage = 0;
    if (!Ovr::Succeeded(m_runtime->CreateTextureSwapChainGL(m_session, &desc, &m_swapChain)) ||
        m_swapChain == nullptr)
    {
        m_swapChain = nullptr;
        return;
    }
    int length = 0;
    m_runtime->GetTextureSwapChainLength(m_session, m_swapChain, &length);
    if (length <= 0 || length > kMaxImages)
    {
        LogMessage(LogError, "The runtime's swap chain has %d images; 1 to %d are usable", length, kMaxImages);
        return;
    }
    m_framebuffers.assign(size_t(length), 0);
    m_depthTextures.assign(size_t(length), 0);
    glGenFramebuffers(length, m_framebuffers.data());
    glGenTextures(length, m_depthTextures.data());
    for (int i = 0; i < length; ++i)
    {
        uint32_t texture = 0;
        m_runtime->GetTextureSwapChainBufferGL(m_session, m_swapChain, i, &texture);
        glBindTexture(GL_TEXTURE_2D, texture);
        if (const GLenum error = glGetError(); error != GL_NO_ERROR)
            LogRaw("GL Error: %d\n", int(error));
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);

        glBindTexture(GL_TEXTURE_2D, m_depthTextures[size_t(i)]);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH24_STENCIL8, size.x, size.y, 0, GL_DEPTH_STENCIL,
                     GL_UNSIGNED_INT_24_8, nullptr);

        glBindFramebuffer(GL_FRAMEBUFFER, m_framebuffers[size_t(i)]);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture, 0);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_TEXTURE_2D,
                               m_depthTextures[size_t(i)], 0);
    }
    glBindTexture(GL_TEXTURE_2D, 0);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

TextureBuffer::~TextureBuffer()
{
    if (m_swapChain != nullptr)
        m_runtime->DestroyTextureSwapChain(m_session, m_swapChain);
    if (!m_framebuffers.empty())
    {
        glDeleteFramebuffers(GLsizei(m_framebuffers.size()), m_framebuffers.data());
        glDeleteTextures(GLsizei(m_depthTextures.size()), m_depthTextures.data());
    }
}

int TextureBuffer::CurrentIndex() const
{
    if (m_framebuffers.empty())
        return -1;
    int index = -1;
    m_runtime->GetTextureSwapChainCurrentIndex(m_session, m_swapChain, &index);
    if (index >= 0 && index < int(m_framebuffers.size()))
        return index;
    if (!m_reportedBadIndex)
        LogMessage(LogError, "The runtime's current swap-chain image %d is not one of its %d", index,
                   int(m_framebuffers.size()));
    m_reportedBadIndex = true;
    return -1;
}

bool TextureBuffer::SetAndClearRenderSurface()
{
    const int index = CurrentIndex();
    if (index < 0)
        return false;
    glBindFramebuffer(GL_FRAMEBUFFER, m_framebuffers[size_t(index)]);
    glViewport(0, 0, m_size.x, m_size.y);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    return true;
}

uint32_t TextureBuffer::GetDepthTexture() const
{
    const int index = CurrentIndex();
    return index < 0 ? 0 : m_depthTextures[size_t(index)];
}

void TextureBuffer::Commit()
{
    if (!m_framebuffers.empty())
        m_runtime->CommitTextureSwapChain(m_session, m_swapChain);
}
} // namespace TQ::VR
