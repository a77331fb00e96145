#pragma once

#include "toolchain/components/DefaultToolScene.h"
#include "toolchain/components/TouchpadDial.h"

#include <memory>

class IDVIDSliceToolHost;

// The scene of the DVID slice tool: the controller with its touchpad as a six-slot
// dial that steps an anchored slice forward or back by one slot's turn. Frame thread
// only.
class DVIDSliceToolScene : public DefaultToolScene
{
public:
    static constexpr int kDialSlots = 6;

    explicit DVIDSliceToolScene(Tool* tool);
    ~DVIDSliceToolScene() override;

    // The touchpad's touch and its end both arm the dial; every event is consumed.
    bool ButtonTouched(TQ::VR::IControllerPtr controller, TQ::VR::IControllerPtr other,
                       TQ::VR::IController::Button button) override;
    bool ButtonUntouched(TQ::VR::IControllerPtr controller, TQ::VR::IControllerPtr other,
                         TQ::VR::IController::Button button) override;
    void Init(const pugi::xml_node& element) override;
    void Update(float seconds) override;

    // The tool's surroundings; the Core's when none is set.
    void SetHost(std::shared_ptr<IDVIDSliceToolHost> host);
    IDVIDSliceToolHost& GetHost();

    TouchpadDial<1>& GetDial() { return m_dial; }
    int GetLastSlot() const { return m_lastSlot; }
    // +1 for the next slot, -1 for the previous one (around the ring), 0 otherwise.
    static int DialStep(int oldSlot, int newSlot);

private:
    bool Touch(TQ::VR::IController::Button button);

    std::shared_ptr<IDVIDSliceToolHost> m_host;
    TouchpadDial<1> m_dial;
    int m_lastSlot = 0;
};
