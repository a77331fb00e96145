#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace TQ
{
class FileHandle;
}

namespace ProjectIO
{
class DBAccessor;
}

// One named snapshot of a project's render settings of preset 0: the active render
// mode, the palette number, every slider and option value of the render modes and
// the colour-switch list.
struct ShaderSettingRecord
{
    // Records of this version and above carry the colour-switch list.
    static constexpr uint32_t kColorSwitchVersion = 2;

    uint32_t version = kColorSwitchVersion;
    std::string name;
    std::string activeRenderer;
    int32_t palette = 0;
    // Each "experiment::renders::..." key of the source project whole, with its value;
    // keys with empty values are not kept.
    std::vector<std::pair<std::string, std::string>> renders;
    // For each channel, the number of the colour it is shown in.
    std::vector<int32_t> colorSwitch;

    // The values under the store's experiment. Throws the value reader's error for a
    // stored value shorter than its encoding says.
    void Capture(const ProjectIO::DBAccessor& db);
    // Writes the values under the target store's experiment; nothing is deleted, so a
    // render key that the snapshot lacks keeps its value.
    void Apply(ProjectIO::DBAccessor& db) const;

    // The record file's layout: version, name, active renderer, palette, the pairs
    // with their count, and from version 2 on the colours with their count.
    void Read(const TQ::FileHandle& file);
    void Write(const TQ::FileHandle& file) const;
};
