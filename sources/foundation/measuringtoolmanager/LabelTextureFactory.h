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

// Renders a text once into a texture for labels in the room.
class LabelTextureFactory
{
public:
    virtual ~LabelTextureFactory() = default;
    // The texture of the text (colours 0..255); size holds the text's pixel size on
    // the way in and the texture's on the way out when a new one is made.
    virtual std::shared_ptr<TQ::Texture> GetLabelTexture(const std::string& text, const glm::vec4& textColour,
                                                         const glm::vec4& background, int32_t fontStyle,
                                                         glm::ivec2& size, bool flag) = 0;
};
