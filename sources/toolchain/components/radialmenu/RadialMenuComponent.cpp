#include "toolchain/components/radialmenu/RadialMenuComponent.h"

#include "toolchain/components/radialmenu/RadialMenuGeometry.h"

RadialMenuComponent::RadialMenuComponent(Tool* tool)
    : BaseRadialMenuComponent(tool, {RadialDirection::kUp, RadialDirection::kDown, RadialDirection::kLeft,
                                     RadialDirection::kRight})
{
}

int RadialMenuComponent::TouchpadDirection(const glm::vec2& thumb) const
{
    return RadialMenuGeometry::FourDirectionFromTouchpad(thumb);
}
