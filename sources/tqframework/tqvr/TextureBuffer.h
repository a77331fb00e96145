#pragma once

#include "platform/ovr/OvrRuntime.h"

#include <glm/vec2.hpp>

#include <memory>
#include <vector>

namespace TQ::VR
{
// One eye's render target on the Oculus runtime: the runtime's texture swap chain,
// with a framebuffer and a depth texture of our own for each of its images. When the
// swap chain cannot be made the buffer stays empty and draws nothing.
class TextureBuffer
{
public:
    // Longest swap chain accepted from the runtime.
    static constexpr int kMaxImages = 16;

    TextureBuffer(std::shared_ptr<Ovr::Runtime> runtime, Ovr::Session session, glm::ivec2 size);
    ~TextureBuffer();
    TextureBuffer(const TextureBuffer&) = delete;
    TextureBuffer& operator=(const TextureBuffer&) = delete;

    bool IsEmpty() const { return m_framebuffers.empty(); }
    glm::ivec2 GetSize() const { return m_size; }
    Ovr::SwapChain GetSwapChain() const { return m_swapChain; }
    // Binds the current image's framebuffer, sets the viewport and clears colour and
    // depth; false (nothing bound) when the runtime names no image of ours.
    bool SetAndClearRenderSurface();
    uint32_t GetDepthTexture() const;
    void Commit();

private:
    // The current image's index; -1 (logged once) when the runtime names none of ours.
    int CurrentIndex() const;

    std::shared_ptr<Ovr::Runtime> m_runtime;
    Ovr::Session m_session = nullptr;
    Ovr::SwapChain m_swapChain = nullptr;
    std::vector<uint32_t> m_framebuffers;
    std::vector<uint32_t> m_depthTextures;
    glm::ivec2 m_size{0};
    mutable bool m_reportedBadIndex = false;
};
} // namespace TQ::VR
