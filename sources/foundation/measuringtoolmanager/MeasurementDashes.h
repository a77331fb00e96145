#pragma once

#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

class GeometryRenderer;
class ILineSharer;

// The most dashes one line is drawn with; a longer line stops short of its end.
constexpr int kMaxMeasurementDashes = 10000;

// A line from a to b as touching dashes of the given length that alternate between
// the colour with every channel halved (the first dash, at a) and the full colour;
// the last dash is cut at b. Each dash is its own committed line, handed to the
// sharer (when given) first. A line of no length, a dash that is not positive, or
// a point that is not finite draws nothing.
void AddAlternatingDashes(GeometryRenderer& renderer, ILineSharer* sync, const glm::vec3& a, const glm::vec3& b,
                          float dash, float width, const glm::ivec4& rgba);
