#pragma once

#include "toolchain/ToolComponent.h"

#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>

#include <array>

class VoxelProject;

// Moves the selected surface of the current project (or, when it has none, of the
// attached project) with the hand: the mesh keeps the offset to the controller it
// had when the grab began, in the project's own frame, so it follows the hand's
// turns and travel but not the project's scale. The mesh selector starts and ends
// the grab; every frame of a grab the new placement is stored and sent. Frame
// thread only.
class MeshMover : public ToolComponent
{
public:
    enum GrabMode : int
    {
        NotMoving = 0,
        MovingCurrent = 1,
        MovingAttached = 2,
    };
    // Slot 0 holds the current project's matrices, slot 1 the attached project's.
    using MatrixPair = std::array<glm::mat4, 2>;

    explicit MeshMover(Tool* tool);
    ~MeshMover() override = default;

    void Update(float seconds) override;
    bool IsHidden() const override { return false; }

    void BeginGrab(const TQ::VR::IControllerPtr& controller);
    void EndGrab(const TQ::VR::IControllerPtr& controller);
    // The targets follow the hand; false without a controller, a current project or a grab.
    bool FollowController(const TQ::VR::IControllerPtr& controller);
    // The controller's pose in each project's own frame (translation and turn, no
    // scale); the world pose for a slot whose project is absent.
    MatrixPair ComputeControllerPoses(const TQ::VR::IControllerPtr& controller) const;

    int GetGrabMode() const { return m_grabMode; }
    const MatrixPair& GetGrabPose() const { return m_grabPose; }
    const MatrixPair& GetTarget() const { return m_target; }
    static const MatrixPair& GetGrabMeshMatrix() { return s_grabMeshMatrix; }

private:
    VoxelProject* CurrentProject() const;
    VoxelProject* AttachedProject() const;
    // Stores the surface's own transform that puts it at the world target, and sends it.
    static void ApplyTarget(VoxelProject& project, const glm::mat4& target);

    int m_grabMode = NotMoving;
    MatrixPair m_grabPose{glm::mat4(1.0f), glm::mat4(1.0f)};
    glm::vec3 m_lastPulsePosition{0.0f};
    MatrixPair m_target{glm::mat4(1.0f), glm::mat4(1.0f)};
    // Shared by the movers of both hands: a grab by one hand replaces the other's.
    static MatrixPair s_grabMeshMatrix;
};
