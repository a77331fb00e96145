#pragma once

#include "inworld/DisplayViews.h"

class Core;

// The views of Core's first virtual display, as the prompt and the exhibit-mode
// switch show and hide them.
class CoreDisplayViews : public IDisplayViews
{
public:
    explicit CoreDisplayViews(Core& core) : m_core(core) {}

    void SetViewVisible(int view, bool visible) override;

private:
    Core& m_core;
};
