#include "toolchain/RadialMenuTexts.h"

#include <array>
#include <string_view>

namespace
{
// Indexed by direction.
constexpr std::array<std::string_view, 9> kSuffixes = {
    "_up", "_down", "_left", "_right", "_upLeft", "_upRight", "_downLeft", "_downRight", "_center",
};
} // namespace

int ParseRadialDirectionSuffix(const std::string& suffix)
{
    for (size_t direction = 0; direction < kSuffixes.size(); ++direction)
        if (suffix == kSuffixes[direction])
            return int(direction);
    return RadialDirection::kNone;
}
