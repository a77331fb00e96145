#pragma once

#include "menustates/config/SettingsHost.h"

class Core;

// What the settings menu's controls do to Core's room, multiplayer client, scene,
// head-up display and screen saver; each answer is neutral while Core lacks the part.
class CoreSettingsHost : public ISettingsHost
{
public:
    explicit CoreSettingsHost(Core& core) : m_core(core) {}

    int32_t GetSharedSkyboxID() const override;
    bool GetSharedIsRoomOn() const override;
    float GetSharedRoomBrightness() const override;
    bool GetSharedUseAutoBrightness() const override;
    uint8_t GetSharedFurnitureSettingID() const override;
    uint8_t GetSharedChairCount() const override;
    bool IsSharedMirrorModeEnabled() const override;

    void UpdateCutMeshes(bool cut) override;
    void UpdateMeshCutDistance(float distance) override;
    void UpdateIsRoomOn(bool on) override;
    void UpdateSkyboxID(int32_t shared) override;
    void UpdateAutoBrightness(bool automatic) override;
    void UpdateRoomBrightnessValue(float brightness) override;
    void UpdateConferenceTableID(uint8_t mode) override;
    void UpdateChairCount(uint8_t count) override;

    uint8_t GetTableMode() const override;
    void SetTableSeating(uint8_t mode) override;
    uint8_t GetChairCount() const override;
    void SetChairCount(uint8_t count) override;
    bool GetKeepTVandFloor() const override;
    void KeepFloorAndTV(bool keep) override;
    bool GetRoomVisibilityState() const override;
    void SetRoomVisibleState(bool visible) override;
    void HideWindows(bool hidden) override;

    void ShowScaleBar(bool shown) override;
    void ShowHudMessage(const std::string& text, int milliseconds, float scale) override;
    void ShowHudWarning(const std::string& text, int milliseconds) override;
    void StartExhibitMode() override;

private:
    Core& m_core;
};
