#include "SkyboxPictures.h"

#include <glm/common.hpp>
#include <glm/exponential.hpp>
#include <glm/geometric.hpp>
#include <glm/vec3.hpp>

#include <algorithm>
#include <cmath>

namespace
{
// The direction through the centre of pixel (x, y) of a cube-map face, with the
// texture coordinates of the usual cube-map convention (t grows downward).
glm::vec3 FaceDirection(int face, uint32_t x, uint32_t y, uint32_t size)
{
    const float s = 2.0f * (float(x) + 0.5f) / float(size) - 1.0f;
    const float t = 2.0f * (float(y) + 0.5f) / float(size) - 1.0f;
    switch (face)
    {
    case 0: return glm::normalize(glm::vec3(1.0f, -t, -s));
    case 1: return glm::normalize(glm::vec3(-1.0f, -t, s));
    case 2: return glm::normalize(glm::vec3(s, 1.0f, t));
    case 3: return glm::normalize(glm::vec3(s, -1.0f, -t));
    case 4: return glm::normalize(glm::vec3(s, -t, 1.0f));
    default: return glm::normalize(glm::vec3(-s, -t, -1.0f));
    }
}

uint32_t Hash(int x, int y, int z, uint32_t seed)
{
    uint32_t h = seed ^ 0x9E3779B9u;
    for (const int v : {x, y, z})
    {
        h ^= uint32_t(v) + 0x7F4A7C15u + (h << 6) + (h >> 2);
        h *= 0x85EBCA6Bu;
        h ^= h >> 13;
    }
    return h;
}

float Unit(uint32_t h)
{
    return float(h & 0xFFFFFFu) / float(0x1000000);
}

// Smooth value noise in 0..1.
float ValueNoise(const glm::vec3& p, uint32_t seed)
{
    const glm::vec3 cell = glm::floor(p);
    const glm::vec3 f = p - cell;
    const glm::vec3 w = f * f * (3.0f - 2.0f * f);
    const int cx = int(cell.x), cy = int(cell.y), cz = int(cell.z);
    float corners[8];
    for (int i = 0; i < 8; ++i)
        corners[i] = Unit(Hash(cx + (i & 1), cy + ((i >> 1) & 1), cz + ((i >> 2) & 1), seed));
    const float x00 = glm::mix(corners[0], corners[1], w.x), x10 = glm::mix(corners[2], corners[3], w.x);
    const float x01 = glm::mix(corners[4], corners[5], w.x), x11 = glm::mix(corners[6], corners[7], w.x);
    return glm::mix(glm::mix(x00, x10, w.y), glm::mix(x01, x11, w.y), w.z);
}

float Fractal(const glm::vec3& p, uint32_t seed)
{
    float sum = 0.0f, amplitude = 0.5f, frequency = 1.0f;
    for (int octave = 0; octave < 5; ++octave)
    {
        sum += amplitude * ValueNoise(p * frequency, seed + uint32_t(octave));
        amplitude *= 0.5f;
        frequency *= 2.0f;
    }
    return sum / 0.97f;
}

// Stars: at most one per cell of a grid over the directions, each a small soft point.
float Stars(const glm::vec3& d)
{
    constexpr float kCells = 48.0f;
    const glm::vec3 p = d * kCells;
    const glm::vec3 cell = glm::floor(p);
    float light = 0.0f;
    for (int dz = -1; dz <= 1; ++dz)
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx)
            {
                const int x = int(cell.x) + dx, y = int(cell.y) + dy, z = int(cell.z) + dz;
                const uint32_t h = Hash(x, y, z, 17u);
                if (Unit(h) > 0.22f)
                    continue;
                const glm::vec3 star = glm::vec3(x, y, z) + glm::vec3(Unit(Hash(x, y, z, 3u)), Unit(Hash(x, y, z, 5u)),
                                                                      Unit(Hash(x, y, z, 7u)));
                const float distance = glm::length(p - star);
                const float brightness = 0.35f + 0.65f * Unit(Hash(x, y, z, 11u));
                light += brightness * std::exp(-distance * distance * 60.0f);
            }
    return light;
}

