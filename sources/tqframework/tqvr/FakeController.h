#pragma once

#include "tqframework/tqvr/IController.h"

#include <string>
#include <vector>

namespace TQ::VR
{
// A hand controller without hardware: code sets its pose, which is taken exactly as
// given, with no smoothing. It never vibrates and has no inputs; the desktop null
// device's controllers report the idle inputs of a real controller instead (two
// resting axes, five untouched buttons) so that its callers see the usual lists.
class FakeController : public IController
{
public:
    FakeController(std::string name, int index, bool idleInputs = false)
        : IController(std::move(name), index), m_idleInputs(idleInputs)
    {
    }

    const std::vector<glm::vec2>& GetAxes() const override;
    const std::vector<int32_t>& GetButtonStates() const override;
    void SetVibration(float, int) override {}
    void SetPosition(const glm::vec3& position) override { m_position = position; }
    void SetTransform(const glm::mat4& transform) override { m_transform = transform; }

private:
    bool m_idleInputs = false;
};
} // namespace TQ::VR
