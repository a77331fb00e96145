#include "menustates/transferfunction/HueColor.h"

#include <cmath>
#include <initializer_list>

glm::vec3 HueColor(float degrees)
{
    int sector = 0;
    for (float threshold : {60.0f, 120.0f, 180.0f, 240.0f, 300.0f})
        if (degrees > threshold)
            ++sector;
    const int primary = ((sector + 1) / 2) % 3;
    const int secondary = (primary + (sector % 2) + 1) % 3;
    glm::vec3 color(0.0f);
    color[primary] = 1.0f;
    color[secondary] = 1.0f - std::fabs(std::fmod(degrees / 60.0f, 2.0f) - 1.0f);
    return color;
}
