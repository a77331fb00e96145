#pragma once

#include "datalibraries/RecordList.h"
#include "datalibraries/ShaderSettingRecord.h"

#include <string>
#include <vector>

namespace ProjectIO
{
class Project;
}

// Named snapshots of render settings, taken from one project's metadata store and
// applied to any other, in the order the user chose. The list lives in the
// program-data file "shaderSettings/ShaderSettingRecords.bin" and is saved after
// every change.
class ShaderSettingLibrary
{
public:
    ShaderSettingLibrary();

    // The list from the record file; empty while there is none.
    void ReloadLibrary();
    // Captures the project's values under its current experiment, appends them under
    // the name (a listed name too) and saves. Throws, adding nothing, when a stored
    // value is shorter than its encoding says.
    bool AddShaderSetting(const std::string& name, ProjectIO::Project& project);
    // Writes the first setting of the name into the project's store, under the
    // project's current experiment.
    void LoadShaderSetting(const std::string& name, ProjectIO::Project& project);
    void RemoveShaderSetting(const std::string& name);
    bool HasShaderSetting(const std::string& name) const;
    std::vector<std::string> GetShaderSettingNames() const;
    // One place towards the end of the list.
    void IncreasePosition(const std::string& name);
    // One place towards the front of the list.
    void DecreasePosition(const std::string& name);

private:
    void Move(const std::string& name, int step);

    DataLibraries::RecordList<ShaderSettingRecord> m_settings;
};
