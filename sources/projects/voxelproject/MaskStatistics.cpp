#include "projects/voxelproject/MaskStatistics.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace
{
std::string FormatFloat(double value)
{
    char text[64];
    std::snprintf(text, sizeof(text), "%f", value);
    return text;
}
} // namespace

std::vector<std::string> MaskStatisticsRow(uint16_t id, float volume, const std::vector<glm::vec4>& histogram,
                                           double regionVoxels, const glm::vec4& means, int channels)
{
    std::vector<std::string> row{std::to_string(id), FormatFloat(volume)};
    channels = std::clamp(channels, 0, 4);
    for (int c = 0; c < channels; ++c)
    {
        double low = 255.0, high = 0.0, sum = 0.0, count = 0.0;
        for (size_t i = 0; i < histogram.size(); ++i)
        {
            const double voxels = double(histogram[i][c]) * regionVoxels;
            if (histogram[i][c] > 0.0f)
            {
                low = std::min(low, double(i));
                high = std::max(high, double(i));
            }
            sum += double(i) * voxels;
            count += voxels;
        }
        const double mean = means[c];
        // The spread about the driver's mean, over the channel's voxels.
        double spread = 0.0;
        for (size_t i = 0; i < histogram.size(); ++i)
            spread += double(histogram[i][c]) * regionVoxels * (double(i) - mean) * (double(i) - mean);
        const double variance = count > 0.0 ? spread / count : 0.0;
        const double deviation = variance != 0.0 && !std::isnan(variance) ? std::sqrt(variance) : 0.0;
        for (double value : {low, high, sum, mean, deviation})
            row.push_back(FormatFloat(value));
    }
    return row;
}
