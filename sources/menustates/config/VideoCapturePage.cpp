#include "menustates/config/ConfigMenuState.h"
#include "menustates/config/ConfigStore.h"

#include "configsettings/ConfigManager.h"
#include "tqframework/logging/Logging.h"

#include <array>
#include <cctype>
#include <charconv>
#include <string>

namespace
{
using Resolution = ConfigMenuState::CaptureResolution;

constexpr std::array<const char*, 3> kModes{"Normal", "Stereo for PC", "Stereo for Phone"};
constexpr std::array<int, 4> kFrameRates{24, 30, 45, 60};

const std::vector<Resolution>& ResolutionsOf(const std::string& mode)
{
    static const std::vector<Resolution> monoscopic{{"1280 x 720", 1280, 720},
                                                    {"1920 x 1080", 1920, 1080},
                                                    {"2560 x 1440", 2560, 1440},
                                                    {"3840 x 2160", 3840, 2160}};
    static const std::vector<Resolution> pc{
        {"4096 x 4096", 4096, 4096}, {"5120 x 5120", 5120, 5120}, {"5760 x 5760", 5760, 5760}};
    static const std::vector<Resolution> phone{{"2048 x 2048", 2048, 2048}};
    if (mode == kModes[1])
        return pc;
    if (mode == kModes[2])
        return phone;
    return monoscopic;
}

// Index of the value in the list; the list's size when it is not there.
template <typename List, typename Value>
size_t IndexOf(const List& list, const Value& value)
{
    size_t i = 0;
    while (i < list.size() && !(list[i] == value))
        ++i;
    return i;
}

size_t Step(size_t index, size_t count, int step)
{
    return step > 0 ? (index + 1) % count : (index + count - 1) % count;
}

size_t ResolutionIndex(const std::vector<Resolution>& list, int height)
{
    for (size_t i = 0; i < list.size(); ++i)
        if (list[i].height == height)
            return i;
    return 0;
}

// The leading decimal integer: leading blanks and one sign allowed; false when
// there is none or it does not fit an int.
bool LeadingInteger(const std::string& text, int& value)
{
    size_t begin = 0;
    while (begin < text.size() && std::isspace(static_cast<unsigned char>(text[begin])))
        ++begin;
    const bool plus = begin < text.size() && text[begin] == '+';
    if (plus)
        ++begin;
    const char* first = text.data() + begin;
    const char* last = text.data() + text.size();
    if (first == last || (plus && *first == '-'))
        return false;
    const auto [end, error] = std::from_chars(first, last, value);
    return error == std::errc() && end != first;
}
} // namespace

void ConfigMenuState::BindVideoCaptureControls()
{
    RefreshVideoCapturePage();
    const auto bind = [this](const char* name, void (ConfigMenuState::*step)(int), int direction) {
        BindAction(name, [this, step, direction](const TQ::BasicEvents::GUIAction&) { (this->*step)(direction); });
    };
    bind("vidcapture_increase_state", &ConfigMenuState::StepCaptureMode, 1);
    bind("vidcapture_decrease_state", &ConfigMenuState::StepCaptureMode, -1);
    bind("vidcapture_increase_resolution", &ConfigMenuState::StepCaptureResolution, 1);
    bind("vidcapture_decrease_resolution", &ConfigMenuState::StepCaptureResolution, -1);
    bind("vidcapture_increase_framerate", &ConfigMenuState::StepFrameRate, 1);
    bind("vidcapture_decrease_framerate", &ConfigMenuState::StepFrameRate, -1);
    BindAction("captureResolution", [this](const TQ::BasicEvents::GUIAction& action) {
        StoreLeadingInteger("captureResolution", action.argument);
    });
    BindAction("stereoResolution", [this](const TQ::BasicEvents::GUIAction& action) {
        StoreLeadingInteger("stereoResolution", action.argument);
    });
}

void ConfigMenuState::RefreshVideoCapturePage()
{
    const std::string mode = ConfigManager::GetStringVariable("videoCaptureMode");
    m_resolutions = ResolutionsOf(mode);
    SetLabel("label_current_capture_mode", mode);
    const int height = ConfigManager::GetIntVariable("videoCaptureResolution");
    SetLabel("label_current_resolution", m_resolutions[ResolutionIndex(m_resolutions, height)].label);
    // A rate outside the list is shown as it is stored.
    SetLabel("label_current_framerate", std::to_string(ConfigManager::GetIntVariable("captureFrameRate")));
}

void ConfigMenuState::StepCaptureMode(int step)
{
    if (IsCapturing())
        return;
    const std::string mode = ConfigManager::GetStringVariable("videoCaptureMode");
    const size_t next = Step(IndexOf(kModes, mode), kModes.size(), step);
    ConfigStore::StoreString("videoCaptureMode", kModes[next]);
    RefreshVideoCapturePage();
    // A new mode starts at its smallest resolution.
    ConfigStore::StoreInt("videoCaptureResolution", m_resolutions.front().height);
}

void ConfigMenuState::StepCaptureResolution(int step)
{
    if (IsCapturing() || m_resolutions.empty())
        return;
    const size_t current = ResolutionIndex(m_resolutions, ConfigManager::GetIntVariable("videoCaptureResolution"));
    const size_t next = Step(current, m_resolutions.size(), step);
    ConfigStore::StoreInt("videoCaptureResolution", m_resolutions[next].height);
    RefreshVideoCapturePage();
}

void ConfigMenuState::StepFrameRate(int step)
{
    if (IsCapturing())
        return;
    const int rate = ConfigManager::GetIntVariable("captureFrameRate");
    const int next = kFrameRates[Step(IndexOf(kFrameRates, rate), kFrameRates.size(), step)];
    SetLabel("label_current_framerate", std::to_string(next));
    ConfigStore::StoreInt("captureFrameRate", next);
}

void ConfigMenuState::StoreLeadingInteger(const char* key, const std::string& argument)
{
    if (IsCapturing())
        return;
    int value = 0;
    if (!LeadingInteger(argument, value))
    {
        LogMessage(LogWarning, "Ignoring the %s \"%s\": it does not start with a whole number that fits", key,
                   argument.c_str());
        return;
    }
    ConfigStore::StoreInt(key, value);
    RefreshVideoCapturePage();
}
