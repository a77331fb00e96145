#pragma once

#include "platform/microphone/Microphone.h"

struct ad_rec_s;

// The default capture device of the sound server, through the speech library's
// audio layer.
class SphinxadMicrophone : public Microphone
{
public:
    SphinxadMicrophone() = default;
    ~SphinxadMicrophone() override;
    SphinxadMicrophone(const SphinxadMicrophone&) = delete;
    SphinxadMicrophone& operator=(const SphinxadMicrophone&) = delete;

    bool Open(int samplesPerSecond) override;
    long Read(int16_t* samples, std::size_t max) override;
    void Close() override;

private:
    ad_rec_s* m_device = nullptr;
};
