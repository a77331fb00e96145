#pragma once

#include <cstddef>
#include <string>

class GeometryRenderer;

// The text form in which users share the geometry their tools draw: groups of
// vertex records, each group closed by its kind tag and a colon, for instance
// "1.000,2.000,3.000,0.010,255,0,0,255;p:" for one red point. Tags: "l" glowing
// line strip, "p" glowing points, "c" glowing cylinders, "s" shaded spheres.
namespace UserGeometryText
{
// A peer's text longer than this is not read: the shared state carries no more.
constexpr size_t kMaxTextLength = 8388608;
// At most this many vertices of one peer's text are added per frame; the rest of
// the text is dropped.
constexpr size_t kMaxVerticesPerText = 16384;

// Appends one record per pending vertex of the renderer (those after its committed
// ones).
void AppendPendingVertices(const GeometryRenderer& renderer, std::string& text);

// Adds the vertices of one user's text to the renderer and commits each group as
// its tag says. A malformed record ends its group (logged once per group); the
// vertices read before it are committed. A group with an unknown tag adds nothing.
// Returns the number of vertices added.
size_t Parse(const std::string& text, GeometryRenderer& renderer);
} // namespace UserGeometryText
