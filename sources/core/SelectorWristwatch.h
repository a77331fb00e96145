#pragma once

#include "inworld/Wristwatch.h"
#include "vrselector/VRSelectorServices.h"

// The VR selector's view of the wristwatch: the headset's controller family.
class SelectorWristwatch : public ISelectorWristwatch
{
public:
    explicit SelectorWristwatch(Wristwatch& watch) : m_watch(watch) {}

    void SetControllerHardware(TQ::VR::ControllerHardware hardware) override { m_watch.SetDeviceType(int(hardware)); }

private:
    Wristwatch& m_watch;
};
