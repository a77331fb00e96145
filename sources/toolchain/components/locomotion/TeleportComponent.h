#pragma once

#include "toolchain/ToolComponent.h"
#include "toolchain/components/locomotion/TeleportPointer.h"

#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>

#include <cstdint>

class ITeleportRoom;

// Lets the user jump through the data world. While the teleport is pressed a dashed
// ray runs from the controller to the floor, a cross marks the aim and the walking
// area is outlined; a release after a hold of more than 100 ms arms the jump, which
// follows 100 ms later when the aim lies in the walking area. In table mode the aim
// snaps to a chair near it, and the jump seats the user there. The swipe states
// press and release it. Frame thread only.
class TeleportComponent : public ToolComponent
{
public:
    // The shortest hold, and the pause after the release, in milliseconds.
    static constexpr int32_t kHoldMilliseconds = 100;
    // An aim this close to a chair snaps onto it.
    static constexpr float kChairSnapDistance = 0.4f;
    // Seated, the eyes end this far above the seat point.
    static constexpr float kSeatedEyeHeight = 1.2f;
    // The aim moved this far since the last pulse gives the next one.
    static constexpr float kHapticStep = 0.3f;
    static constexpr glm::ivec3 kOutsideColour{100, 10, 10};

    using ToolComponent::ToolComponent;

    void Init(const pugi::xml_node& element) override;
    void Update(float seconds) override;
    bool IsHidden() const override { return false; }

    // Starts aiming; nothing in demo mode or mirror mode.
    void TeleportPress();
    // Ends aiming: a hold of more than 100 ms arms the jump, a shorter one cancels it.
    void TeleportUnpress();
    void Clear();
    // Aiming and not yet armed.
    bool IsPressed() const { return m_pressed && !m_armed; }

    const glm::vec3& GetTarget() const { return m_target; }
    const TeleportPointer& GetPointer() const { return m_pointer; }
    bool IsValid() const { return m_valid; }
    bool IsArmed() const { return m_armed; }
    bool IsOnChair() const { return m_onChair; }
    int32_t GetHoldTime() const { return m_holdTime; }

private:
    void Jump();
    void Aim(float seconds);
    // Whether the aim lies in the walking area (m_valid), and its colour before the
    // fade toward straight up.
    glm::ivec3 ValidateAim(ITeleportRoom& room, bool onChair, const glm::ivec3& accent);
    void DrawTarget(GeometryRenderer& renderer, const glm::ivec3& colour) const;
    void DrawWalkingArea(GeometryRenderer& renderer, const glm::vec3& min, const glm::vec3& max,
                         const glm::ivec3& accent) const;
    void SendTutorialEvent(const char* name) const;

    glm::vec3 m_target{0.0f};
    glm::mat4 m_chairTransform{1.0f};
    TeleportPointer m_pointer;
    bool m_pressed = false;
    bool m_valid = false;
    bool m_armed = false;
    bool m_onChair = false;
    // Milliseconds since the last press or release; saturates.
    int32_t m_holdTime = 0;
    glm::vec3 m_lastHapticTarget{0.0f};
};
