#pragma once

#include <glm/vec2.hpp>
#include <glm/vec4.hpp>

#include <memory>
#include <string>

namespace TQ
{
class Texture;
}

// Renders short texts into textures for billboards in the world.
class ILabelTextureFactory
{
public:
    virtual ~ILabelTextureFactory() = default;

    // The texture of the text on the background; textures are kept by text, so an
    // unchanged text is not rendered again. The text colour is 0 to 255 per channel,
    // the background 0 to 1. A newly rendered texture writes its pixel size into size.
    virtual std::shared_ptr<TQ::Texture> GetLabelTexture(const std::string& text, const glm::vec4& textColour,
                                                         const glm::vec4& backgroundColour, int fontStyle,
                                                         glm::ivec2& size, bool flag) = 0;
};
