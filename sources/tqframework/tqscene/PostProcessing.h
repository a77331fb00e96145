#pragma once

#include <glm/vec2.hpp>

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

class FBO;
class QuadProxy;

namespace TQ
{
class Shader;
}

// The chain of screen-space filters drawn over a copy of the rendered image, each a
// fragment program over a full-screen quad. The one filter is FXAA.
class PostProcessing
{
public:
    enum Kind : int32_t
    {
        Fxaa = 1,
    };

    PostProcessing();
    ~PostProcessing();

    PostProcessing(const PostProcessing&) = delete;
    PostProcessing& operator=(const PostProcessing&) = delete;

    // Builds the FXAA program and the full-screen quad.
    void InitFxaa();
    // The FXAA filter follows the "FXAA" setting.
    void SyncSettings();
    bool IsAnyFilterEnabled() const;
    bool IsEnabled(int32_t kind) { return m_enabled[kind]; }
    void SetEnabled(int32_t kind, bool enabled) { m_enabled[kind] = enabled; }
    void SetScreenSize(const glm::vec2& size) { m_screenSize = size; }
    // Draws the enabled filters over the image on texture unit 0.
    void Draw();

    // One eye's pass over the bound framebuffer: when a filter is on, copies the
    // read framebuffer's colour into copy (resized to the window) and draws the
    // filters from it back into the framebuffer that was bound. Returns whether
    // anything was done; with every filter off nothing is copied.
    bool Run(FBO& copy, const glm::ivec2& windowSize);

private:
    struct Filter
    {
        TQ::Shader* program = nullptr;
        int32_t kind = 0;
    };

    std::vector<Filter> m_filters;
    mutable std::unordered_map<int32_t, bool> m_enabled;
    std::unique_ptr<QuadProxy> m_quad;
    glm::vec2 m_screenSize{0.0f};
};
