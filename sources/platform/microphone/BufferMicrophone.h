#pragma once

#include "platform/microphone/Microphone.h"

#include <memory>
#include <mutex>
#include <string>
#include <vector>

// A recording played as if it were being spoken: each read takes the next samples,
// as many as asked for, until the recording is used up; then reads find nothing
// waiting. Samples may be appended while it plays. The rate of the recording is
// the caller's business.
class BufferMicrophone : public Microphone
{
public:
    explicit BufferMicrophone(std::vector<int16_t> samples = {});

    // A file of raw 16-bit signed little-endian samples; null when it cannot be read
    // or holds an odd number of bytes.
    static std::unique_ptr<BufferMicrophone> FromRawFile(const std::string& path);

    bool Open(int samplesPerSecond) override;
    long Read(int16_t* samples, std::size_t max) override;
    void Close() override;

    void Append(const std::vector<int16_t>& samples);
    // Samples not yet read.
    std::size_t Remaining() const;

private:
    mutable std::mutex m_mutex;
    std::vector<int16_t> m_samples;
    std::size_t m_position = 0;
    bool m_open = false;
};
