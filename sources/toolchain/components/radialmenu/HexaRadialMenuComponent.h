#pragma once

#include "toolchain/components/radialmenu/BaseRadialMenuComponent.h"

// The six-direction radial menu: UpLeft, UpRight, Left, Right, DownLeft and DownRight.
class HexaRadialMenuComponent : public BaseRadialMenuComponent
{
public:
    explicit HexaRadialMenuComponent(Tool* tool);
    std::string GetMenuFileName() const override { return "HexaRadialMenu.xml"; }

protected:
    int TouchpadDirection(const glm::vec2& thumb) const override;
};
