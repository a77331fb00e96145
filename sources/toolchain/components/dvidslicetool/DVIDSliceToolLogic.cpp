#include "toolchain/components/dvidslicetool/DVIDSliceToolLogic.h"

#include "configsettings/ConfigManager.h"
#include "core/Core.h"
#include "projects/ITransformation.h"
#include "toolchain/Tool.h"
#include "toolchain/components/dvidslicetool/CoreDVIDSliceToolHost.h"
#include "tqframework/camera/VRWorldTransform.h"
#include "tqframework/logging/Logging.h"

#include <glm/geometric.hpp>
#include <glm/mat3x3.hpp>

#include <cmath>

using TQ::VR::IController;

namespace
{
bool IsFiniteVec(const glm::vec3& v)
{
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}
} // namespace

DVIDSliceToolLogic::DVIDSliceToolLogic(Tool* tool) : ToolComponent(tool)
{
}

DVIDSliceToolLogic::~DVIDSliceToolLogic() = default;

void DVIDSliceToolLogic::SetHost(std::shared_ptr<IDVIDSliceToolHost> host)
{
    m_host = std::move(host);
}

IDVIDSliceToolHost& DVIDSliceToolLogic::GetHost() const
{
    if (!m_host)
        m_host = std::make_shared<CoreDVIDSliceToolHost>(GetTool()->GetCore());
    return *m_host;
}

std::string DVIDSliceToolLogic::HandKey(const char* stem, const TQ::VR::IControllerPtr& controller)
{
    return std::string(stem) + (controller && controller->GetIsRightHand() ? "R" : "L");
}

bool DVIDSliceToolLogic::IsRestricted() const
{
    const IDVIDSliceToolHost& host = GetHost();
    return host.HasMainProject() && !host.IsOpen();
}

bool DVIDSliceToolLogic::ButtonPressed(TQ::VR::IControllerPtr /*controller*/, TQ::VR::IControllerPtr /*other*/,
                                       IController::Button button)
{
    if (button == IController::Trigger)
    {
        m_triggerHeld = true;
        return true;
    }
    if (button == IController::Pad)
    {
        m_touchpadHeld = true;
        m_touchpadTime = 0.0f;
        return true;
    }
    return false;
}

bool DVIDSliceToolLogic::ButtonReleased(TQ::VR::IControllerPtr /*controller*/, TQ::VR::IControllerPtr /*other*/,
                                        IController::Button button)
{
    IDVIDSliceToolHost& host = GetHost();
    if (button == IController::Trigger)
    {
        m_triggerHeld = false;
        if (!host.HasMainProject())
            return false;
        PlaceSlice();
        return true;
    }
    if (button == IController::Pad)
    {
        m_touchpadHeld = false;
        if (host.HasMainProject())
            host.SetSliceAnchored(!host.IsSliceAnchored());
    }
    return false;
}

void DVIDSliceToolLogic::PlaceSlice()
{
    IDVIDSliceToolHost& host = GetHost();
    const TQ::VR::IControllerPtr& controller = GetTool()->GetController();
    ITransformation* transformation = host.HasMainProject() ? host.GetTransformation() : nullptr;
    if (!controller || !transformation)
        return;

    const glm::mat4& orientation = controller->GetOrientation();
    glm::vec3 offset(0.0f);
    if (host.GetVRSelectorState() == IDVIDSliceToolHost::kOculusState)
        offset = glm::vec3(orientation * glm::vec4(0.0f, 0.0f, -kOculusTipOffset, 1.0f));
    const Core* core = GetTool()->GetCore();
    const TQ::VRWorldTransform* world = core ? core->GetVRWorldTransform() : nullptr;
    const glm::mat4 w = world ? world->TransformMatrix(orientation) : orientation;
    const glm::vec3 position = controller->GetPosition() + offset;
    const glm::vec3 p = world ? world->TransformPoint(position) : position;

    const glm::mat3 inverse(transformation->GetInverseTransform());
    const glm::vec3 u = glm::normalize(inverse * -glm::vec3(w[0]));
    const glm::vec3 v = glm::normalize(inverse * -glm::vec3(w[2]));
    const TransformationRay ray = transformation->TransformRay({p, glm::vec3(w[1])});
    const glm::vec3 n = glm::normalize(ray.direction);

    const int size = ConfigManager::GetIntVariable(HandKey("sliceSize", controller).c_str());
    const int distance = ConfigManager::GetIntVariable(HandKey("sliceDist", controller).c_str());
    // The slice's corner sits at the controller.
    const glm::vec3 centre = ray.origin + u * (float(size) * 0.5f) + v * (float(size) * 0.5f);
    const glm::vec3 q = centre + n * (float(distance) * 0.01f / transformation->GetScale());
    if (size < 1 || !IsFiniteVec(centre) || !IsFiniteVec(n) || !IsFiniteVec(u) || !IsFiniteVec(v) || !IsFiniteVec(q))
    {
        LogMessage(LogWarning, "The DVID slice tool asks for no slice: size %d or the controller's pose is unusable.",
                   size);
        return;
    }
    host.SetCutPlane(glm::vec4(-n, glm::dot(n, q)));

    DVIDSliceParams slice;
    slice.centre = centre;
    slice.step = n;
    slice.width = size;
    slice.height = size;
    // Unit axes: one voxel per pixel.
    slice.firstAxis = u;
    slice.secondAxis = v;
    host.RequestSlice(slice);
    host.SetSliceAnchored(true);
    host.SetSliceShown(true);
}

void DVIDSliceToolLogic::Update(float seconds)
{
    IDVIDSliceToolHost& host = GetHost();
    if (!host.HasMainProject())
        return;
    const TQ::VR::IControllerPtr& controller = GetTool()->GetController();

    if (m_touchpadHeld && host.IsSliceShown())
    {
        m_touchpadTime += seconds;
        if (m_touchpadTime > kHideSeconds)
        {
            m_touchpadTime = 0.0f;
            if (controller)
                controller->SetVibration(kHidePulse, 0);
            host.SetSliceShown(false);
        }
    }

    if (!controller)
        return;
    if (host.IsOpen())
    {
        ITransformation* transformation = host.GetTransformation();
        if (!transformation)
            return;
        const glm::vec3 tip = transformation->TransformPointToLocal(GetControllerTip(controller));
        if (!host.IsSliceAnchored())
        {
            // Whole steps along the normal.
            const int steps = int(std::trunc(glm::dot(tip - m_lastTip, host.GetSliceNormal())));
            if (steps != 0)
                host.StepSlice(steps);
        }
        m_lastTip = tip;
        if (m_triggerHeld)
            PlaceSlice();
        return;
    }
    // Above the tip, turned with the room.
    const Core* core = GetTool()->GetCore();
    const TQ::VRWorldTransform* world = core ? core->GetVRWorldTransform() : nullptr;
    glm::vec3 up(controller->GetTransform() * glm::vec4(0.0f, 0.01f, 0.0f, 0.0f));
    if (world)
        up = glm::vec3(world->TransformMatrix(glm::mat4(1.0f)) * glm::vec4(up, 0.0f));
    host.DrawHint(GetControllerTip(controller) + up);
}
