#pragma once

#include "tqframework/tqtextengine/GlyphRecord.h"

#include <glm/vec2.hpp>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// Placement of laid-out glyphs, free of GL so that it can be checked on its own.
namespace TextLayout
{
// Alignment flags of AddText, as the GUI documents name them.
enum Alignment : int32_t
{
    TOP = 1,
    BOTTOM = 2,
    VCENTER = 4,
    LEFT = 8,
    RIGHT = 16,
    HCENTER = 32,
};

// One glyph quad in pixels from the viewport's top-left corner (y down), with its
// atlas texture coordinates and colour.
struct PlacedQuad
{
    float left = 0.0f, top = 0.0f, right = 0.0f, bottom = 0.0f;
    float u0 = 0.0f, v0 = 0.0f, u1 = 0.0f, v1 = 0.0f;
    uint8_t color[4] = {0, 0, 0, 0};
};

struct PlacedText
{
    std::vector<PlacedQuad> quads;
    int32_t widest = 0;       // rightmost pen position of any line, pixels
    float blockHeight = 0.0f; // sum of the heights of the lines ended by a line feed
    float extent = 0.0f;      // largest ascender - descender
};

// Places the records with the first line's baseline at origin (pixels); text
// coordinates are the atlas position over the atlas size. Reuses out's storage.
void Place(const std::vector<GlyphRecord>& records, glm::vec2 origin, glm::vec2 textureScale, PlacedText& out);

// The offset in clip units that the alignment flags give every vertex of a text
// placed at origin, for a viewport of the given size.
glm::vec2 AlignmentOffset(const PlacedText& text, glm::vec2 origin, int32_t flags, glm::ivec2 viewport);

// Width (always odd, at least the widest line + 4) and height of the records; the
// largest ascender - descender goes to extent when asked for.
glm::ivec2 Measure(const std::vector<GlyphRecord>& records, float* extent = nullptr);

// The text with every markup tag ("<...>", also one cut short) removed.
std::string VisibleForm(const std::string& text);

// Wraps text to maxWidth by words, with measure giving the width of visible text;
// lines are joined by "<n>". A word wider than a line is split into pieces ending in
// "-", never inside a UTF-8 sequence. Empty (with an error in the log) when not even
// one character and "-" fit.
std::string WrapWords(const std::string& text, int32_t maxWidth, const std::function<int32_t(const std::string&)>& measure);
} // namespace TextLayout
