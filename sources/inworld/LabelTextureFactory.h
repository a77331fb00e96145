#pragma once

#include "tqframework/tqtextengine/ILabelTextureFactory.h"

#include <cstddef>
#include <deque>
#include <map>
#include <memory>
#include <string>

class FBO;

// Turns short texts into textures, rendered once and kept by their text for the
// labels that are drawn every frame. The cache keeps the 100 newest texts in order of
// creation; a lookup does not make an entry younger. A caller may keep a texture
// after the cache has let go of it. Frame thread only: rendering changes the bound
// framebuffer, the blending and the depth test without restoring them.
class LabelTextureFactory : public ILabelTextureFactory
{
public:
    static constexpr size_t kCapacity = 100;

    LabelTextureFactory();
    ~LabelTextureFactory() override;
    LabelTextureFactory(const LabelTextureFactory&) = delete;
    LabelTextureFactory& operator=(const LabelTextureFactory&) = delete;

    // (Re)creates the render target; the cache stays as it is.
    void Init();

    std::shared_ptr<TQ::Texture> GetLabelTexture(const std::string& text, const glm::vec4& textColour,
                                                 const glm::vec4& background, int32_t fontStyle, glm::ivec2& size,
                                                 bool flag) override;

    size_t GetCachedCount() const { return m_cache.size(); }
    bool IsCached(const std::string& text) const { return m_cache.count(text) != 0; }

private:
    using Cache = std::map<std::string, std::shared_ptr<TQ::Texture>>;

    std::shared_ptr<TQ::Texture> RenderLabel(const std::string& text, const glm::vec4& textColour,
                                             const glm::vec4& background, int32_t fontStyle, const glm::ivec2& size,
                                             bool flag);

    Cache m_cache;
    std::deque<Cache::iterator> m_created;
    std::unique_ptr<FBO> m_target;
};
