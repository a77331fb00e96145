#include "SphinxadMicrophone.h"

#include <sphinxbase/ad.h>

#include <algorithm>
#include <limits>

SphinxadMicrophone::~SphinxadMicrophone()
{
    Close();
}

bool SphinxadMicrophone::Open(int samplesPerSecond)
{
    Close();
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
