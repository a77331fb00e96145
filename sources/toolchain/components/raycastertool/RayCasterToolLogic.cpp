#include "toolchain/components/raycastertool/RayCasterToolLogic.h"

#include "foundation/raycaster/RayCaster.h"
#include "projects/ITransformation.h"
#include "toolchain/RadialMenuTexts.h"
#include "toolchain/Tool.h"
#include "toolchain/components/radialmenu/RadialMenuComponent.h"
#include "toolchain/components/raycastertool/CoreRayCasterToolHost.h"
#include "tqframework/GLHelpers.h"
#include "tqframework/logging/Logging.h"
#include "tqframework/tqtexture/TextureManager.h"

#include <glm/gtc/matrix_transform.hpp>

#include <algorithm>
#include <cmath>

using TQ::VR::IController;

const std::array<const char*, 4> RayCasterToolLogic::kRadialIcons = {
    "Drone_SelfieStickUP.pvr",
    "Drone_SelfieStickDOWN.pvr",
    "Cutplane_ResetCut.pvr",
    "roiButton.pvr",
};

namespace
{
bool IsFinite(const glm::mat4& m)
{
    for (int c = 0; c < 4; ++c)
        for (int r = 0; r < 4; ++r)
            if (!std::isfinite(m[c][r]))
                return false;
    return true;
}

// The fixed turn of a locked mode: axial +90 degrees about x, sagittal +90 degrees
// about z, coronal none.
glm::mat4 LockRotation(int mode)
{
    glm::mat4 r(1.0f);
    if (mode == RayCasterToolLogic::Axial)
    {
        r[1] = glm::vec4(0.0f, 0.0f, 1.0f, 0.0f);
        r[2] = glm::vec4(0.0f, -1.0f, 0.0f, 0.0f);
    }
    else if (mode == RayCasterToolLogic::Sagittal)
    {
        r[0] = glm::vec4(0.0f, 1.0f, 0.0f, 0.0f);
        r[1] = glm::vec4(-1.0f, 0.0f, 0.0f, 0.0f);
    }
    return r;
}

// The volume's axis a locked mode measures along, from the project's transform.
glm::vec4 LockedAxis(int mode, const glm::mat4& transform)
{
    switch (mode)
    {
    case RayCasterToolLogic::Axial:
        return -transform[2];
    case RayCasterToolLogic::Sagittal:
        return transform[0];
    case RayCasterToolLogic::Coronal:
        return -transform[1];
    default:
        return glm::vec4(0.0f);
    }
}
} // namespace

RayCasterToolLogic::RayCasterToolLogic(Tool* tool) : ToolComponent(tool)
{
}

RayCasterToolLogic::~RayCasterToolLogic() = default;

void RayCasterToolLogic::SetHost(std::shared_ptr<IRayCasterToolHost> host)
{
    m_host = std::move(host);
}

IRayCasterToolHost& RayCasterToolLogic::GetHost()
{
    if (!m_host)
        m_host = std::make_shared<CoreRayCasterToolHost>(GetTool()->GetCore());
    return *m_host;
}

void RayCasterToolLogic::Init(const pugi::xml_node& element)
{
    ToolComponent::Init(element);
    // Without a graphics driver there are no textures to load.
    if (TQ::GLEntryPointsLoaded())
        for (size_t i = 0; i < kRadialIcons.size(); ++i)
            m_icons[i] = TextureManager::GetInstance().GetTexture(kRadialIcons[i], true);

    RadialMenuComponent* radial = GetTool()->GetRadialMenu();
    if (!radial)
        return;
    const int directions[] = {RadialDirection::kUp, RadialDirection::kDown, RadialDirection::kLeft,
                              RadialDirection::kRight};
    const char* const texts[] = {"Increase Max Distance", "Decrease Max Distance", "Reset Ray Caster",
                                 "Save Active Site"};
    for (size_t i = 0; i < 4; ++i)
    {
        if (m_icons[i])
            radial->SetButtonIcon(directions[i], m_icons[i]);
        radial->SetButtonText(directions[i], texts[i]);
    }
    const auto stop = [this] {
        m_increasing = false;
        m_decreasing = false;
    };
    radial->SetButtonCallback(RadialDirection::kUp, BaseRadialMenuComponent::OnSelect, [this] {
        m_increasing = true;
        m_decreasing = false;
    });
    radial->SetButtonCallback(RadialDirection::kDown, BaseRadialMenuComponent::OnSelect, [this] {
        m_increasing = false;
        m_decreasing = true;
    });
    for (const int direction : {RadialDirection::kUp, RadialDirection::kDown})
    {
        radial->SetButtonCallback(direction, BaseRadialMenuComponent::OnDeselect, stop);
        radial->SetButtonCallback(direction, BaseRadialMenuComponent::OnRelease, stop);
    }
    radial->SetButtonCallback(RadialDirection::kLeft, BaseRadialMenuComponent::OnRelease, [this] { ResetSite(); });
    radial->SetButtonCallback(RadialDirection::kRight, BaseRadialMenuComponent::OnRelease,
                              [this] { SaveActiveSite(); });
}

