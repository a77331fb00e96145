#pragma once

#include "toolchain/ToolComponent.h"

#include <cstdint>
#include <memory>

class IProofreadToolHost;

// The logic of the skeleton proofread tool. Each frame it picks the ready
// proofreading node nearest to the controller tip and highlights it; the trigger
// marks that node visited (a leaf also moves the user on to the next open branch),
// a short touchpad click moves on, and holding the touchpad undoes a visit every
// 0.75 s. It works on the main project only. Frame thread only.
class ProofreadToolLogic : public ToolComponent
{
public:
    // A node is within reach while its surface is nearer than this, in the room.
    static constexpr float kReach = 0.01f;
    // A click is shorter than this; a longer trigger hold does nothing on release.
    static constexpr float kClickSeconds = 1.0f;
    static constexpr float kUndoSeconds = 0.75f;
    // Said on the head-up display when the tool is picked while proofreading is off.
    static constexpr const char* kOffMessage = "Skeleton proofreading is off:\nset \"skeletonProofreading\" to True "
                                               "in config.xml\nand open the project again";
    static constexpr int kOffMessageMs = 6000;
    // Small enough for its longest line to stand inside the window.
    static constexpr float kOffMessageScale = 0.0003f;

    explicit ProofreadToolLogic(Tool* tool);
    ~ProofreadToolLogic() override;

    bool ButtonPressed(TQ::VR::IControllerPtr controller, TQ::VR::IControllerPtr other,
                       TQ::VR::IController::Button button) override;
    bool ButtonReleased(TQ::VR::IControllerPtr controller, TQ::VR::IControllerPtr other,
                        TQ::VR::IController::Button button) override;
    void Update(float seconds) override;
    // Says what to turn on when the skeletons were loaded with proofreading off.
    void Picked() override;
    bool IsHidden() const override { return false; }
    // The highlight of the nearest node.
    void DrawNearestNode(const TQ::VR::IControllerPtr& controller);

    int64_t GetNearestNode() const { return m_nearestNode; }
    bool IsTriggerHeld() const { return m_triggerHeld; }
    bool IsTouchpadHeld() const { return m_touchpadHeld; }
    bool IsLongPress() const { return m_longPress; }

    // The surroundings: the Core's own unless replaced (null restores them).
    void SetHost(std::shared_ptr<IProofreadToolHost> host);
    IProofreadToolHost& GetHost() { return *m_host; }

private:
    int64_t m_nearestNode = -1;
    bool m_triggerHeld = false;
    float m_triggerSeconds = 0.0f;
    bool m_touchpadHeld = false;
    float m_touchpadSeconds = 0.0f;
    bool m_longPress = false;
    std::shared_ptr<IProofreadToolHost> m_host;
};
