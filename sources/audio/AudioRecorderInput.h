#pragma once

#include <cstddef>

// What the audio scene needs of the MP3 recorder: whether it records, and the
// captured blocks while it does.
class IAudioRecorderInput
{
public:
    static constexpr int kIdle = 0;
    static constexpr int kRecording = 1;

    virtual ~IAudioRecorderInput() = default;
    virtual int GetState() const = 0;
    // One captured block: 16-bit mono samples at 12000 Hz.
    virtual void EncodeSamples(const char* samples, size_t byteCount) = 0;
};