float RayCasterToolLogic::SnapWidth(float width, double step)
{
    if (step > double(width))
        return float(step);
    const float t = float(step * 0.5 + double(width));
    return float(double(t) - std::fmod(double(t), step));
}

bool RayCasterToolLogic::ApplyWidth(float width)
{
    float stackX = 0.0f;
    float voxelX = 0.0f;
    if (!GetHost().GetMainProjectExtent(stackX, voxelX))
        return false;
    // The share of one voxel in the project's x extent.
    const float voxels = stackX / voxelX;
    const double step = 1.0 / double(voxels);
    if (!std::isfinite(step) || step <= 0.0)
    {
        if (!m_badStepLogged)
            LogMessage(LogWarning, "The ray caster tool keeps its site width: the project's x extent %g and voxel "
                                   "size %g give no voxel step.",
                       double(stackX), double(voxelX));
        m_badStepLogged = true;
        return false;
    }
    m_badStepLogged = false;
    const float snapped = SnapWidth(width, step);
    m_siteSize.x = snapped;
    m_siteSize.z = snapped;
    return true;
}

void RayCasterToolLogic::SetSiteWidth(float width)
{
    if (!std::isfinite(width))
    {
        LogMessage(LogWarning, "The ray caster tool ignores a site width that is not a number.");
        return;
    }
    ApplyWidth(width);
}

void RayCasterToolLogic::MarkBothMenus(RayCaster& rayCaster)
{
    rayCaster.SetMenuRefreshFlags({true, true});
}

void RayCasterToolLogic::Update(float /*seconds*/)
{
    IRayCasterToolHost& host = GetHost();
    if (!host.HasProject())
        return;
    ApplyWidth(m_siteSize.x);

    RayCaster* rayCaster = host.GetRayCaster();
    const TQ::VR::IControllerPtr& controller = GetTool()->GetController();
    if (!rayCaster || !controller || rayCaster->IsBusy())
        return;

    // The change is per frame, not per second.
    if (m_increasing)
        m_siteSize.y += kDistanceStep;
    else if (m_decreasing)
        m_siteSize.y -= kDistanceStep;
    if (m_increasing || m_decreasing)
        m_siteSize.y = std::clamp(m_siteSize.y, kMinDistance, kMaxDistance);

    PlaceSite(*rayCaster);
}

void RayCasterToolLogic::PlaceSite(RayCaster& rayCaster)
{
    IRayCasterToolHost& host = GetHost();
    ITransformation* transformation = host.GetTransformation();
    const TQ::VR::IControllerPtr& controller = GetTool()->GetController();
    if (!transformation || !controller)
        return;

    // The site box spans -1..1 with the rays entering at its y = +1 face: moved down
    // by one along y and z, the entry face sits at the controller and the box reaches
    // away from the hand along its own z.
    const float s = transformation->GetScale() / transformation->GetInverseMaxExtent();
    const glm::vec3 size = m_siteSize;
    const glm::mat4 box = glm::translate(glm::scale(glm::mat4(1.0f), s * size), glm::vec3(0.0f, -1.0f, -1.0f));

    const glm::mat4 inverse = transformation->GetCorrectedInverseTransform();
    const glm::vec4 tip = inverse * glm::vec4(GetControllerWorldPosition(controller), 1.0f);
    const glm::mat4 world = GetControllerWorldOrientation(controller);

    glm::mat4 frame;
    bool flipped = false;
    const int mode = m_rayLockMode;
    if (mode >= Axial && mode <= Coronal)
    {
        frame = LockRotation(mode) * inverse * transformation->GetRotation();
        const glm::vec4 axis = LockedAxis(mode, transformation->GetTransform());
        const glm::vec4 pointing = world * glm::vec4(0.0f, -1.0f, 0.0f, 0.0f);
        flipped = glm::dot(axis, pointing) < 0.0f;
    }
    else
        frame = inverse * world;
    frame[3] = tip;

    // A half turn about the box's x axis keeps the rays on the controller's side of
    // the locked axis.
    const glm::mat4 halfTurn = glm::scale(glm::mat4(1.0f), glm::vec3(1.0f, -1.0f, -1.0f));
    const glm::mat4 placement = flipped ? frame * halfTurn * box : frame * box;
    if (!IsFinite(placement))
        return;
    m_controllerFrame = frame;
    m_flipped = flipped;
    m_sitePlacement = placement;

    if (!rayCaster.IsExportRequested())
        rayCaster.DrawSites(m_sitePlacement, host.GetGeometrySharer());
}

