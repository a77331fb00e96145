#pragma once

#include <glm/vec2.hpp>
#include <glm/vec4.hpp>

#include <cstdint>
#include <memory>
#include <string>

namespace TQ
{
class Texture;
}

// Renders short texts into textures for labels and billboards in the world.
class ILabelTextureFactory
{
public:
    virtual ~ILabelTextureFactory() = default;

    // The texture of the text, centred on the background. Textures are kept by text
    // alone, so an unchanged text is not rendered again and a later request with other
    // colours or another size gets the first rendering. The text colour is 0 to 255
    // per channel, the background 0 to 1 (the clear colour). size is the texture's
    // pixel size on the way in and the returned texture's on the way out. flag goes
    // unchanged to the text engine's layout.
    virtual std::shared_ptr<TQ::Texture> GetLabelTexture(const std::string& text, const glm::vec4& textColour,
                                                         const glm::vec4& background, int32_t fontStyle,
                                                         glm::ivec2& size, bool flag) = 0;
};
