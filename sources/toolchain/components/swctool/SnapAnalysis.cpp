#include "toolchain/components/swctool/SnapAnalysis.h"

#include <array>
#include <cmath>
#include <vector>

namespace SnapAnalysis
{
namespace
{
constexpr float kBlackRadius = 5.0f;

// The values of each ring of whole-pixel radius round the centre; reused from frame
// to frame.
std::vector<std::vector<uint8_t>>& Rings()
{
    static std::vector<std::vector<uint8_t>> s_rings(kPatchSize);
    return s_rings;
}

// The first i of 2..254 at which the count of the values 1..i exceeds half the
// ring; 0 when none does.
int RingMedian(const std::vector<uint8_t>& ring)
{
    std::array<uint32_t, 256> histogram{};
    for (const uint8_t value : ring)
        ++histogram[value];
    const size_t half = ring.size() / 2;
    size_t sum = histogram[1];
    for (int i = 2; i <= 254; ++i)
    {
        sum += histogram[size_t(i)];
        if (sum > half)
            return i;
    }
    return 0;
}
} // namespace

std::optional<Result> Analyse(const uint8_t* image, size_t size)
{
    if (!image || size != size_t(kPatchSize) * size_t(kPatchSize))
        return std::nullopt;
    double weights = 0.0;
    double columns = 0.0;
    double rows = 0.0;
    for (int row = 0; row < kPatchSize; ++row)
        for (int column = 0; column < kPatchSize; ++column)
        {
            const double v = image[size_t(row) * kPatchSize + size_t(column)];
            const double w = (v * v) * (v * v);
            weights += w;
            columns += w * column;
            rows += w * row;
        }
    Result result;
    if (weights == 0.0)
    {
        result.radius = kBlackRadius;
        return result;
    }
    result.cx = int(columns / weights);
    result.cy = int(rows / weights);

    std::vector<std::vector<uint8_t>>& rings = Rings();
    for (std::vector<uint8_t>& ring : rings)
        ring.clear();
    for (int row = 0; row < kPatchSize; ++row)
        for (int column = 0; column < kPatchSize; ++column)
        {
            const double dx = column - result.cx;
            const double dy = row - result.cy;
            const int r = int(std::sqrt(dx * dx + dy * dy));
            if (r < kPatchSize)
                rings[size_t(r)].push_back(image[size_t(row) * kPatchSize + size_t(column)]);
        }

    std::array<double, kPatchSize> profile{};
    double total = 0.0;
    for (int j = 1; j < kPatchSize; ++j)
    {
        const std::vector<uint8_t>& ring = rings[size_t(j)];
        if (ring.size() / size_t(j) < 2)
            continue;
        const double m = RingMedian(ring);
        profile[size_t(j)] = (m * m) * (m * m);
        total += j * profile[size_t(j)];
    }
    // With no signal in any ring the weights are 0 / 0: the radius is not finite.
    float h = 0.0f;
    for (int j = 1; j < kPatchSize; ++j)
        h += float(j) * float(j) * float(j) * float(profile[size_t(j)] / total);
    result.radius = std::sqrt(2.0f * h);
    return result;
}
} // namespace SnapAnalysis
