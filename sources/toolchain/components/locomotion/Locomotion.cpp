#include "toolchain/components/locomotion/Locomotion.h"

#include "configsettings/ConfigManager.h"
#include "core/Core.h"
#include "sharedconstants/VirtualDisplayViews.h"
#include "toolchain/Tool.h"
#include "toolchain/Toolchain.h"
#include "tqframework/camera/VRWorldTransform.h"
#include "tqframework/tqvr/IVRDevice.h"
#include "virtualdisplay/VirtualDisplay.h"
#include "vrselector/VRSelector.h"

#include <glm/geometric.hpp>

#include <algorithm>
#include <cmath>

namespace Locomotion
{
namespace
{
const VRSelector* Selector(const Tool& tool)
{
    const Core* core = tool.GetCore();
    return core ? core->GetVRSelector() : nullptr;
}
} // namespace

TQ::VRWorldTransform* WorldTransform(const Tool& tool)
{
    const Core* core = tool.GetCore();
    return core ? core->GetVRWorldTransform() : nullptr;
}

GeometryRenderer* Renderer(const Tool& tool)
{
    const Core* core = tool.GetCore();
    return core ? core->GetGeometryRenderer() : nullptr;
}

bool IsHeadsetActive(const Tool& tool)
{
    const VRSelector* selector = Selector(tool);
    return selector && selector->ShouldUseVirtualDisplay();
}

int ControllerFamily(const Tool& tool)
{
    const VRSelector* selector = Selector(tool);
    const TQ::VR::IVRDevicePtr device = selector ? selector->GetVR() : nullptr;
    return device ? int(device->GetControllerHardwareType()) : kNoHeadsetFamily;
}

int SelectorState(const Tool& tool)
{
    const VRSelector* selector = Selector(tool);
    return selector ? selector->GetCurrentState() : int(VRSelector::Desktop);
}

bool IsMirrorModeOn(const Tool& tool)
{
    const std::shared_ptr<Toolchain> toolchain = tool.GetToolchain().lock();
    const IToolchainSession* session = toolchain ? toolchain->GetServices().session : nullptr;
    return session && session->IsMirrorModeEnabled();
}

bool IsRadialMenuShown(const Tool& tool, bool hand1)
{
    const Core* core = tool.GetCore();
    const VirtualDisplay* display = core ? core->GetVirtualDisplay() : nullptr;
    const int view = hand1 ? VirtualDisplayViews::kRadialFirst : VirtualDisplayViews::kRadialSecond;
    return display && display->IsViewVisible(view);
}

bool HandOf(const Tool& tool, const TQ::VR::IControllerPtr& controller)
{
    return controller ? controller->GetIsRightHand() : tool.GetHandFlag();
}

bool HandVariable(bool hand1, const std::string& name)
{
    return ConfigManager::GetBoolVariable(((hand1 ? "primary" : "secondary") + name).c_str());
}

int ButtonState(const TQ::VR::IController& controller, TQ::VR::IController::Button button)
{
    const std::vector<int32_t>& states = controller.GetButtonStates();
    const size_t index = size_t(button);
    return index < states.size() ? states[index] : 0;
}

bool IsPressed(const TQ::VR::IController& controller, TQ::VR::IController::Button button)
{
    return (ButtonState(controller, button) & TQ::VR::IController::kPressed) != 0;
}

glm::vec2 StickPosition(const TQ::VR::IController& controller)
{
    const std::vector<glm::vec2>& axes = controller.GetAxes();
    return axes.empty() ? glm::vec2(0.0f) : axes.front();
}

glm::vec3 PointingDirection(const TQ::VRWorldTransform* world, const TQ::VR::IController& controller)
{
    const glm::mat4& orientation = controller.GetOrientation();
    const glm::vec3 back(world ? world->TransformMatrix(orientation)[2] : orientation[2]);
    return -glm::normalize(back);
}

glm::vec3 WorldPosition(const TQ::VRWorldTransform* world, const TQ::VR::IController& controller)
{
    return world ? world->TransformPoint(controller.GetPosition()) : controller.GetPosition();
}

float DegreesFromUp(const glm::vec3& direction)
{
    return std::acos(std::clamp(direction.z, -1.0f, 1.0f)) * kDegreesPerRadian;
}

bool PointsUp(const glm::vec3& pointing)
{
    return DegreesFromUp(pointing) < kPointingUpDegrees;
}

bool IsFinite(const glm::vec3& v)
{
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

bool HasFinitePose(const TQ::VR::IController& controller)
{
    if (!IsFinite(controller.GetPosition()))
        return false;
    const glm::mat4& orientation = controller.GetOrientation();
    for (int column = 0; column < 4; ++column)
        if (!IsFinite(glm::vec3(orientation[column])) || !std::isfinite(orientation[column][3]))
            return false;
    return true;
}
} // namespace Locomotion
