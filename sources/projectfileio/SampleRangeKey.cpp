#include "projectfileio/SampleRangeKey.h"

#include "projectfileio/metadata/DBAccessor.h"

#include <cstdio>
#include <sstream>
#include <string>

namespace ProjectIO
{
const char kSampleRangesKey[] = "sampleRanges";

bool WriteSampleRanges(DBAccessor& database, const std::vector<glm::dvec2>& ranges)
{
    std::string text;
    for (const glm::dvec2& range : ranges)
    {
        char pair[64];
        // A channel without a finite sample keeps an empty range.
        const glm::dvec2 kept = range.x <= range.y ? range : glm::dvec2(0.0);
        std::snprintf(pair, sizeof(pair), "%s%.17g %.17g", text.empty() ? "" : " ", kept.x, kept.y);
        text += pair;
    }
    return database.WriteString(kSampleRangesKey, text);
}

std::vector<glm::dvec2> ReadSampleRanges(const DBAccessor& database)
{
    std::istringstream text(database.ReadString(kSampleRangesKey, ""));
    std::vector<double> numbers;
    double number = 0.0;
    while (text >> number)
        numbers.push_back(number);
    if (!text.eof() || numbers.size() % 2 != 0)
        return {};
    std::vector<glm::dvec2> ranges;
    for (size_t i = 0; i < numbers.size(); i += 2)
        ranges.emplace_back(numbers[i], numbers[i + 1]);
    return ranges;
}
} // namespace ProjectIO
