#pragma once

#include "toolchain/ToolComponent.h"
#include "toolchain/components/meshselector/MeshMaskRegion.h"
#include "tqframework/Texture.h"

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include <array>
#include <memory>
#include <string>
#include <utility>
#include <vector>

class MeshCollider;
class MeshMover;
class VoxelProject;

// Where Create Mask sends its request: by default the project's region store, which
// fills the overlap mask of the project's volume renderer in the background.
class IMeshMaskTarget
{
public:
    virtual ~IMeshMaskTarget() = default;
    // The overlap mask's size in voxels; zero without a renderer.
    virtual glm::ivec3 GetOverlapMaskSize(VoxelProject& project) = 0;
    virtual void MeshToMask(VoxelProject& project, const MeshMaskRegion& request, MeshCollider* collider) = 0;
};

// The mesh selector. The hand points at the surfaces of the current and the attached
// project; the trigger selects the mesh it hovers (or deselects), and the selected
// mesh's name and tags float on a label beside the controller. Holding the trigger
// half a second on a selection hands the mesh to the tool's mover. The radial menu
// hides the selection, turns it into a region mask, shows every hidden mesh again,
// or clears the selection. The selection lives in each project's mesh store. Frame
// thread only.
class MeshSelectorToolLogic : public ToolComponent
{
public:
    static constexpr const char* kLabelBackground = "citationBackground.pvr";
    // In the order of the radial directions: up, down, left, right.
    static const std::array<const char*, 4> kIconFiles;
    static const std::array<const char*, 4> kButtonTexts;
    // The hold that starts a grab, in seconds.
    static constexpr float kGrabDelay = 0.5f;
    // World length of one label pixel.
    static constexpr float kPixelSize = 0.00015f;

    explicit MeshSelectorToolLogic(Tool* tool);
    ~MeshSelectorToolLogic() override;

    bool ButtonPressed(TQ::VR::IControllerPtr controller, TQ::VR::IControllerPtr other,
                       TQ::VR::IController::Button button) override;
    bool ButtonReleased(TQ::VR::IControllerPtr controller, TQ::VR::IControllerPtr other,
                        TQ::VR::IController::Button button) override;
    // Loads the icons and fills the radial menu.
    void Init(const pugi::xml_node& element) override;
    void Update(float seconds) override;
    bool IsHidden() const override { return true; }
    // The current project has no surface and none is loading or being made.
    bool IsRestricted() const override;

    // attached picks the attached project, else the current one.
    void SelectHoveredMesh(bool attached);
    void DrawInfoLabel(bool attached);
    // Another user's selector as this user sees it (project 0 the current project, 1
    // the attached one): the label of that project's selected surface beside the
    // hand, and the ray up to the surface it points at, drawn here only.
    void ShowMeshInfoLabel(int projectIndex, bool shown);
    void DrawPointer(int projectIndex);
    bool HasSelectedMesh(int projectIndex) const;
    // The radial commands.
    void CreateMaskFromSelection();
    void ClearSelection();
    void HideSelection();
    void ResetMeshes();

    float GetHoldTime() const { return m_holdTime; }
    // Replaces the region store as the receiver of Create Mask; null restores it.
    void SetMaskTarget(IMeshMaskTarget* target) { m_maskTarget = target; }

    // "<b>name</b>", then "<n>" and each tag.
    static std::string InfoLabelText(const std::string& name, const std::vector<std::string>& tags);
    // The label's two planes for a label of size pixels beside a controller whose
    // world matrix has the axes x, y, z and the position p: the background first,
    // three corners each.
    static std::array<glm::vec3, 6> InfoLabelCorners(const glm::vec3& x, const glm::vec3& y, const glm::vec3& z,
                                                     const glm::vec3& p, const glm::ivec2& size);

private:
    VoxelProject* ProjectOf(bool attached) const;
    // Where the controller's ray starts in the world and where it points.
    std::pair<glm::vec3, glm::vec3> Pointer(const TQ::VR::IController& controller) const;
    MeshMover* Mover() const;
    void PickMeshes(VoxelProject& project, const glm::vec3& origin, const glm::vec3& direction);
    void Pulse(float strength) const;

    float m_holdTime = 0.0f;
    TQ::TexturePtr m_labelBackground;
    std::vector<TQ::TexturePtr> m_icons;
    std::unique_ptr<IMeshMaskTarget> m_regionStore;
    IMeshMaskTarget* m_maskTarget = nullptr;
};
