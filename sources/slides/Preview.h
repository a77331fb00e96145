#pragma once

#include <glm/vec2.hpp>

#include <memory>
#include <vector>

class ISlidesHost;

namespace TQ
{
class Texture;
}

// A strip of thumbnail panels on the podium: one panel per narration item of the
// loaded presentation, or one per slide of the active supplemental folder. The
// panels are image panels of Core's image render; their grab boxes live in the
// object scene's group "Default". The application loads the current preview once a
// frame when it is shown and marked changed. Frame thread only: the uploads need the
// GL context.
class Preview
{
public:
    Preview() = default;
    // Frees the textures and sizes only: panels handed to the image render and the
    // object scene stay there.
    virtual ~Preview();
    Preview(const Preview&) = delete;
    Preview& operator=(const Preview&) = delete;

    // The application's side; without one every operation does nothing.
    void SetHost(ISlidesHost* host) { m_host = host; }
    ISlidesHost* GetHost() const { return m_host; }
    // Whether the podium shows the strip.
    void SetIsShown(bool shown) { m_isShown = shown; }
    bool GetIsShown() const { return m_isShown; }
    // Whether the panels must be rebuilt; Load clears it.
    void SetIsDirty(bool dirty) { m_isDirty = dirty; }
    bool GetIsDirty() const { return m_isDirty; }

    // The slide steps of a slide preview; a presentation preview ignores them.
    virtual void Next() = 0;
    virtual void Previous() = 0;
    // Rebuilds the panels.
    virtual void Load() = 0;
    // Load, when shown and dirty; the frame time is not used.
    virtual void LoadIfNeeded(float dt) = 0;
    // Builds the panels afresh.
    virtual void Refresh() = 0;
    // Asked by the image arc when it places the panels.
    virtual bool GetPlacementFlag() const = 0;

    // One texture and one width and height per panel, in panel order.
    const std::vector<std::shared_ptr<TQ::Texture>>& GetTextures() const { return m_textures; }
    const std::vector<glm::vec2>& GetSizes() const { return m_sizes; }

protected:
    ISlidesHost* m_host = nullptr;
    bool m_isShown = false;
    bool m_isDirty = false;
    std::vector<std::shared_ptr<TQ::Texture>> m_textures;
    std::vector<glm::vec2> m_sizes;
};
