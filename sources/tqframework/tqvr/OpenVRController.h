#pragma once

#include "tqframework/tqvr/IController.h"

#include <array>
#include <memory>
#include <vector>

namespace OpenVR
{
class Runtime;
}

namespace TQ::VR
{
// A hand controller of the OpenVR runtime, read from the runtime's controller state.
// The Reverb variant (Windows Mixed Reality controllers of the two Reverb models)
// maps its A button, stick and pad to the program's buttons differently. Once its
// device is gone it is detached: it keeps answering its last inputs without asking
// the runtime.
class OpenVRController : public IController
{
public:
    enum Variant
    {
        ViveVariant,
        ReverbVariant,
    };
    // Longest pulse the runtime takes at once, in microseconds.
    static constexpr int32_t kMaxPulse = 3999;

    OpenVRController(std::string name, int index, std::shared_ptr<OpenVR::Runtime> runtime, Variant variant);

    const std::vector<glm::vec2>& GetAxes() const override;
    const std::vector<int32_t>& GetButtonStates() const override;
    // Axis 0 to 4; another axis is refused with a log line.
    void SetVibration(float strength, int axis) override;
    // Sends at most one pulse per axis.
    void Update(float dt) override;

    void Detach() { m_detached = 1; }
    bool IsDetached() const { return m_detached != 0; }
    Variant GetVariant() const { return m_variant; }
    const std::array<int32_t, 5>& GetPendingPulses() const { return m_pending; }

private:
    void ReadState() const;

    mutable std::vector<int32_t> m_buttons = std::vector<int32_t>(5, 0);
    std::shared_ptr<OpenVR::Runtime> m_runtime;
    uint8_t m_detached = 0;
    mutable std::vector<glm::vec2> m_axes;
    std::array<int32_t, 5> m_pending{};
    Variant m_variant;
};

// strength x 1000, truncated, as a pulse length; nothing for a value that is not a
// positive finite number.
int32_t PulseFromStrength(float strength);
} // namespace TQ::VR