bool RayCasterToolLogic::ButtonReleased(TQ::VR::IControllerPtr /*controller*/, TQ::VR::IControllerPtr /*other*/,
                                        IController::Button button)
{
    if (button != IController::Trigger)
        return false;
    IRayCasterToolHost& host = GetHost();
    if (!host.HasProject() || !GetTool()->GetController())
        return false;
    RayCaster* rayCaster = host.GetRayCaster();
    if (!rayCaster)
    {
        LogMessage(LogWarning, "The ray caster tool cannot cast: the current project has no ray caster.");
        return false;
    }
    // The site waits for the cast in progress.
    if (rayCaster->IsBusy())
        return false;

    const int state = host.GetClientState();
    if (state == IRayCasterToolHost::kClientConnected)
    {
        // The shared state carries the cast.
        host.SendRayCasterSaved(false);
        host.SendRayCasterTransform(m_sitePlacement);
        if (rayCaster->GetSkipPreview())
            host.SendRayCasterSaved(true);
    }
    else
    {
        if (state == IRayCasterToolHost::kClientRecording)
        {
            host.SendRayCasterSaved(false);
            host.SendRayCasterTransform(m_sitePlacement);
        }
        rayCaster->SetModelMatrix(m_sitePlacement);
        rayCaster->SetCasting(true);
        host.RequestIntensityVsDistance();
        MarkBothMenus(*rayCaster);
    }
    if (rayCaster->GetSkipPreview())
        m_savedSiteSize = m_siteSize;
    return true;
}

void RayCasterToolLogic::SaveActiveSite()
{
    IRayCasterToolHost& host = GetHost();
    RayCaster* rayCaster = host.HasProject() ? host.GetRayCaster() : nullptr;
    if (!rayCaster || !rayCaster->GetCasting())
        return;
    const int state = host.GetClientState();
    if (state == IRayCasterToolHost::kClientConnected)
        host.SendRayCasterSaved(true);
    else
    {
        if (state == IRayCasterToolHost::kClientRecording)
            host.SendRayCasterSaved(true);
        const glm::mat4 placement = m_sitePlacement;
        rayCaster->CommitActiveSite();
        rayCaster->BuildResultsText(placement);
        rayCaster->ResetSites();
        MarkBothMenus(*rayCaster);
    }
    m_savedSiteSize = m_siteSize;
}

void RayCasterToolLogic::ResetSite()
{
    IRayCasterToolHost& host = GetHost();
    RayCaster* rayCaster = host.HasProject() ? host.GetRayCaster() : nullptr;
    if (rayCaster)
    {
        const int state = host.GetClientState();
        if (state == IRayCasterToolHost::kClientConnected)
            host.SendRayCasterTransform(glm::mat4(1.0f));
        else
        {
            if (state == IRayCasterToolHost::kClientRecording)
                host.SendRayCasterTransform(glm::mat4(1.0f));
            rayCaster->ResetSites();
            MarkBothMenus(*rayCaster);
        }
    }
    if (const TQ::VR::IControllerPtr& controller = GetTool()->GetController())
        controller->SetVibration(kPulseStrength, 0);
    m_siteSize = m_savedSiteSize;
    m_increasing = false;
    m_decreasing = false;
}
