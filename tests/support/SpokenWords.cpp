#include "support/SpokenWords.h"

#include "support/TempDir.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>

namespace ZvTest
{
namespace
{
constexpr std::size_t kSampleRate = 16000;

// The word's samples, or empty. The word is passed as one argument of the shell
// command: the tests speak plain lower-case words only.
std::vector<int16_t> Speak(const std::string& word, const TempDir& folder)
{
    for (char c : word)
        if (!(c >= 'a' && c <= 'z') && c != ' ')
            return {};
    const std::string wav = (folder / "word.wav").string();
    const std::string raw = (folder / "word.raw").string();
    const std::string command = "espeak-ng -v en -s 150 -w '" + wav + "' '" + word + "' && sox '" + wav +
                                "' -r 16000 -c 1 -b 16 -e signed-integer -t raw '" + raw + "'";
    if (std::system(command.c_str()) != 0)
        return {};
    std::ifstream file(raw, std::ios::binary);
    const std::vector<unsigned char> bytes{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    std::vector<int16_t> samples(bytes.size() / 2);
    for (std::size_t i = 0; i < samples.size(); ++i)
        samples[i] = static_cast<int16_t>(bytes[2 * i] | (bytes[2 * i + 1] << 8));
    return samples;
}
} // namespace

bool CanSpeakWords()
{
    return std::system("command -v espeak-ng > /dev/null 2>&1 && command -v sox > /dev/null 2>&1") == 0;
}

std::vector<int16_t> SpokenWords(const std::vector<std::string>& words, std::size_t blockSamples)
{
    const TempDir folder;
    std::vector<int16_t> samples(kSampleRate, 0);
    for (const std::string& word : words)
    {
        const std::vector<int16_t> spoken = Speak(word, folder);
        if (spoken.empty())
            return {};
        samples.resize((samples.size() + blockSamples - 1) / blockSamples * blockSamples, 0);
        samples.insert(samples.end(), spoken.begin(), spoken.end());
        samples.resize(samples.size() + kSampleRate, 0);
    }
    // A faint floor of noise: the voice-activity detector needs a level to compare with.
    uint32_t state = 12345;
    for (int16_t& sample : samples)
    {
        state = state * 1664525u + 1013904223u;
        const int noisy = sample + static_cast<int>(state >> 26) - 32;
        sample = static_cast<int16_t>(std::clamp(noisy, -32768, 32767));
    }
    return samples;
}
} // namespace ZvTest
