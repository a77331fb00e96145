#pragma once

#include <cstdint>
#include <string>

// One tag of the project's meshes, shared by the store's registry and the meshes
// that carry it. The mesh review keeps its grade in state (0: not yet reviewed) and
// adds the time spent on the tag to the review seconds.
struct MeshTagRecord
{
    std::string name;
    int32_t state = 0;
    float reviewSeconds = 0.0f;
};
