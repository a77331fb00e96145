#include "foundation/voxels/imageprocessing/registration/Rescale16Bit.h"

#include <cmath>
#include <limits>

std::vector<uint16_t> RescaledTo16Bit(const std::vector<float>& samples)
{
    double low = std::numeric_limits<double>::infinity();
    double high = -std::numeric_limits<double>::infinity();
    for (float sample : samples)
    {
        if (!std::isfinite(sample))
            continue;
        low = std::min<double>(low, sample);
        high = std::max<double>(high, sample);
    }
    std::vector<uint16_t> rescaled(samples.size(), 0);
    if (!(high > low))
        return rescaled;
    const double scale = 65535.0 / (high - low);
    for (size_t i = 0; i < samples.size(); ++i)
    {
        const double value = (static_cast<double>(samples[i]) - low) * scale;
        // Also turns an infinite sample into the nearer end; NaN stays 0.
        if (value >= 65535.0)
            rescaled[i] = 65535;
        else if (value > 0.0)
            rescaled[i] = static_cast<uint16_t>(value + 0.5);
    }
    return rescaled;
}
