#include "foundation/voxels/octree/VolumeAnalysis.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace VolumeAnalysis
{
namespace
{
constexpr double kFloatMin = 1.17549435e-38;
constexpr double kFloatMax = 3.40282347e38;
// Prior variance of either class, in bins squared.
constexpr double kPriorVariance = 484.0;

double Clip(double z)
{
    return std::max(z, kFloatMin);
}
} // namespace

int ComputeHistogramThreshold(const std::vector<double>& h)
{
    const size_t n = h.size();
    if (n < 2)
        return 0;
    // Running sums from the left (count, first and second moments) and the totals.
    double total = 0.0, totalX = 0.0, totalX2 = 0.0;
    for (size_t i = 0; i < n; ++i)
    {
        const double x = double(i);
        total += h[i];
        totalX += h[i] * x;
        totalX2 += h[i] * x * x;
    }
    const double nu = kFloatMax + total;
    const double kappa = kFloatMin + total;
    double left = 0.0, leftX = 0.0, leftX2 = 0.0;
    int best = 0;
    double bestScore = -std::numeric_limits<double>::infinity();
    for (size_t j = 0; j + 1 < n; ++j)
    {
        const double x = double(j);
        left += h[j];
        leftX += h[j] * x;
        leftX2 += h[j] * x * x;
        const double w0 = Clip(left);
        const double w1 = Clip(total - left);
        const double p0 = w0 / (w0 + w1);
        const double p1 = w1 / (w0 + w1);
        const double mu0 = leftX / w0;
        const double mu1 = (totalX - leftX) / w1;
        const double d0 = leftX2 - w0 * mu0 * mu0;
        const double d1 = (totalX2 - leftX2) - w1 * mu1 * mu1;
        const double s0 = Clip((nu * p0 * kPriorVariance + d0) / (nu * p0 + w0));
        const double s1 = Clip((nu * p1 * kPriorVariance + d1) / (nu * p1 + w1));
        const double score = std::log(w0) * (2.0 * w0 + kappa) - (std::log(s0) * w0 + d0 / s0) +
                             std::log(w1) * (2.0 * w1 + kappa) - (std::log(s1) * w1 + d1 / s1);
        if (score > bestScore)
        {
            bestScore = score;
            best = int(j);
        }
    }
    return best;
}

glm::vec2 SaturatedFractions(const glm::vec2& requested)
{
    if (requested.x + requested.y < 1.0f)
        return requested;
    const float both = std::min(requested.x, requested.y);
    return glm::vec2(both, both);
}

float LogUnitOfBin(int bin)
{
    const float f = float(bin) / 255.0f;
    return std::log((1.0f - f) * std::exp(kLogUnitLow) + f);
}

std::pair<int, int> AutoWindowBins(const std::vector<float>& h, const glm::vec2& fractions)
{
    if (h.size() < size_t(kBins))
        return {0, 255};
    if (h[0] == 1.0f)
        return {0, 255};
    const float rest = 1.0f - h[0];
    int low = 0;
    float s = 0.0f;
    for (int b = 1; b <= 255; ++b)
    {
        s += h[size_t(b)] / rest;
        if (h[size_t(b)] > 0.0f && s > fractions.x)
        {
            low = b - 1;
            break;
        }
    }
    int high = 255;
    if (low < 255)
    {
        s = 0.0f;
        for (int b = 255; b >= low + 1; --b)
        {
            s += h[size_t(b)] / rest;
            if (h[size_t(b)] > 0.0f && s > fractions.y)
            {
                high = b;
                break;
            }
        }
    }
    return {low, high};
}

std::pair<int, int> AutoWindowBinsCountingEmpty(const std::vector<float>& h, const glm::vec2& fractions)
{
    if (h.size() < size_t(kBins) || h[0] >= 1.0f)
        return {0, 255};
    const float empty = h[0];
    if (empty >= fractions.x)
        return {0, AutoWindowBins(h, glm::vec2(0.0f, fractions.y)).second};
    // The share of all voxels left dark, as a share of those that hold data.
    return AutoWindowBins(h, glm::vec2((fractions.x - empty) / (1.0f - empty), fractions.y));
}

int AutoThresholdBin(const std::vector<float>& h)
{
    if (h.size() < size_t(kBins) || h[0] == 1.0f)
        return 0;
    return ComputeHistogramThreshold(std::vector<double>(h.begin() + 1, h.begin() + kBins));
}

bool SumHistogram(const std::vector<uint32_t>& values, const std::vector<float>& weights, int channels, int bins,
                  HistogramResult& result)
{
    const size_t n = weights.size();
    const size_t perNode = size_t(channels) * size_t(bins);
    if (channels < 1 || channels > kMaxChannels || bins < 1 || values.size() != n * perNode + n)
        return false;
    result.histogram.assign(size_t(bins), glm::vec4(0.0f));
    result.totals = glm::vec4(0.0f);
    double porosity = 0.0;
    for (size_t j = 0; j < n; ++j)
        porosity += double(values[n * perNode + j]) * weights[j];
    for (size_t i = 0; i < n * perNode; ++i)
    {
        if (values[i] == 0)
            continue;
        const size_t node = i / perNode;
        const size_t channel = (i % perNode) / size_t(bins);
        const size_t bin = (i % perNode) % size_t(bins);
        const float weighted = float(values[i]) * weights[node];
        result.histogram[bin][int(channel)] += weighted;
        result.totals[int(channel)] += weighted;
    }
    if (result.totals[0] != 0.0f)
        porosity /= result.totals[0];
    result.porosity = float(porosity);
    return true;
}

void NormaliseHistogram(HistogramResult& result, int channels)
{
    for (int c = 0; c < std::min(channels, kMaxChannels); ++c)
    {
        if (result.totals[c] == 0.0f)
            continue;
        for (glm::vec4& bin : result.histogram)
            bin[c] /= result.totals[c];
    }
}

std::vector<uint16_t> IntensityList(const std::vector<glm::vec4>& histogram)
{
    std::vector<uint16_t> list;
    const size_t end = std::min(histogram.size(), size_t(kIntensityListBins));
    for (size_t b = 1; b < end; ++b)
        if (histogram[b].x > 0.0f)
            list.push_back(uint16_t(b));
    return list;
}

glm::vec4 AverageAndDisplayScale(std::vector<glm::vec4>& histogram, int channels)
{
    glm::vec4 average(0.0f);
    const size_t end = std::min(histogram.size(), size_t(kBins));
    for (size_t b = 1; b < end; ++b)
        average += float(b) * histogram[b];
    for (int c = std::max(channels, 0); c < kMaxChannels; ++c)
        average[c] = -1.0f;
    const float scale = std::log2(101.0f);
    for (glm::vec4& bin : histogram)
        for (int c = 0; c < kMaxChannels; ++c)
            bin[c] = std::log2(100.0f * bin[c] + 1.0f) / scale;
    return average;
}

bool ColocCoefficients(const std::vector<uint32_t>& values, const std::vector<float>& weights, glm::vec2& result)
{
    if (values.size() != weights.size() * 3)
        return false;
    double s[3] = {0.0, 0.0, 0.0};
    for (size_t j = 0; j < weights.size(); ++j)
        for (size_t k = 0; k < 3; ++k)
            s[k] += double(values[j * 3 + k]) * weights[j];
    result.x = s[1] > 0.0 ? float(s[0] / s[1]) : 0.0f;
    result.y = s[2] > 0.0 ? float(s[0] / s[2]) : 0.0f;
    return true;
}

bool AccumulateMaskVolumes(const std::vector<uint32_t>& values, const std::vector<float>& weights,
                           std::vector<float>& table)
{
    if (values.size() != weights.size() * size_t(kMaskIds))
        return false;
    table.assign(size_t(kMaskIds), 0.0f);
    for (size_t j = 0; j < weights.size(); ++j)
        for (size_t id = 0; id < size_t(kMaskIds); ++id)
            if (const uint32_t count = values[j * size_t(kMaskIds) + id])
                table[id] += float(count) * weights[j];
    return true;
}
} // namespace VolumeAnalysis
