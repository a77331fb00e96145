#include "projectfileio/ProjectMeta.h"

#include "tqframework/logging/Logging.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace
{
const char* const kDefaultExperiment = "default";
const char* const kVolumeRenderPrefix = "renders::MultipurposeShader::";

// Tokens at spaces, a run of spaces being one separator; a leading or trailing
// space gives an empty token.
std::vector<std::string> SplitAtSpaceRuns(const std::string& text)
{
    std::vector<std::string> tokens(1);
    for (size_t i = 0; i < text.size(); ++i)
    {
        if (text[i] != ' ')
        {
            tokens.back() += text[i];
            continue;
        }
        while (i + 1 < text.size() && text[i + 1] == ' ')
            ++i;
        tokens.emplace_back();
    }
    return tokens;
}

std::string JoinWithSpaces(const std::vector<std::string>& parts)
{
    std::string text;
    for (size_t i = 0; i < parts.size(); ++i)
        text += (i ? " " : "") + parts[i];
    return text;
}

// Log-space brightness (-4 darkest, 0 brightest) to the fraction of the sample range.
float LogToFraction(float x)
{
    return std::min((std::exp(x) - 0.01831564f) * 1.0186573f, 1.0f);
}

int32_t ToSample(float largest, float x)
{
    const float value = std::round(largest * LogToFraction(x));
    // Beyond the 32-bit range only for sample types wider than the thresholds hold.
    if (!(std::fabs(value) < 2147483648.0f))
        return value < 0 ? INT32_MIN : INT32_MAX;
    return static_cast<int32_t>(value);
}
} // namespace

void ProjectMeta::ApplyWindowDefaults(const std::string& values)
{
    SelectExperiment(kDefaultExperiment);
    const std::vector<std::string> tokens = SplitAtSpaceRuns(values);
    const size_t count = tokens.size();
    std::string key;
    if (count < 3)
    {
        if (m_dbAccessor.MakeKey(std::string(kVolumeRenderPrefix) + "u_threshold", key))
            m_dbAccessor.WriteString(key, tokens[0] + " 0.0");
        if (m_dbAccessor.MakeKey(std::string(kVolumeRenderPrefix) + "u_select", key))
            m_dbAccessor.WriteString(key, values);
        return;
    }
    std::vector<std::string> windowsLow;
    std::vector<std::string> windowsHigh;
    std::vector<std::string> thresholdsLow;
    for (size_t pair = 0; pair < 4; ++pair)
    {
        const size_t first = 2 * pair;
        if (first >= count)
        {
            windowsLow.push_back("-4.0");
            windowsHigh.push_back("-4.0");
            thresholdsLow.push_back("-4.0");
            continue;
        }
        windowsLow.push_back(tokens[first]);
        // An odd count leaves the last pair without its high end: the window stays open.
        windowsHigh.push_back(first + 1 < count ? tokens[first + 1] : "0.0");
        thresholdsLow.push_back(tokens[first]);
    }
    if (m_dbAccessor.MakeKey(std::string(kVolumeRenderPrefix) + "u_channelWindowsLow", key))
        m_dbAccessor.WriteString(key, JoinWithSpaces(windowsLow));
    if (m_dbAccessor.MakeKey(std::string(kVolumeRenderPrefix) + "u_channelWindowsHigh", key))
        m_dbAccessor.WriteString(key, JoinWithSpaces(windowsHigh));
    if (m_dbAccessor.MakeKey(std::string(kVolumeRenderPrefix) + "u_channelThresholdsLow", key))
        m_dbAccessor.WriteString(key, JoinWithSpaces(thresholdsLow));
}

void ProjectMeta::ApplyContrastDefaults(const std::string& values)
{
    SelectExperiment(kDefaultExperiment);
    const std::vector<std::string> tokens = SplitAtSpaceRuns(values);
    std::string key;
    if (tokens.size() < 2)
    {
        if (m_dbAccessor.MakeKey(std::string(kVolumeRenderPrefix) + "u_contrast", key))
            m_dbAccessor.WriteString(key, values);
        return;
    }
    std::vector<std::string> contrasts;
    for (size_t k = 0; k < 4; ++k)
        contrasts.push_back(k < tokens.size() ? tokens[k] : "1.0");
    if (m_dbAccessor.MakeKey(std::string(kVolumeRenderPrefix) + "u_channelContrasts", key))
        m_dbAccessor.WriteString(key, JoinWithSpaces(contrasts));
}

