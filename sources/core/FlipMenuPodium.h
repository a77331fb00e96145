#pragma once

#include "inworld/FlipMenuHost.h"
#include "inworld/Podium.h"

// The flip menu's view of the podium: its "Podium" button shows and switches
// whether the desk is enabled.
class FlipMenuPodium : public IFlipMenuPodium
{
public:
    explicit FlipMenuPodium(Podium& podium) : m_podium(podium) {}

    bool GetIsEnabled() const override { return m_podium.GetIsEnabled(); }
    void SetIsEnabled(bool enabled) override { m_podium.SetIsEnabled(enabled); }

private:
    Podium& m_podium;
};
