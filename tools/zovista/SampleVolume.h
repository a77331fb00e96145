#pragma once

#include <glm/vec3.hpp>

#include <cstdint>
#include <string>

// A deterministic test volume: 16-bit smooth blobs with noise, written as one
// multi-page TIFF (one page per z-slice). The same size and seed always give the
// same file. False, with the reason in error, when the file cannot be written.
bool WriteSampleVolume(const std::string& path, glm::ivec3 size, uint32_t seed, std::string& error);