void ProjectMeta::ApplyAbsorptionModel()
{
    SelectExperiment(kDefaultExperiment);
    std::string key;
    if (m_dbAccessor.MakeKey(std::string(kVolumeRenderPrefix) + "enabledOptions", key))
        m_dbAccessor.WriteString(key, "EMISSION ");
    if (m_dbAccessor.MakeKey(std::string(kVolumeRenderPrefix) + "u_opacity", key))
        m_dbAccessor.WriteString(key, "0.693147");
}

void ProjectMeta::ApplyMIPModel()
{
    SelectExperiment(kDefaultExperiment);
    std::string key;
    if (m_dbAccessor.MakeKey(std::string(kVolumeRenderPrefix) + "enabledOptions", key))
        m_dbAccessor.WriteString(key, "MAXPROJECTION ");
}

std::vector<glm::ivec2> ProjectMeta::GetThresholds(const std::string& experiment, int view, int dataType,
                                                   int channelCount)
{
    std::vector<glm::ivec2> thresholds(static_cast<size_t>(std::max(channelCount, 0)), glm::ivec2(0));
    if (!SelectExperiment(experiment))
        return thresholds;

    const std::string suffix = view < 1 ? std::string() : std::to_string(view);
    std::string key;
    std::string render;
    std::vector<std::pair<std::string, std::string>> records;
    try
    {
        if (m_dbAccessor.MakeKey("activeRenderer" + suffix, key))
            render = m_dbAccessor.ReadString(key, "");
        if (m_dbAccessor.MakeKey("renders" + suffix + "::" + render + "::", key))
            m_dbAccessor.ReadAllStrings(key, records);
    }
    catch (const std::exception& e)
    {
        LogMessage(LogWarning, "Stored render settings are unreadable (%s); thresholds left open.", e.what());
    }

    // The largest sample of the type; wider types than 64 bits do not exist.
    const int bits = std::clamp(8 * dataType + 8, 8, 63);
    const float largest = static_cast<float>(static_cast<uint64_t>(std::pow(2.0, bits) - 1.0));
    for (glm::ivec2& entry : thresholds)
        entry = glm::ivec2(0, static_cast<int32_t>(static_cast<uint64_t>(std::pow(2.0, bits) - 1.0)));

    for (const auto& [recordKey, value] : records)
    {
        const std::string uniform = recordKey.substr(recordKey.find_last_of(':') + 1);
        if (uniform != "u_threshold" && uniform != "u_channelThresholdsLow" && uniform != "u_channelThresholdsHigh")
            continue;
        std::vector<float> numbers;
        try
        {
            for (const std::string& token : SplitAtSpaceRuns(value))
                if (!token.empty())
                    numbers.push_back(std::stof(token));
        }
        catch (const std::exception& e)
        {
            LogMessage(LogWarning, "Stored uniform %s holds \"%s\", not numbers (%s); ignored.", recordKey.c_str(),
                       value.c_str(), e.what());
            continue;
        }
        if (uniform == "u_threshold")
        {
            if (numbers.size() < 2)
                continue;
            for (glm::ivec2& entry : thresholds)
            {
                entry.x = std::max(entry.x, ToSample(largest, numbers[0]));
                entry.y = std::min(entry.y, ToSample(largest, numbers[1]));
            }
            continue;
        }
        const bool low = uniform == "u_channelThresholdsLow";
        for (size_t i = 0; i < thresholds.size() && i < numbers.size() && i < 4; ++i)
        {
            if (low)
                thresholds[i].x = std::max(thresholds[i].x, ToSample(largest, numbers[i]));
            else
                thresholds[i].y = std::min(thresholds[i].y, ToSample(largest, numbers[i]));
        }
    }
    return thresholds;
}
