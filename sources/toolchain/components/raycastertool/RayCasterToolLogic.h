#pragma once

#include "toolchain/ToolComponent.h"

#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>

#include <array>
#include <memory>

class IRayCasterToolHost;
class RayCaster;

namespace TQ
{
class Texture;
}

// The logic of the ray caster tool. Every frame it holds the measuring box (the
// site) at the controller, sized in whole voxel steps and optionally locked to one of
// the volume's axes; the trigger's release casts the project's ray caster through
// the box (or, in a session, sends the box to the session), and the radial menu
// lengthens or shortens the box, saves the cast site and resets. Frame thread only.
class RayCasterToolLogic : public ToolComponent
{
public:
    enum LockMode
    {
        Unlocked = 0,
        Axial = 1,
        Sagittal = 2,
        Coronal = 3,
    };
    // The radial icons: up, down, left, right.
    static const std::array<const char*, 4> kRadialIcons;
    static constexpr float kDistanceStep = 0.0025f;
    static constexpr float kMinDistance = 0.0025f;
    static constexpr float kMaxDistance = 0.5f;
    static constexpr float kPulseStrength = 2.0f;

    explicit RayCasterToolLogic(Tool* tool);
    ~RayCasterToolLogic() override;

    bool ButtonReleased(TQ::VR::IControllerPtr controller, TQ::VR::IControllerPtr other,
                        TQ::VR::IController::Button button) override;
    void Init(const pugi::xml_node& element) override;
    void Update(float seconds) override;
    bool IsHidden() const override { return false; }

    // The tool's surroundings; the Core's when none is set.
    void SetHost(std::shared_ptr<IRayCasterToolHost> host);
    IRayCasterToolHost& GetHost();

    float GetSiteWidth() const { return m_siteSize.x; }
    // Sets x and z of the site from a menu value, in whole voxel steps of the main
    // project; nothing changes without one.
    void SetSiteWidth(float width);
    int GetRayLockMode() const { return m_rayLockMode; }
    // Any value is kept; one outside 0..3 places the site as unlocked.
    void SetRayLockMode(int mode) { m_rayLockMode = mode; }

    // The radial buttons "Reset Ray Caster" and "Save Active Site".
    void ResetSite();
    void SaveActiveSite();

    // The width snapped to whole multiples of the voxel step (at least one step).
    static float SnapWidth(float width, double step);

    const glm::vec3& GetSiteSize() const { return m_siteSize; }
    void SetSiteSize(const glm::vec3& size) { m_siteSize = size; }
    const glm::vec3& GetSavedSiteSize() const { return m_savedSiteSize; }
    const glm::mat4& GetSitePlacement() const { return m_sitePlacement; }
    const glm::mat4& GetControllerFrame() const { return m_controllerFrame; }
    bool IsIncreasing() const { return m_increasing; }
    bool IsDecreasing() const { return m_decreasing; }
    bool IsFlipped() const { return m_flipped; }

private:
    // Snaps the width against the main project's voxel step; false without one.
    bool ApplyWidth(float width);
    void PlaceSite(RayCaster& rayCaster);
    void MarkBothMenus(RayCaster& rayCaster);

    std::shared_ptr<IRayCasterToolHost> m_host;
    glm::mat4 m_sitePlacement{1.0f};
    glm::mat4 m_controllerFrame{1.0f};
    glm::vec3 m_siteSize{0.015f, 0.08f, 0.015f};
    glm::vec3 m_savedSiteSize{0.015f, 0.08f, 0.015f};
    bool m_increasing = false;
    bool m_decreasing = false;
    bool m_flipped = false;
    int m_rayLockMode = Unlocked;
    // A bad voxel step is logged once, not every frame.
    bool m_badStepLogged = false;
    std::array<std::shared_ptr<TQ::Texture>, 4> m_icons;
};
