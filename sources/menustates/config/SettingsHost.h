#pragma once

#include <cstdint>
#include <string>

// What the settings controls do to the room, the shared session and the scene
// besides writing their keys. Every operation has a neutral answer, for an
// application without the manager behind it: the key is still written and saved.
class ISettingsHost
{
public:
    virtual ~ISettingsHost() = default;

    // The shared world state's global record, read while the client is connected.
    // The skybox item carries the skybox id and the keep-TV-and-floor flag
    // (ConfigMenuState::EncodeSharedSkybox).
    virtual int32_t GetSharedSkyboxID() const { return -1; }
    virtual bool GetSharedIsRoomOn() const { return false; }
    virtual float GetSharedRoomBrightness() const { return 1.0f; }
    virtual bool GetSharedUseAutoBrightness() const { return true; }
    virtual uint8_t GetSharedFurnitureSettingID() const { return 0; }
    virtual uint8_t GetSharedChairCount() const { return 0; }
    // Read in every client state.
    virtual bool IsSharedMirrorModeEnabled() const { return false; }

    // What the multiplayer client sends to the session.
    virtual void UpdateCutMeshes(bool /*cut*/) {}
    virtual void UpdateMeshCutDistance(float /*distance*/) {}
    virtual void UpdateIsRoomOn(bool /*on*/) {}
    virtual void UpdateSkyboxID(int32_t /*shared*/) {}
    virtual void UpdateAutoBrightness(bool /*automatic*/) {}
    virtual void UpdateRoomBrightnessValue(float /*brightness*/) {}
    virtual void UpdateConferenceTableID(uint8_t /*mode*/) {}
    virtual void UpdateChairCount(uint8_t /*count*/) {}

    // The room: table mode 0 none, 1 conference, 2 round table, 3 interview.
    virtual uint8_t GetTableMode() const { return 0; }
    virtual void SetTableSeating(uint8_t /*mode*/) {}
    virtual uint8_t GetChairCount() const { return 0; }
    virtual void SetChairCount(uint8_t /*count*/) {}
    virtual bool GetKeepTVandFloor() const { return false; }
    virtual void KeepFloorAndTV(bool /*keep*/) {}
    virtual bool GetRoomVisibilityState() const { return false; }
    virtual void SetRoomVisibleState(bool /*visible*/) {}
    virtual void HideWindows(bool /*hidden*/) {}

    // The current project's scale bar: placed and added to the object scene, or
    // taken out of it.
    virtual void ShowScaleBar(bool /*shown*/) {}
    // The head-up display: a message at a text scale, and a warning.
    virtual void ShowHudMessage(const std::string& /*text*/, int /*milliseconds*/, float /*scale*/) {}
    virtual void ShowHudWarning(const std::string& /*text*/, int /*milliseconds*/) {}
    // The exhibit-mode screen saver.
    virtual void StartExhibitMode() {}
};
