#pragma once

#include "toolchain/ToolComponent.h"
#include "toolchain/components/transformationtool/PointSetFit.h"

#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

class BaseProject;
class GeometryRenderer;
class IGeometrySharer;
class ITransformation;
class MeshSet;
class SurfaceMesh;
namespace TQ
{
class Texture;
}
class VoxelProject;

// The default tool of both hands: the trigger or the grip grabs the current project,
// the attached project or both (in surfaces-only mode their surfaces instead); one
// hand moves and turns what it holds, two hands also scale it. Each hand has its own
// instance; the two share the snapshots and picked flags below.
class TransformationTool : public ToolComponent
{
public:
    enum GrabTarget : int
    {
        None = 0,
        Current = 1,
        Attached = 2,
        Both = 3,
    };
    enum PointSetMode : int
    {
        NoPointSet = 0,
        Surfaces = 1,
        Projects = 2,
    };

    // One hand's grab: copied whole when the other hand's state is needed.
    struct GrabRecord
    {
        int grabTarget = None;
        // The controller pose at grab time in the current and the attached project's
        // frame (the world pose without an attached project).
        glm::mat4 startPoseCurrent{1.0f};
        glm::mat4 startPoseAttached{1.0f};
        // World position of the controller at the last pulse.
        glm::vec3 lastPulsePosition{0.0f};
        // The transforms that the attached-side and current-side objects take this frame.
        glm::mat4 resultAttached{1.0f};
        glm::mat4 resultCurrent{1.0f};
    };

    // Building either hand's instance clears the shared flags and the project lock.
    explicit TransformationTool(Tool* tool);
    ~TransformationTool() override;

    // Loads the icons and puts the four actions on the hand's radial menu.
    void Init(const pugi::xml_node& element) override;

    bool ButtonPressed(TQ::VR::IControllerPtr controller, TQ::VR::IControllerPtr other,
                       TQ::VR::IController::Button button) override;
    bool ButtonReleased(TQ::VR::IControllerPtr controller, TQ::VR::IControllerPtr other,
                        TQ::VR::IController::Button button) override;
    void Update(float seconds) override;
    bool IsHidden() const override { return false; }

    // This frame's results from the controller's pose; false when nothing is grabbed.
    bool FollowController(const TQ::VR::IControllerPtr& controller);
    // The attached (true) or current project's mesh set takes the matching result.
    void ApplyResultToMeshSet(bool attached);
    // Writes the record's start poses from the controller's present pose.
    void BeginGrab(GrabRecord& record, const TQ::VR::IControllerPtr& controller) const;
    // The bounding boxes, or the hand's glow, that show what is grabbed.
    void UpdateGrabFeedback(const TQ::VR::IControllerPtr& controller, bool surfacesAny);
    // The tips of the primary and the secondary controller in the current (false) or
    // attached (true) project's frame.
    std::pair<glm::vec3, glm::vec3> GetControllerTipsInProject(bool attached) const;
    // Tests the tip against the surfaces of one project; a hit starts a grab of that
    // project's mesh set.
    bool PickMeshUnderTip(bool attached, const TQ::VR::IControllerPtr& controller);
    // Whether the sphere around the world point overlaps the project's data box.
    static bool IsPointInProjectBox(const glm::vec3& world, const ITransformation& transformation, float radius);

    static bool GetProjectLock() { return s_projectLock; }
    static void SetProjectLock(bool on) { s_projectLock = on; }
    static bool GetCurrentPicked() { return s_currentPicked; }
    static bool GetAttachedPicked() { return s_attachedPicked; }
    int GetPointSetMode() const { return m_pointSetMode; }
    void SetPointSetMode(int mode) { m_pointSetMode = mode; }

    // Registration points. The list is shared by both hands and always ends with the
    // pair being placed; it holds at most kMaxPointEntries entries.
    static constexpr size_t kMaxPointEntries = 100;
    static void ClearPointSet();
    static bool IsAwaitingSecondPoint() { return s_awaitingSecondPoint; }
    // At least four complete pairs.
    static bool HasEnoughPoints() { return s_pointSet.size() > 4; }
    // The complete pairs' first points and second points each have a spread, so
    // that their fit is defined.
    static bool HasPointSpread();
    static const std::vector<PointPair>& GetPointSet() { return s_pointSet; }
    // Draws the placed points with their numbers; the first point in reach of the tip
    // shows a cross instead and follows the tip while the trigger is held.
    void DrawPointSet();
    // The fit of the complete pairs: in the mesh set's own frame (surfaces) or in the
    // world (projects). Empty, and the list unchanged, when the fit is undefined;
    // otherwise the pair being placed is dropped from the list.
    std::optional<glm::mat4> ComputeRegistration(const glm::mat4& meshSetTransform, bool surfaces);
    // Empties the point list and leaves the point-set mode.
    void ResetToolState();
    // The wrist panel's project selection: 0 current, 1 attached, 2 both bound. Ends
    // the grab; a value that is not a decimal number changes nothing else.
    void OnWristSelection(const std::string& value);

