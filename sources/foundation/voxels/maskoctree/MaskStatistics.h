#pragma once

#include <cstdint>

// The state of one statistics run. The values are seen by the host.
enum MaskStatsStatus : int32_t
{
    NotStarted = 0,
    Running = 1,
    Finished = 2,
    Stopped = 3,
};

// Intensity statistics of one image channel over the voxels of one mask.
struct ChannelStatistics
{
    double min = 0.0;
    double max = 0.0;
    double sum = 0.0;
    // Running mean and sum of squared deviations (Welford), then the sample variance.
    double mean = 0.0;
    double squaredDeviationSum = 0.0;
    double variance = 0.0;
};

// What one mask id covers inside the measured box. Mask id 0 gathers the voxels
// outside every mask.
struct MaskStatistics
{
    int32_t maskId = 0;
    uint64_t voxelCount = 0;
    double volume = 0.0;
    ChannelStatistics channels[4];
    // Mean position in voxels, relative to the centre of the box.
    double centroid[3] = {0.0, 0.0, 0.0};
    // Channels gathered: 1 to 4, or 0 for half-float samples, which are not read.
    int32_t channelCount = 0;
    double positionSum[3] = {0.0, 0.0, 0.0};
};
