#include "toolchain/components/radialmenu/HexaRadialMenuComponent.h"

#include "toolchain/components/radialmenu/RadialMenuGeometry.h"

HexaRadialMenuComponent::HexaRadialMenuComponent(Tool* tool)
    : BaseRadialMenuComponent(tool, {RadialDirection::kUpRight, RadialDirection::kDownRight, RadialDirection::kUpLeft,
                                     RadialDirection::kDownLeft, RadialDirection::kLeft, RadialDirection::kRight})
{
}

int HexaRadialMenuComponent::TouchpadDirection(const glm::vec2& thumb) const
{
    return RadialMenuGeometry::SixDirectionFromTouchpad(thumb);
}
