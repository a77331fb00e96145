#pragma once

#include "toolchain/components/radialmenu/BaseRadialMenuComponent.h"

// The four-direction radial menu: Up, Down, Left and Right. Tool::GetRadialMenu finds it.
class RadialMenuComponent : public BaseRadialMenuComponent
{
public:
    explicit RadialMenuComponent(Tool* tool);
    std::string GetMenuFileName() const override { return "RadialMenu.xml"; }

protected:
    int TouchpadDirection(const glm::vec2& thumb) const override;
};
