#pragma once

// Sets a configuration variable, saves the configuration and tells the settings
// listener, as every change a tool's menu makes to a setting does.
void SetSettingAndSave(const char* name, bool value);
void SetSettingAndSave(const char* name, int value);
void SetSettingAndSave(const char* name, float value);
