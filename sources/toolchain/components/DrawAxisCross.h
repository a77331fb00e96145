#pragma once

#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

class GeometryRenderer;
class ILineSharer;

// A small three-axis cross at a point of the room: the x, y and z segments, each
// centre -/+ halfLength along its axis, committed as glow lines. Each segment goes to
// the sharer (when given) before its commit, so the other users see it too. The
// renderer's lists are cleared every frame: draw the cross in every frame it shows.
void DrawAxisCross(GeometryRenderer& renderer, ILineSharer* sync, const glm::vec3& centre, float halfLength,
                   float vertexSize, const glm::ivec4& rgba);
