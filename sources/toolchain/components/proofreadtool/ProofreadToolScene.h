#pragma once

#include "toolchain/components/DefaultToolScene.h"
#include "toolchain/components/TouchpadDial.h"
#include "toolchain/components/proofreadtool/DialModelParts.h"

// The proofread tool's scene: the controller model with a two-ring dial shown by
// its "trackpad" and "arrow" parts. The dial is not engaged by touch; it settles on
// its slots.
class ProofreadToolScene : public DefaultToolScene
{
public:
    static constexpr int kRingZeroSlots = 4;
    static constexpr int kRingOneSlots = 50;
    static constexpr int kRingOneStartSlot = 6;

    explicit ProofreadToolScene(Tool* tool);

    void Init(const pugi::xml_node& element) override;
    void Update(float seconds) override;
    void LoadControllerModel(bool right) override;
    void DrawAttachedModel(ControllerModel& model, RenderQueue& queue, TQ::VR::IControllerPtr controller) override;

    TouchpadDial<2>& GetDial() { return m_dial; }

private:
    TouchpadDial<2> m_dial;
    DialModelParts m_parts;
};
