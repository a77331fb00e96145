#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace ZvTest
{
// Words spoken by the speech synthesiser (espeak-ng), resampled by sox to 16 kHz
// mono 16-bit samples. Each word starts a block of the given size, ends at least
// one second before the next and sits on a faint, repeatable noise floor, as a
// microphone would record it; a second of that floor comes first. Empty when
// either tool is missing or fails.
std::vector<int16_t> SpokenWords(const std::vector<std::string>& words, std::size_t blockSamples = 4096);
// Whether both tools can be run.
bool CanSpeakWords();
} // namespace ZvTest
