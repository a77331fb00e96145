#pragma once

#include "tqframework/tqvr/VRTypes.h"

#include <glm/mat4x4.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include <utility>

class GeometryRenderer;
class MenuStateMachine;
class VRSelector;

namespace TQ
{
class Camera;
}

namespace TQ::VR
{
class IVRDevice;
}

// The desktop mouse as a pointing ray into the scene: the cursor is mapped into
// the eye image under it, unprojected through that eye's projection and the
// desktop camera's view, and starts at that eye. While the left button is held and
// a headset is in use the ray is drawn as a beam. Frame thread only.
class MonitorLaser
{
public:
    // Device states of the headset selector: desktop and monitor-only views, then
    // the headsets; 2 is the headset whose mirror carries its lens distortion.
    static constexpr int kLensDistortedMirrorState = 2;

    // The desktop camera unprojects the cursor; the beam is drawn with the renderer
    // while no menu is open; the VR selector tells which mirror the window shows and
    // whether a headset is in use. Each may be null (the desktop view, no headset);
    // the owner keeps them alive.
    explicit MonitorLaser(const TQ::Camera* camera = nullptr, const MenuStateMachine* menus = nullptr,
                          GeometryRenderer* renderer = nullptr, const VRSelector* selector = nullptr);

    // The frame drawing hands over each eye's camera after drawing it.
    void SetEyePosition(int eye, const glm::vec3& position);
    void SetEyeProjection(int eye, const glm::mat4& projection);

    // The cursor in the application's normalised form ((2x - W) / H, 1 - 2y / H)
    // and the desktop's buffer sizes. Nothing changes while the window has no area.
    void OnMouseMove(const glm::vec2& cursor, const TQ::ScreenBufferSizes& sizes);
    // Device coordinates of the whole window to those of the eye image under them.
    std::pair<glm::vec2, int> MapToEye(const glm::vec2& point) const;
    // The same for a given mirror: side by side or stacked, with or without the
    // lens distortion of the selector state above.
    static std::pair<glm::vec2, int> MapToEye(const glm::vec2& point, TQ::VR::IVRDevice* device, int selectorState);

    const glm::vec3& GetPosition() const { return m_origin; }
    const glm::vec3& GetDirection() const { return m_direction; }
    void SetPressed(bool pressed) { m_pressed = pressed; }
    bool GetPressed() const { return m_pressed; }

    void Update();

private:
    glm::vec3 m_origin{0.0f};
    glm::vec3 m_direction{0.0f};
    glm::ivec3 m_colour{0, 225, 255};
    glm::vec3 m_eyePositions[2] = {glm::vec3(0.0f), glm::vec3(0.0f)};
    glm::mat4 m_eyeProjections[2] = {glm::mat4(1.0f), glm::mat4(1.0f)};
    float m_beamSize = 0.002f;
    bool m_pressed = false;
    const TQ::Camera* m_camera = nullptr;
    const MenuStateMachine* m_menus = nullptr;
    GeometryRenderer* m_renderer = nullptr;
    const VRSelector* m_selector = nullptr;
};
