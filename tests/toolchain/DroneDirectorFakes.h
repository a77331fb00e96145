#pragma once

#include "toolchain/ToolchainServices.h"

#include <glm/vec3.hpp>

#include <string>
#include <utility>
#include <vector>

namespace ZvTest
{
// Core's studio camera and teleprompter as the studio camera tool sees them, with
// what the tool asked of them. The menus-dirty pair is one for both hands, as in the
// camera.
class FakeStudio : public IToolchainStudio
{
public:
    bool HasDroneCamera() const override { return true; }
    bool GetIsDroneEnabled() const override { return droneEnabled; }
    void SetDroneEnabled(bool on) override { droneEnabled = on; }
    void SetShouldEnableDrone() override { ++enableRequests; }
    void SetDronePosition(const glm::vec3& position) override { dronePositions.push_back(position); }
    int GetFocusMode() const override { return focusMode; }
    void SetFocusMode(int mode) override { focusMode = mode; }
    std::pair<bool, bool> GetAreMenusDirty() const override { return menusDirty; }
    void SetAreMenusDirty(std::pair<bool, bool> dirty) override { menusDirty = dirty; }
    void SendDroneTransform() override { ++transformsSent; }

    bool HasTeleprompter() const override { return hasTeleprompter; }
    bool GetIsTeleprompterEnabled() const override { return hasTeleprompter && teleprompterEnabled; }
    void SetTeleprompterEnabled(bool on) override { teleprompterEnabled = on; }
    void SetTeleprompterPosition(const glm::vec3& position) override { teleprompterPositions.push_back(position); }
    std::vector<std::string> GetScriptNames() const override { return scripts; }
    std::string GetCurrentScript() const override { return currentScript; }
    void SetScript(const std::string& name) override { currentScript = name; }
    void SetScrollSpeed(float speed) override { scrollSpeed = speed; }
    bool GetSingleScript() const override { return singleScript; }
    void SetSingleScript(bool single) override { singleScript = single; }
    void ReloadTeleprompter() override { ++reloads; }

    bool droneEnabled = false;
    int enableRequests = 0;
    std::vector<glm::vec3> dronePositions;
    int focusMode = 0;
    std::pair<bool, bool> menusDirty{false, false};
    int transformsSent = 0;
    bool hasTeleprompter = true;
    bool teleprompterEnabled = false;
    std::vector<glm::vec3> teleprompterPositions;
    std::vector<std::string> scripts;
    std::string currentScript;
    float scrollSpeed = 1.0f;
    bool singleScript = false;
    int reloads = 0;
};
} // namespace ZvTest
