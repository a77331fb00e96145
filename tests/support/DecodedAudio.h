#pragma once

#include "support/ProgramOutput.h"

#include <string>

namespace ZvTest
{
// The number of mono samples FFmpeg's own decoder reads from an audio file; -1 when
// the file cannot be decoded at all.
inline long DecodedMonoSamples(const std::string& file)
{
    const std::string bytes =
        ProgramOutput("ffmpeg -v error -i '" + file + "' -f s16le -ac 1 - 2>/dev/null | wc -c");
    return bytes.empty() ? -1 : std::stol(bytes) / 2;
}
} // namespace ZvTest
