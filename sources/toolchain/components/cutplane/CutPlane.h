#pragma once

#include "toolchain/ToolComponent.h"

#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include <array>
#include <memory>
#include <string>
#include <vector>

class Core;
class CutPlaneToolMenuHandler;
class GeometryRenderer;
class ILineSharer;
class VoxelProject;

// The logic of the cut-plane tool. While the trigger is held, a plane through a point
// 7 cm ahead of the controller, tilted about its X axis by the configured angle,
// replaces the selected entry of the current project's ten cut planes (or a slab of
// the configured width fills entries 0 and 1). It outlines the stored planes on the
// data box, draws the blade that shows the tilt, labels the slice when planes snap to
// the data axes, and offers four radial commands. Frame thread only.
class CutPlane : public ToolComponent
{
public:
    static constexpr int kPlaneSlots = 10;
    static constexpr const char* kBladeTexture = "CutplaneBlades.pvr";
    // In the order of the icons: lock, reset, slab on and off, patch on and off.
    static const std::array<const char*, 6> kIconFiles;

    explicit CutPlane(Tool* tool);

    bool ButtonPressed(TQ::VR::IControllerPtr controller, TQ::VR::IControllerPtr other,
                       TQ::VR::IController::Button button) override;
    bool ButtonReleased(TQ::VR::IControllerPtr controller, TQ::VR::IControllerPtr other,
                        TQ::VR::IController::Button button) override;
    // Sets up the radial commands and reads which planes are outlined.
    void Init(const pugi::xml_node& element) override;
    void Update(float seconds) override;
    bool IsHidden() const override { return false; }

    // The radial commands.
    void NextCutplane();
    void ResetCuts();
    void ToggleSlabClipping();
    void ToggleDataPatch();
    // The right radial button's icon and text for slab clipping on or off.
    void SetSlabButton(bool on);

    // Writes the plane through the last cut into the selected entry, or the slab into
    // entries 0 and 1, of the current project (and of the bound attached project).
    void ApplyPlaneCut();
    void ApplySlab();
    // The blade of a hand at a pose, in the room.
    void DrawBlades(float degrees, const glm::mat4& m, const glm::vec3& p, bool rightHand);
    // The blade of another user's hand, posed by the controller standing in for it;
    // the hardware type is that user's controller family.
    void DrawBladesOf(const TQ::VR::IControllerPtr& controller, float degrees, int hardwareType);
    // Outlines one stored plane on the current project's data box.
    void DrawPlaneOutline(int index);
    // Draws the closed outline through the points as dashes of the given length and
    // gaps of the same, each shared (when a sharer is given) and committed as a line.
    static void DrawOutline(GeometryRenderer& renderer, ILineSharer* sync, const std::vector<glm::vec3>& points,
                            float dash, const glm::ivec4& colour);
    // The patch frame in local coordinates for the tilted controller transform.
    glm::mat4 ComputePatchTransform(const glm::mat4& tilted) const;
    // Re-records the key frame that covers the present time, so that a cut made while
    // it is selected becomes part of it.
    void RefreshSelectedKeyFrame();

    void SetShowAllPlanes(bool on) { m_showAllPlanes = on; }
    bool GetShowAllPlanes() const { return m_showAllPlanes; }
    void SetSnapToAxis(bool on) { m_snapToAxis = on; }
    bool GetSnapToAxis() const { return m_snapToAxis; }
    bool IsHeld() const { return m_held; }
    const glm::vec3& GetPlanePoint() const { return m_planePoint; }
    const glm::vec3& GetPlaneNormal() const { return m_planeNormal; }
    // The text of the slice label drawn last; empty before.
    const std::string& GetSliceLabel() const { return m_sliceLabel; }

    // The slab width pulled into [smallest voxel side, 0.2 x the data's diagonal]; the
    // upper bound wins when the two cross.
    static float ClampSlabWidth(float width, const glm::vec3& voxelSize, const glm::vec3& dimensions);

    // The per-hand configuration key: the base name and "R" or "L".
    static std::string HandKey(const char* base, bool rightHand);
    // Sets, saves and tells the settings listener.
    static void SaveBool(const char* name, bool value);
    static void SaveFloat(const char* name, float value);

private:
    struct Pose
    {
        glm::mat4 m{1.0f};
        glm::vec3 p{0.0f};
    };
    // The local hand's pose, by this headset's controller family.
    Pose ControllerPose(const TQ::VR::IControllerPtr& controller) const;
    // The controller's pose as tracked, or its tilted transform at its tip.
    static Pose PoseOf(const TQ::VR::IControllerPtr& controller, bool asTracked);
    bool ControllerIsRight() const;
    void SlabWidthFromDial(VoxelProject& project);
    void DrawSliceLabel(VoxelProject& project, const TQ::VR::IControllerPtr& controller);
    void SharePlanes(const std::vector<glm::vec4>& planes);
    void PulseController();
    void RequestMenuRefresh();
    CutPlaneToolMenuHandler* Menu() const;
    Core* GetCore() const;
    glm::vec3 WorldPoint(const glm::vec3& room) const;
    glm::mat4 WorldMatrix(const glm::mat4& room) const;

    glm::vec3 m_planePoint{0.0f};
    glm::vec3 m_planeNormal{0.0f};
    bool m_held = false;
    bool m_showAllPlanes = false;
    bool m_snapToAxis = false;
    std::string m_sliceLabel;
};
