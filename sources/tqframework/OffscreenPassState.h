#pragma once

// The state of the context that a pass drawing text or panels into a target of its
// own finds and gives back. Such a pass may run in the middle of a frame, after
// surfaces (culling on), the volume (scissor on) or the scene's stencil: on
// construction the caller's target, viewport, clear colour, blending, depth test,
// culling, scissor and stencil tests and colour mask are read, and culling, the
// scissor and stencil tests are switched off and every colour channel written,
// since a panel's quads face either way and cover the whole target. The pass sets
// its own target, viewport, blending and depth test. Everything read is put back
// on destruction. Runs on the thread that owns the context.
namespace TQ
{
class OffscreenPassState
{
public:
    OffscreenPassState();
    ~OffscreenPassState();
    OffscreenPassState(const OffscreenPassState&) = delete;
    OffscreenPassState& operator=(const OffscreenPassState&) = delete;

private:
    int m_drawFramebuffer = 0;
    int m_readFramebuffer = 0;
    int m_viewport[4] = {0, 0, 0, 0};
    float m_clearColour[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    unsigned char m_colourMask[4] = {1, 1, 1, 1};
    bool m_blend = false;
    bool m_depthTest = false;
    bool m_cullFace = false;
    bool m_scissorTest = false;
    bool m_stencilTest = false;
};
} // namespace TQ
