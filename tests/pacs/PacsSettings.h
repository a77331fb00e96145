#pragma once

#include "configsettings/ConfigManager.h"
#include "pacs/DICOMQuery.h"

#include "support/ScopedEnvironmentVariable.h"
#include "support/TempDir.h"

namespace ZvTest
{
// The settings a PACS query reads, with the configuration file saved into a
// temporary folder.
class PacsSettings
{
public:
    static constexpr const char* kAETitle = "ZV-TEST";

    explicit PacsSettings(int dimseTimeoutSeconds = 60)
    {
        ConfigManager::SetStringVariable(DICOMQuery::kAETitleSetting, kAETitle);
        ConfigManager::SetStringVariable(DICOMQuery::kServerListSetting, "[]");
        ConfigManager::SetIntVariable(DICOMQuery::kDimseTimeoutSetting, dimseTimeoutSeconds);
        ConfigManager::SetBoolVariable(DICOMQuery::kRetrieveFromAnyAddressSetting, false);
        ConfigManager::SetVariableChangedCallback(nullptr);
    }
    ~PacsSettings() { ConfigManager::SetVariableChangedCallback(nullptr); }

    const TempDir& Folder() const { return m_dir; }

private:
    TempDir m_dir;
    ScopedEnvironmentVariable m_data{"XDG_DATA_HOME", m_dir.Path().string()};
};
} // namespace ZvTest
