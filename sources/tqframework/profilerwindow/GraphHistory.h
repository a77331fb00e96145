#pragma once

#include <array>
#include <cstddef>

// The samples of the profiler's graphs: six rings of 400 values that share one
// write index, sampled at most once per frame and every 0.1 s. Kept across
// reopenings of the window.
class GraphHistory
{
public:
    enum Series
    {
        FramesPerSecond,
        FreeVideoMemory,
        FreePhysicalMemory,
        ProcessMemory,
        ReservedCache,
        ReservedRam,
        SeriesCount,
    };
    static constexpr size_t kLength = 400;
    static constexpr double kInterval = 0.1;

    static GraphHistory& Instance();

    // True when the sample was taken at this call; values are read only then.
    template <typename ReadValues>
    bool Update(double now, ReadValues&& readValues)
    {
        if (m_nextSample == 0.0)
            m_nextSample = now;
        if (now <= m_nextSample)
            return false;
        const std::array<float, SeriesCount> values = readValues();
        for (size_t series = 0; series < SeriesCount; ++series)
            m_values[series][m_writeIndex] = values[series];
        m_nextSample += kInterval;
        m_writeIndex = (m_writeIndex + 1) % kLength;
        return true;
    }

    const float* Values(Series series) const { return m_values[series].data(); }
    // The oldest sample, where the plots start.
    size_t WriteIndex() const { return m_writeIndex; }

private:
    std::array<std::array<float, kLength>, SeriesCount> m_values{};
    size_t m_writeIndex = 0;
    double m_nextSample = 0.0;
};
