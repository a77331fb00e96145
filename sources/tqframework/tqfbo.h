#pragma once

#include "tqframework/Texture.h"

#include <cstdint>
#include <glm/vec2.hpp>

// An off-screen render target: a framebuffer with a colour texture and an optional
// depth (or depth-and-stencil) texture, plain or multisampled. Everything runs on
// the thread that owns the GL context.
class FBO
{
public:
    static constexpr uint32_t kNoFramebuffer = 0xFFFFFFFFu;
    // Samples asked of a multisampled target; fewer when the driver offers fewer.
    static constexpr int kRequestedSamples = 16;

    FBO() = default;
    virtual ~FBO();

    FBO(const FBO&) = delete;
    FBO& operator=(const FBO&) = delete;

    // (Re)initialises a plain target; 0 on success, -1 when the framebuffer is not complete.
    int Init(int width, int height, bool depth, bool linear, bool RGBA, bool sRGB);
    // The same as a multisampled target.
    int InitMultisample(int width, int height, bool depth, bool linear, bool RGBA, bool sRGB);
    // Re-initialise with the stored flags when the size changed, keeping the caller's
    // framebuffer binding and viewport.
    void Resize(int width, int height);
    void ResizeMultisample(int width, int height);
    // Builds the target anew (new framebuffer and textures) with the stored size and flags.
    void Recreate(bool multisample);

    void Bind();
    void BindRead();
    void BindDraw();
    void Unbind();
    void BindColorTexture(int unit);
    void SetColorTexture(const TQ::TexturePtr& texture);
    const TQ::TexturePtr& GetTexture() const { return m_colorTexture; }
    const TQ::TexturePtr& GetDepthTexture() const { return m_depthTexture; }
    glm::ivec2 GetSize() const { return {m_width, m_height}; }
    uint32_t GetID() const { return m_id; }
    // Samples of the multisampled form as last created (0 for a plain target).
    int GetSamples() const { return m_samples; }

    void SetSRGB(bool sRGB) { m_sRGB = sRGB; }
    void SetStencil(bool stencil) { m_stencil = stencil; }

    void Release();

protected:
    uint32_t m_id = kNoFramebuffer;
    TQ::TexturePtr m_colorTexture;
    TQ::TexturePtr m_depthTexture;
    int32_t m_width = 0;
    int32_t m_height = 0;
    bool m_depth = false;
    bool m_linear = false;
    bool m_RGBA = false;
    bool m_sRGB = false;
    bool m_stencil = false;

private:
    int FinishInit(uint32_t status, bool multisample);
    void ReleaseRenderbuffer();

    // Depth and stencil of a multisampled target that has no depth texture.
    uint32_t m_renderbuffer = 0;
    int m_samples = 0;
};

// A target with one single-channel 32-bit float colour texture and no depth.
class FloatFBO : public FBO
{
public:
    FloatFBO() = default;
    ~FloatFBO() override;

    // 0 on success, 1 when the framebuffer is not complete.
    int Init(int width, int height);
    void Resize(int width, int height);
    void BindTexture(int unit);
    uint32_t GetFloatTexture() const { return m_texture; }

private:
    void DeleteObjects();
    int Build(int width, int height);

    uint32_t m_texture = 0;
};

// The samples a multisampled target gets: those requested, or fewer when the driver
// offers fewer (a texture depth attachment counts when asked). Needs a current context.
int MultisampleCount(int requested, bool depthTexture);

// The name under which an incomplete framebuffer's status is logged.
const char* FramebufferStatusName(uint32_t status);