glm::vec3 Nebula(const glm::vec3& d)
{
    const float cloud = Fractal(d * 2.5f + glm::vec3(3.1f, 1.7f, 0.4f), 101u);
    const float wisp = Fractal(d * 5.0f + glm::vec3(-2.3f, 0.9f, 4.2f), 202u);
    const float density = glm::smoothstep(0.45f, 0.85f, cloud);
    const glm::vec3 space(0.01f, 0.012f, 0.035f);
    const glm::vec3 violet(0.32f, 0.10f, 0.42f);
    const glm::vec3 teal(0.06f, 0.30f, 0.38f);
    glm::vec3 colour = space + density * glm::mix(violet, teal, wisp);
    colour += glm::vec3(0.9f, 0.9f, 1.0f) * std::min(Stars(d), 1.0f);
    return colour;
}

// A sky from the horizon up to the zenith, the ground below, and a sun with its glow.
struct Sky
{
    glm::vec3 zenith, horizon, ground, sun, glow;
    glm::vec3 sunDirection;
    float glowWidth;
    // How fast the horizon's colour gives way to the zenith's going up.
    float fade;
};

glm::vec3 DrawSky(const Sky& sky, const glm::vec3& d)
{
    glm::vec3 colour;
    if (d.z >= 0.0f)
        colour = glm::mix(sky.horizon, sky.zenith, std::pow(d.z, sky.fade));
    else
        colour = glm::mix(sky.horizon * 0.6f, sky.ground, std::min(1.0f, -d.z * 4.0f));
    const float towardsSun = std::max(0.0f, glm::dot(d, sky.sunDirection));
    colour += sky.glow * std::pow(towardsSun, sky.glowWidth);
    if (towardsSun > 0.9993f)
        colour = sky.sun;
    // Soft clouds over the upper half.
    if (d.z > 0.02f)
    {
        const float cloud = glm::smoothstep(0.55f, 0.8f, Fractal(d * 3.0f + glm::vec3(7.0f, 2.0f, 1.0f), 303u));
        colour = glm::mix(colour, glm::mix(sky.horizon, glm::vec3(1.0f), 0.6f), cloud * 0.5f * std::min(1.0f, d.z * 6.0f));
    }
    return colour;
}

glm::vec3 Sunny(const glm::vec3& d)
{
    const Sky sky{{0.16f, 0.38f, 0.78f},
                  {0.72f, 0.84f, 0.95f},
                  {0.30f, 0.34f, 0.26f},
                  {1.0f, 0.98f, 0.9f},
                  {0.45f, 0.40f, 0.30f},
                  glm::normalize(glm::vec3(0.4f, 0.6f, 0.7f)),
                  24.0f,
                  0.45f};
    return DrawSky(sky, d);
}

glm::vec3 Sunset(const glm::vec3& d)
{
    const Sky sky{{0.10f, 0.10f, 0.30f},
                  {0.98f, 0.52f, 0.24f},
                  {0.10f, 0.07f, 0.10f},
                  {1.0f, 0.85f, 0.55f},
                  {0.80f, 0.35f, 0.12f},
                  glm::normalize(glm::vec3(0.0f, 1.0f, 0.06f)),
                  8.0f,
                  0.8f};
    return DrawSky(sky, d);
}

uint8_t ToByte(float value)
{
    return uint8_t(std::lround(std::clamp(value, 0.0f, 1.0f) * 255.0f));
}
} // namespace

namespace SkyboxPictures
{
std::vector<RgbaImage> DrawCubeMap(int number, uint32_t size)
{
    std::vector<RgbaImage> faces(6);
    for (int face = 0; face < 6; ++face)
    {
        RgbaImage& image = faces[size_t(face)];
        image.width = image.height = size;
        image.pixels.resize(size_t(size) * size * 4);
        for (uint32_t y = 0; y < size; ++y)
            for (uint32_t x = 0; x < size; ++x)
            {
                const glm::vec3 d = FaceDirection(face, x, y, size);
                const glm::vec3 colour = number == 0 ? Nebula(d) : number == 1 ? Sunny(d) : Sunset(d);
                uint8_t* pixel = &image.pixels[(size_t(y) * size + x) * 4];
                pixel[0] = ToByte(colour.r);
                pixel[1] = ToByte(colour.g);
                pixel[2] = ToByte(colour.b);
                pixel[3] = 255;
            }
    }
    return faces;
}
} // namespace SkyboxPictures
