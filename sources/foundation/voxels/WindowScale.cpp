#include "foundation/voxels/WindowScale.h"

#include <cmath>

float WindowScale(int value, int fullScale)
{
    const float x = static_cast<float>(value) / static_cast<float>(fullScale);
    float t = static_cast<float>(static_cast<double>(x) * 0.9816843611112658);
    t = static_cast<float>(static_cast<double>(t) + 0.01831563888873418);
    return static_cast<float>(std::log(static_cast<double>(t)));
}
