#pragma once

#include <glm/vec3.hpp>

#include <cstdint>
#include <vector>

// The triangles of a side x side grid of points stored row by row: every quad
// of rows 0 to side - 2 split into (p, p + 1, p + side) and (p + 1, p + side +
// 1, p + side).
std::vector<uint32_t> GridTriangles(int side);

// The closed sheet over front points 0..R-1 followed by back points R..2R-1:
// both grids and the four walls between their borders.
std::vector<uint32_t> SheetTriangles(int side, const std::vector<uint32_t>& gridTriangles);

// The 12 triangles of a box whose eight corners run x fastest, then z, then y
// (the two threshold faces first).
std::vector<uint32_t> BoxTriangles();

// The mean of the triangles' unit normals, normalised; zero when no triangle
// has an area.
glm::vec3 MeanUnitNormal(const std::vector<glm::vec3>& points, const std::vector<uint32_t>& triangles);

std::vector<float> FlattenPoints(const std::vector<glm::vec3>& points);
