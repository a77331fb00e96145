#pragma once

#include <cstdint>

// One glyph as the atlas rendered it and as the markup pipeline placed it in a text.
// Metrics are in pixels at the DPI the glyph was rendered for.
struct GlyphRecord
{
    int32_t codePoint = 0; // 10 marks a line break
    float advance = 0.0f;
    float verticalAdvance = 0.0f; // kept, not used for placement
    float lineHeight = 0.0f;
    float ascender = 0.0f;
    float descender = 0.0f; // negative below the baseline
    uint16_t atlasX = 0;    // top-left texel of the box in the atlas
    uint16_t atlasY = 0;
    int8_t bearingX = 0; // bitmap offsets from the pen; y counts upwards
    int8_t bearingY = 0;
    uint8_t boxWidth = 0; // size of the box stored in the atlas
    uint8_t boxHeight = 0;
    uint8_t outlineWidth = 0; // outline bitmap size, stroked styles only
    uint8_t outlineHeight = 0;
    uint8_t color[4] = {0, 0, 0, 0}; // set by the pipeline
};
