#include "SphinxadMicrophone.h"

#include <pulse/simple.h>
#include <sphinxbase/ad.h>

#include <algorithm>
#include <limits>

namespace
{
// Whether the sound server takes a capture stream of the speech library's format.
// The library's own attempt prints its failure straight to the process's error
// stream, so a machine without a sound server or a capture source is found here
// first, quietly.
bool SoundServerRecords(int samplesPerSecond)
{
    if (samplesPerSecond <= 0)
        return false;
    pa_sample_spec spec{};
    spec.format = PA_SAMPLE_S16LE;
    spec.channels = 1;
    spec.rate = static_cast<uint32_t>(samplesPerSecond);
    int error = 0;
    pa_simple* stream =
        pa_simple_new(nullptr, "zovista", PA_STREAM_RECORD, nullptr, "Voice commands", &spec, nullptr, nullptr, &error);
    if (!stream)
        return false;
    pa_simple_free(stream);
    return true;
}
} // namespace

SphinxadMicrophone::~SphinxadMicrophone()
{
    Close();
}

bool SphinxadMicrophone::Open(int samplesPerSecond)
{
    Close();
    if (!SoundServerRecords(samplesPerSecond))
        return false;
    m_device = ad_open_sps(samplesPerSecond);
    if (!m_device)
        return false;
    if (ad_start_rec(m_device) < 0)
    {
        Close();
        return false;
    }
    return true;
}

long SphinxadMicrophone::Read(int16_t* samples, std::size_t max)
{
    if (!m_device)
        return -1;
    const auto count = static_cast<int32>(std::min<std::size_t>(max, std::numeric_limits<int32>::max()));
    return ad_read(m_device, samples, count);
}

void SphinxadMicrophone::Close()
{
    if (!m_device)
        return;
    ad_stop_rec(m_device);
    ad_close(m_device);
    m_device = nullptr;
}
