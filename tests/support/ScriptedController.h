#pragma once

#include "tqframework/tqvr/IController.h"

#include <glm/mat4x4.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace ZvTest
{
// A hand controller whose room pose, tip and buttons the test sets: the transform
// and the tip are returned exactly as scripted, with no tilt and no smoothing.
class ScriptedController : public TQ::VR::IController
{
public:
    explicit ScriptedController(std::string name = "scripted", int index = 0)
        : IController(std::move(name), index), m_buttons(5, 0), m_axes(5, glm::vec2(0.0f))
    {
    }

    // Points the controller from the tip along the direction (its negated z axis).
    void Aim(const glm::vec3& tip, const glm::vec3& direction)
    {
        const glm::vec3 back = -glm::normalize(direction);
        const glm::vec3 helper = std::abs(back.z) < 0.99f ? glm::vec3(0, 0, 1) : glm::vec3(0, 1, 0);
        const glm::vec3 right = glm::normalize(glm::cross(helper, back));
        const glm::vec3 up = glm::cross(back, right);
        m_room = glm::mat4(glm::vec4(right, 0), glm::vec4(up, 0), glm::vec4(back, 0), glm::vec4(tip, 1));
        m_tip = tip;
        m_position = tip;
        m_transform = m_room;
    }
    void SetButton(int button, int32_t state) { m_buttons.at(static_cast<size_t>(button)) = state; }

    glm::mat4 GetTransform() const override { return m_room; }
    glm::vec3 GetTipPosition() const override { return m_tip; }
    const std::vector<glm::vec2>& GetAxes() const override { return m_axes; }
    const std::vector<int32_t>& GetButtonStates() const override { return m_buttons; }
    void SetVibration(float strength, int axis) override { vibrations.push_back({strength, axis}); }
    void SetPosition(const glm::vec3& position) override { m_position = position; }
    void SetTransform(const glm::mat4& transform) override { m_transform = m_room = transform; }

    std::vector<std::pair<float, int>> vibrations;

private:
    glm::mat4 m_room{1.0f};
    glm::vec3 m_tip{0.0f};
    std::vector<int32_t> m_buttons;
    std::vector<glm::vec2> m_axes;
};

inline std::shared_ptr<ScriptedController> MakeScriptedController(const std::string& name = "scripted")
{
    return std::make_shared<ScriptedController>(name);
}
} // namespace ZvTest
