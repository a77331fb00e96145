#pragma once

#include <cstddef>
#include <cstdint>

// A mono input of 16-bit signed samples at a fixed rate, read as the samples
// arrive. Two kinds stand behind it: the sound server's capture device and a
// recording held in memory (from a buffer or a file), which tests and machines
// without a microphone use.
class Microphone
{
public:
    virtual ~Microphone() = default;

    // Opens the input at the rate and starts recording; false when it cannot.
    virtual bool Open(int samplesPerSecond) = 0;
    // Copies up to max samples recorded since the last read: the count copied,
    // 0 when none are waiting, negative when the input has failed or was not opened.
    virtual long Read(int16_t* samples, std::size_t max) = 0;
    // Stops recording and releases the input; it may be opened again.
    virtual void Close() = 0;
};
