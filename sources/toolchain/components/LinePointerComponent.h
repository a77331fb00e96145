#pragma once

#include "toolchain/ToolComponent.h"

// The controller's pointing ray. Its siblings find it and draw the ray through it;
// it is the only thing it adds to a tool, so it is never hidden.
class LinePointerComponent : public ToolComponent
{
public:
    using ToolComponent::ToolComponent;
    bool IsHidden() const override { return false; }
};
