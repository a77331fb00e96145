#pragma once

#include <glm/vec2.hpp>

#include <cstdint>
#include <vector>

// The one mesh every view is drawn with: a grid of columns x rows vertices that carry
// only their grid coordinates, 0 to 1 across and up; the panel shader bends and sizes
// it. Vertices in row order; two triangles per cell.
struct PanelGrid
{
    // Grids finer than this are no longer a screen but a mistake.
    static constexpr int kMaxSide = 1024;

    std::vector<glm::vec2> vertices;
    std::vector<uint32_t> indices;

    // Empty for fewer than 2 or more than kMaxSide columns or rows.
    static PanelGrid Make(int columns, int rows);
};
