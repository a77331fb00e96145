#pragma once

#include "platform/ovr/OvrRuntime.h"
#include "tqframework/tqvr/IController.h"

#include <array>
#include <memory>
#include <vector>

namespace TQ::VR
{
// A Touch controller of the Oculus runtime. Its hand is the right-hand flag, which
// picks the right or left entries of the runtime's input state; it answers from the
// copy of that state taken each frame. Only axis 0 drives the motor.
class OculusController : public IController
{
public:
    static constexpr float kHandTriggerPressed = 0.3f;
    static constexpr float kIndexTriggerPressed = 0.1f;

    OculusController(std::string name, int index, std::shared_ptr<Ovr::Runtime> runtime, Ovr::Session session);

    const std::vector<glm::vec2>& GetAxes() const override;
    const std::vector<int32_t>& GetButtonStates() const override;
    // Axis 0 to 4; another axis is refused with a log line.
    void SetVibration(float strength, int axis) override;
    // Runs the motor while a pulse is pending and counts it down by dt.
    void Update(float dt) override;

    // The hand's pose in the runtime's frame, turned into the world.
    void SetPose(const Ovr::Posef& pose);
    void SetInputState(const Ovr::InputState& state) { m_input = state; }
    int32_t GetPendingVibration() const { return m_pending[0]; }

private:
    int Hand() const { return GetIsRightHand() ? Ovr::HandRight : Ovr::HandLeft; }

    mutable std::vector<int32_t> m_buttons = std::vector<int32_t>(5, 0);
    mutable std::vector<glm::vec2> m_axes = std::vector<glm::vec2>(3, glm::vec2(0.0f));
    Ovr::InputState m_input{};
    std::array<int32_t, 5> m_pending{};
    std::shared_ptr<Ovr::Runtime> m_runtime;
    Ovr::Session m_session = nullptr;
};

// A runtime pose as a world matrix: rotation and translation after the change of basis.
glm::mat4 WorldPose(const Ovr::Posef& pose);
} // namespace TQ::VR
