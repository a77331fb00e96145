#pragma once

#include "room/IRoomHost.h"
#include "statesync/GlobalState.h"
#include "statesync/WorldState.h"
#include "tqframework/camera/Camera.h"

#include <glm/vec4.hpp>

#include <cstddef>
#include <cstring>
#include <string>
#include <vector>

namespace ZvTest
{
// A room host whose answers the test sets, recording the head-up display's calls.
class FakeRoomHost : public IRoomHost
{
public:
    bool IsRoomShared() const override { return shared; }
    const StateSync::WorldState* GetRoomWorldState() const override { return &state; }
    bool IsProjectOpen() const override { return projectOpen; }
    bool IsKeyFrameCapturing() const override { return capturing; }
    TQ::IMaterialFactory* GetRoomMaterialFactory() override { return factory; }
    const TQ::Camera* GetRoomCamera() const override { return camera; }
    glm::vec4 GetGuiColour(const std::string& name) const override
    {
        return name == "GreenTeleport" ? glm::vec4(0.0f, 1.0f, 0.0f, 1.0f) : glm::vec4(1.0f, 0.0f, 1.0f, 1.0f);
    }
    void ShowHudProgressBar() override { hud.push_back("show"); }
    void SetHudProgressValue(float fraction) override { hud.push_back("value " + std::to_string(fraction)); }
    void HideHudProgressBar() override { hud.push_back("hide"); }

    // Writes a fixed-record field of the shared state.
    template <typename T>
    void SetShared(size_t offset, T value)
    {
        std::memcpy(state.GetGlobalBytes() + offset, &value, sizeof(T));
    }

    bool shared = false;
    bool projectOpen = false;
    bool capturing = false;
    TQ::IMaterialFactory* factory = nullptr;
    const TQ::Camera* camera = nullptr;
    StateSync::WorldState state;
    std::vector<std::string> hud;
};
} // namespace ZvTest
