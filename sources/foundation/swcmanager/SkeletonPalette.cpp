#include "foundation/swcmanager/SkeletonPalette.h"

#include <array>

namespace
{
constexpr std::array<glm::ivec3, 24> kPalette{{
    {255, 0, 0},     {127, 255, 0},   {0, 255, 255},   {127, 0, 255},   {255, 111, 63},  {111, 255, 63},
    {63, 207, 255},  {207, 63, 255},  {255, 191, 127}, {127, 255, 127}, {127, 191, 255}, {255, 127, 255},
    {255, 191, 0},   {0, 255, 63},    {0, 63, 255},    {255, 0, 191},   {255, 255, 63},  {63, 255, 159},
    {63, 63, 255},   {255, 63, 159},  {223, 255, 127}, {127, 255, 223}, {159, 127, 255}, {255, 127, 159},
}};
} // namespace

namespace SkeletonPalette
{
glm::ivec3 GetColor(uint64_t index)
{
    return kPalette[index % kPalette.size()];
}

glm::vec3 GetColorF(uint64_t index)
{
    return glm::vec3(GetColor(index));
}
} // namespace SkeletonPalette
