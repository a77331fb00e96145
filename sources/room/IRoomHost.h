#pragma once

#include <glm/vec4.hpp>

#include <string>

namespace StateSync
{
class WorldState;
}

namespace TQ
{
class Camera;
class IMaterialFactory;
} // namespace TQ

// What the virtual room asks of the application around it. Every answer has a
// neutral default, so a room can stand alone (tools, tests).
class IRoomHost
{
public:
    virtual ~IRoomHost() = default;

    // The room follows the shared state: a session is connected, or a narration
    // plays or is paused.
    virtual bool IsRoomShared() const { return false; }
    // The shared state the room reads while shared; null when there is none.
    virtual const StateSync::WorldState* GetRoomWorldState() const { return nullptr; }
    virtual bool IsProjectOpen() const { return false; }
    // A key-frame video is being captured.
    virtual bool IsKeyFrameCapturing() const { return false; }

    // Model materials and the camera the furniture is drawn with.
    virtual TQ::IMaterialFactory* GetRoomMaterialFactory() { return nullptr; }
    virtual const TQ::Camera* GetRoomCamera() const { return nullptr; }
    // A colour variable of the GUI ("Accent", "GreenTeleport"), components 0..1.
    virtual glm::vec4 GetGuiColour(const std::string& /*name*/) const { return glm::vec4(1.0f); }

    // The head-up display's copy of the host's progress bar.
    virtual void ShowHudProgressBar() {}
    virtual void SetHudProgressValue(float /*fraction*/) {}
    virtual void HideHudProgressBar() {}
};
