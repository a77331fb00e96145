#pragma once

#include <cstdint>
#include <vector>

// The samples' range stretched over 0 to 65535 (the lowest sample becomes 0, the
// highest 65535, rounded to the nearest step). A constant image becomes 0; samples
// that are not numbers become 0.
std::vector<uint16_t> RescaledTo16Bit(const std::vector<float>& samples);
