#pragma once

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include <string>

// The directions of a radial menu, passed as plain ints: 0 Up, 1 Down, 2 Left,
// 3 Right, 4 UpLeft, 5 UpRight, 6 DownLeft, 7 DownRight, 8 Center; 9 and every other
// number name no button.

// Where each section of a radial menu lies around its centre, in the menu's frame:
// up and down run along -z and +z, left and right along -x and +x; the diagonals
// keep the full z step and only 0.55 of the x step (they are not normalised). The
// centre (8) and any other number lie at the centre.
inline glm::vec3 RadialDirectionToVector(int direction)
{
    switch (direction)
    {
    case 0: return {0.0f, 0.0f, -1.0f};
    case 1: return {0.0f, 0.0f, 1.0f};
    case 2: return {-1.0f, 0.0f, 0.0f};
    case 3: return {1.0f, 0.0f, 0.0f};
    case 4: return {-0.55f, 0.0f, -1.0f};
    case 5: return {0.55f, 0.0f, -1.0f};
    case 6: return {-0.55f, 0.0f, 1.0f};
    case 7: return {0.55f, 0.0f, 1.0f};
    default: return {0.0f, 0.0f, 0.0f};
    }
}

// The same offsets in the plane of a menu whose second axis points up: up is +y.
inline glm::vec2 RadialDirectionToVector2(int direction)
{
    const glm::vec3 offset = RadialDirectionToVector(direction);
    return {offset.x, -offset.z};
}

// "Up", "Down", ..., "Center", and "None" for any other number; also the names of
// the menu documents' direction elements.
inline std::string RadialDirectionName(int direction)
{
    static const char* const kNames[] = {"Up",       "Down",     "Left",      "Right",  "UpLeft",
                                         "UpRight",  "DownLeft", "DownRight", "Center"};
    return direction >= 0 && direction < 9 ? kNames[direction] : "None";
}
