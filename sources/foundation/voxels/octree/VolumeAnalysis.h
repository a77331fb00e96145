#pragma once

#include <glm/vec2.hpp>
#include <glm/vec4.hpp>

#include <cstdint>
#include <utility>
#include <vector>

// The arithmetic of the octree driver's GPU analysis passes, free of GL: what the
// read-back buffers of the compute programs turn into. Histograms hold one vec4
// per bin, one component per channel.
namespace VolumeAnalysis
{
constexpr int kMaxChannels = 4;
// Bins of a plain histogram and of the intensity list.
constexpr int kBins = 256;
constexpr int kIntensityListBins = 65536;
constexpr int kMaskIds = 65536;
// A log-scale slider of range -4..0 at its lower end.
constexpr float kLogUnitLow = -4.0f;

// The split of a histogram into background and foreground that scores highest
// under a generalised histogram threshold (two Gaussians with a weak prior); the
// first of equal scores. 0 for fewer than two bins.
int ComputeHistogramThreshold(const std::vector<double>& histogram);

// (low, high) fractions ignored at either end by the automatic window: as given
// when they leave something between them, else both the smaller one.
glm::vec2 SaturatedFractions(const glm::vec2& requested);

// A bin 0..255 as the value of a log-scale unit slider of range -4..0.
float LogUnitOfBin(int bin);

// The automatic window of one normalised 256-bin channel: (low bin, high bin).
std::pair<int, int> AutoWindowBins(const std::vector<float>& channel, const glm::vec2& fractions);
// The same with the empty voxels (bin 0) counted among the dimmest share that the
// low fraction leaves dark: where they alone make up that share, the window
// begins at 0 and no voxel that holds data is cut.
std::pair<int, int> AutoWindowBinsCountingEmpty(const std::vector<float>& channel, const glm::vec2& fractions);
// The automatic threshold bin of one normalised 256-bin channel.
int AutoThresholdBin(const std::vector<float>& channel);

struct HistogramResult
{
    std::vector<glm::vec4> histogram;
    glm::vec4 totals{0.0f};
    float porosity = 0.0f;
};

// Sums the per-node counts of a histogram pass: values holds N.C.B counts (node,
// channel, bin) followed by N per-node counters; each node's counts weigh
// weights[node]. The porosity is the weighted counters over channel 0's total.
// Empty when the sizes do not match.
bool SumHistogram(const std::vector<uint32_t>& values, const std::vector<float>& weights, int channels, int bins,
                  HistogramResult& result);
// Divides each of the first `channels` channels by its total (when non-zero).
void NormaliseHistogram(HistogramResult& result, int channels);
// The bins 1..B-1 that channel 0 holds, ascending.
std::vector<uint16_t> IntensityList(const std::vector<glm::vec4>& histogram);
// The mean bin of each channel below `channels` (-1 beyond) over a normalised
// histogram, which then turns into its displayed form log2(100 h + 1) / log2(101).
glm::vec4 AverageAndDisplayScale(std::vector<glm::vec4>& histogram, int channels);

// (M1, M2) from N x 3 counts (both channels over their thresholds, channel 1
// over its threshold, channel 2 over its threshold); a zero denominator gives 0.
bool ColocCoefficients(const std::vector<uint32_t>& values, const std::vector<float>& weights, glm::vec2& result);

// Adds N x 65536 per-node counts of mask ids into the table, each weighted by its node.
bool AccumulateMaskVolumes(const std::vector<uint32_t>& values, const std::vector<float>& weights,
                           std::vector<float>& table);
} // namespace VolumeAnalysis
