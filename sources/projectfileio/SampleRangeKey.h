#pragma once

#include <glm/vec2.hpp>

#include <vector>

namespace ProjectIO
{
class DBAccessor;

// The metadata key under which a project of 32-bit samples keeps each channel's
// smallest and largest sample, as its conversion saw them in its bricks: "low high"
// per channel, separated by spaces.
extern const char kSampleRangesKey[];

bool WriteSampleRanges(DBAccessor& database, const std::vector<glm::dvec2>& ranges);
// The recorded ranges; empty when the project records none or the record does not
// read as pairs of numbers.
std::vector<glm::dvec2> ReadSampleRanges(const DBAccessor& database);
} // namespace ProjectIO