    // The radial menu's actions: every surface of both projects back to the identity;
    // surfaces-only moving on or off; the pointer ray; the turning of the data.
    void ResetSurfaces();
    void ToggleSurfacesOnly();
    void TogglePointer();
    void ToggleRotateData();
    bool GetPointerOn() const { return m_pointerOn; }
    // The three-axis gizmo at the tip; userIndex -1 is the local user.
    void DrawOverlay(int userIndex);
    // The right radial button offers switching surfaces-only on (true) or off.
    void ShowSurfacesOnlyOffer(bool offerOn);
    bool GetPointHovered() const { return m_pointHovered; }
    int GetGrabTarget() const { return m_grab.grabTarget; }
    const GrabRecord& GetGrabRecord() const { return m_grab; }

private:
    // The projects and their surfaces as one press, release or frame sees them.
    struct ProjectState
    {
        BaseProject* current = nullptr;
        VoxelProject* attached = nullptr;
        bool surfacesCurrent = false;
        bool surfacesAttached = false;
        bool selectedCurrent = false;
        bool selectedAttached = false;
    };
    ProjectState GetProjects() const;

    TQ::VR::IControllerPtr OtherController() const;
    TransformationTool* OtherTool(const TQ::VR::IControllerPtr& other) const;
    glm::mat4 PoseInProject(const BaseProject& project, bool surfacesOnly,
                            const TQ::VR::IControllerPtr& controller) const;
    // Grab step for the current side; false when the attached side is to be skipped.
    bool TakeCurrentSide(const ProjectState& p, const TQ::VR::IControllerPtr& controller, bool pick);
    void RebaseOtherHand(const TQ::VR::IControllerPtr& other);
    bool IsOtherHoldingTrigger(const TQ::VR::IControllerPtr& other) const;

    // Two hands on one target; a frame without a usable result keeps the transforms.
    void ManipulateWithTwoHands(const ProjectState& p, const GrabRecord& other, bool surfacesAny);
    bool TwoHandedResult(bool attachedSide, const glm::vec3& t1, const glm::vec3& t2, float scale,
                         glm::mat4& result) const;
    void ApplyOneHand(const ProjectState& p, bool surfacesAny);
    void ApplyHandsOnDifferentProjects(const ProjectState& p, const GrabRecord& other, bool surfacesAny);

    void ApplyToSurface(BaseProject* project, const glm::mat4& result) const;
    void ApplyToMeshSet(BaseProject* project, const glm::mat4& result) const;
    void ApplyToProject(BaseProject* project, const glm::mat4& result) const;
    void MarkMoved(BaseProject* project) const;
    bool IsNarrationPlaying() const;
    bool IsKeyFrameCapturing() const;
    int NarrationState() const;
    void DrawPointerRay(const TQ::VR::IControllerPtr& controller) const;
    glm::ivec3 GizmoColour(int userIndex, float factor) const;
    // Places the next registration point at the controller tip.
    void PlacePoint(const TQ::VR::IControllerPtr& controller);
    // One point of a pair: its label, and its sphere or, when in reach, the cross.
    void DrawPoint(glm::vec3& point, int number, const ITransformation& frame, GeometryRenderer& renderer,
                   const glm::vec3& labelOffset, const glm::ivec3& colour, bool& hovered);

    static void SetSnapshot(bool attached, const glm::mat4& snapshot);
    // Grabs the target: the placements of the current project, the attached one or both
    // become their snapshots.
    using PlacementOf = glm::mat4 (*)(const BaseProject*);
    void Take(GrabTarget target, PlacementOf placementOf, const BaseProject* current, const BaseProject* attached);

    bool m_pointHovered = false;
    GrabRecord m_grab;
    int m_pointSetMode = NoPointSet;
    bool m_pointerOn = false;
    std::shared_ptr<TQ::Texture> m_resetIcon;
    std::shared_ptr<TQ::Texture> m_pointerIcon;
    std::shared_ptr<TQ::Texture> m_surfacesOnIcon;
    std::shared_ptr<TQ::Texture> m_surfacesOffIcon;
    std::shared_ptr<TQ::Texture> m_rotateIcon;

    static bool s_currentPicked;
    static bool s_attachedPicked;
    static bool s_projectLock;
    static glm::mat4 s_snapshotCurrent;
    static glm::mat4 s_snapshotCurrentInverse;
    static glm::mat4 s_snapshotAttached;
    static glm::mat4 s_snapshotAttachedInverse;
    // The vector between the two tips and their midpoint at grab time, in the frame
    // of each side's snapshot.
    static glm::vec3 s_startDirCurrent;
    static glm::vec3 s_startMidCurrent;
    static glm::vec3 s_startDirAttached;
    static glm::vec3 s_startMidAttached;
    static std::vector<PointPair> s_pointSet;
    static bool s_awaitingSecondPoint;
};
