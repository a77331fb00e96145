#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct RegistrationGeometry;

// Writes a 16-bit unsigned image to the target path in the format its name asks
// for. The file is made in a private folder beside the target and only then moved
// to its name, so a failed write leaves nothing under it. False with why in `error`.
bool WriteRegisteredFile(const std::string& target, const RegistrationGeometry& geometry,
                         const std::vector<uint16_t>& samples, std::string& error);
