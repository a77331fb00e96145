#pragma once

#include <glm/vec3.hpp>

#include <string>

// The ten channel colours a voxel project tints its channels with; the id is the index.
namespace ChannelColors
{
enum Colors : int
{
    Red = 0,
    Orange = 1,
    Yellow = 2,
    Green = 3,
    LightBlue = 4,
    Blue = 5,
    Violet = 6,
    White = 7,
    Grey = 8,
    Black = 9,
};

constexpr int kCount = 10;

bool IsValid(int id);
// (r, g, b) of a valid id.
glm::vec3 GetRGB(int id);
// The empty string for any other value.
std::string GetColorNameStr(int id);
// Exact match; 9 ("black") when nothing matches.
Colors GetColorTypeFromStr(const std::string& name);
} // namespace ChannelColors
