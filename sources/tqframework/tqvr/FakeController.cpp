#include "tqframework/tqvr/FakeController.h"

namespace TQ::VR
{
const std::vector<glm::vec2>& FakeController::GetAxes() const
{
    static const std::vector<glm::vec2> s_none;
    static const std::vector<glm::vec2> s_resting(2, glm::vec2(0.0f));
    return m_idleInputs ? s_resting : s_none;
}

const std::vector<int32_t>& FakeController::GetButtonStates() const
{
    static const std::vector<int32_t> s_none;
    static const std::vector<int32_t> s_untouched(5, 0);
    return m_idleInputs ? s_untouched : s_none;
}
} // namespace TQ::VR
