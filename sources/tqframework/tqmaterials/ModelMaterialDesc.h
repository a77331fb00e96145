#pragma once

#include <cstdint>
#include <glm/vec4.hpp>
#include <string>

// One parameter of a model's material description.
struct ModelMaterialParam
{
    enum Kind : int32_t
    {
        ColorOrValue = 1,
        Texture = 2,
    };

    int32_t kind = 0;
    glm::vec4 color{0.0f};
    float value = 0.0f;
    std::string texture;
};

// A model's material: the common-profile parameters by slot (0 emission, 1 ambient,
// 2 diffuse, 3 specular, 4 shininess, 5 reflective, 6 reflectivity, 7 transparent,
// 8 transparency, 9 index of refraction).
struct ModelMaterialDesc
{
    static constexpr int kSlotCount = 10;
    enum Slot
    {
        Emission = 0,
        Ambient = 1,
        Diffuse = 2,
        Transparency = 8,
    };

    int32_t tag = 0;
    ModelMaterialParam params[kSlotCount];
    bool releaseCpuData = false;
};
