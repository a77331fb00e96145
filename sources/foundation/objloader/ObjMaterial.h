#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <string>

// One material of an MTL library. The initial values are the defaults that a
// library's statements override.
struct ObjMaterial
{
    std::string name;                                     // newmtl
    std::array<float, 3> ambient{0.0f, 0.0f, 0.0f};       // Ka, R G B
    std::array<float, 3> diffuse{0.0f, 0.0f, 0.0f};       // Kd
    std::array<float, 3> specular{0.0f, 0.0f, 0.0f};      // Ks
    std::array<float, 3> transmittance{0.0f, 0.0f, 0.0f}; // Kt
    std::array<float, 3> emission{0.0f, 0.0f, 0.0f};      // Ke
    float shininess = 1.0f;                               // Ns
    float ior = 1.0f;                                     // Ni
    float dissolve = 1.0f;                                // d, or 1 - Tr
    int32_t illum = 0;                                    // illum

    // Texture statements keep the whole rest of their line, options included.
    std::string ambient_map;            // map_Ka
    std::string diffuse_map;            // map_Kd
    std::string specular_map;           // map_Ks
    std::string specular_highlight_map; // map_Ns
    std::string bump_map;               // map_bump or bump
    std::string displacement_map;       // disp
    std::string alpha_map;              // map_d

    // Every other statement: keyword to the rest of its line; the first one stays.
    std::map<std::string, std::string> extra_parameters;

    // Back to the defaults above, with no parameters.
    void Reset();
};
