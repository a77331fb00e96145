#pragma once

#include "projects/IProjectHost.h"
#include "projects/IProjectManager.h"
#include "tqframework/events/BasicEvents.h"
#include "tqframework/events/EventManager.h"

#include <glm/gtc/quaternion.hpp>
#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

class CountingPointManager;
class CountProofreader;
class CutPlaneManager;
class DecoratorToolManager;
class LabelManager;
class DrawingManager;
class MeshReviewPointManager;
class ICountRegionBox;
class IOverlapMask;
class DVIDGrabber;
class GeometryRenderer;
class HeadSlabManager;
class IRoiHost;
class IRoiProject;
class IMeshSetHost;
class IMeshStoreHost;
class MeshManager;
class MeshSet;
class MeshSlot;
class PDBManager;
class ROIManager;
class SWCManager;
class ITransformation;
class MeasuringToolManager;
class PointTraceManager;
class OnionTrackingManager;
class RayCaster;
class VoxelProject;

namespace VoiceCmd
{
class GrammarRule;
}

namespace TQ
{
class Camera;
}

// The opened dataset standing in the room, whatever its kind: its placement, the
// managers of its annotations, the two geometry renderers they draw into, the
// bounding box and frustum overlays and the continuous rotations. It answers the
// spoken "annotation" and "room" commands.
class BaseProject : public TQ::EventReceiver<VoiceCmd::VoiceCommandEvent>
{
public:
    enum Type : int
    {
        SparseVoxel = 0,
        Voxel = 1,
        MeshSet = 2,
    };

    static constexpr int kClipPlaneCapacity = 10;
    static constexpr int kFadeMilliseconds = 5000;

    // The command ids of the spoken commands the projects answer.
    static constexpr int kColourCommand = 2;
    static constexpr int kProjectCommand = 5;
    // The menu context under which the projects' vocabulary is recognised.
    static constexpr int kVoiceContext = 2;

    BaseProject(IProjectHost* host, bool attached);
    ~BaseProject() override;
    BaseProject(const BaseProject&) = delete;
    BaseProject& operator=(const BaseProject&) = delete;

    virtual Type GetType() const = 0;
    virtual void OnNonUIRender(unsigned depthTexture, bool multisampled, const TQ::Camera* camera) = 0;
    virtual void Update(float seconds);
    virtual void SetCutPlaneObject(const glm::vec4&, bool) {}
    virtual void SetSlab(const glm::vec4&, const glm::vec4&, bool) {}
    virtual void ResetCutPlaneObject() {}
    virtual void NextCutplaneObject() {}
    virtual void PreviousCutplaneObject() {}
    virtual void ReinjectDB() {}
    virtual std::string GetProjectUnit() const { return {}; }
    virtual void ShareProjectSettings() {}
    virtual VoxelProject* ToVoxelProject() { return nullptr; }
    // The project's sheet-measurement tool; null for a project without a volume.
    virtual RayCaster* GetRayCaster() { return nullptr; }
    // Fills planes with the project's cut planes and returns how many are in use.
    virtual int GetCutPlanes(std::vector<glm::vec4>& planes)
    {
        planes.clear();
        return 0;
    }
    // The time point the project shows and how many it has; a project without
    // time points shows its one frame.
    virtual int GetCurrentFrameId() const { return 0; }
    virtual int GetFrameCount() const { return 1; }
    // Whether the tools work on this project.
    virtual bool GetIsCurrent() const { return true; }

    static VoxelProject* ToVoxelProject(BaseProject* project)
    {
        return project ? project->ToVoxelProject() : nullptr;
    }

    // Managers are put in by the subsystems that build them; a slot may stay empty.
    void SetManager(ProjectManagerSlot slot, std::shared_ptr<IProjectManager> manager);
    IProjectManager* GetManager(ProjectManagerSlot slot) const;
    CutPlaneManager* GetCutPlaneManager() const;
    std::shared_ptr<PointTraceManager> GetPointTraceManager() const { return m_pointTraceManager; }
    std::shared_ptr<OnionTrackingManager> GetOnionTrackingManager() const { return m_onionTrackingManager; }
    std::shared_ptr<DecoratorToolManager> GetDecoratorToolManager() const { return m_decoratorToolManager; }
    std::shared_ptr<LabelManager> GetLabelManager() const { return m_labelManager; }
    std::shared_ptr<MeasuringToolManager> GetMeasuringToolManager() const { return m_measuringToolManager; }
    std::shared_ptr<CountingPointManager> GetCountingPointManager() const { return m_countingPointManager; }
    std::shared_ptr<CountProofreader> GetCountProofreader() const { return m_countProofreader; }
    std::shared_ptr<ROIManager> GetROIManager() const { return m_roiManager; }
    std::shared_ptr<SWCManager> GetSWCManager() const { return m_swcManager; }
    std::shared_ptr<MeshManager> GetMeshManager() const { return m_meshManager; }
    std::shared_ptr<PDBManager> GetPDBManager() const { return m_pdbManager; }
    std::shared_ptr<DrawingManager> GetDrawingManager() const { return m_drawingManager; }
    std::shared_ptr<MeshReviewPointManager> GetMeshReviewPointManager() const { return m_meshReviewPointManager; }
    // The project's surfaces in the room; null until a project that draws them opens.
    std::shared_ptr<::MeshSet> GetMeshSet() const;
    // This project as its region store sees it.
    virtual IRoiProject* GetRoiProject();
    // The region box the counting points are shown and proofread in; null until the
    // project has a region store.
    virtual ICountRegionBox* GetCountRegionBox();
    // The volume renderer's overlap mask; null for a project without a volume renderer.
    virtual IOverlapMask* GetOverlapMask() { return nullptr; }
    // Restricts the volume's drawing to a box (project-local), or gives it all back.
    virtual void ShowOnlyBox(const glm::vec3& /*min*/, const glm::vec3& /*max*/) {}
    virtual void ShowWholeVolume() {}
    HeadSlabManager* GetSlabManager() const;
    // The live slice of the project's DVID source; null while the slot is empty.
    DVIDGrabber* GetDVIDGrabber() const;

    ITransformation* GetTransformation() const { return m_transformation.get(); }
    GeometryRenderer* GetGrFront() const { return m_front.get(); }
    IProjectHost* GetHost() const { return m_host; }
    bool GetIsAttached() const { return m_attached; }
    bool GetMoveMeshOnly() const { return m_moveMeshOnly; }
    void SetMoveMeshOnly(bool on) { m_moveMeshOnly = on; }
    bool GetIsTransformationDirty() const { return m_transformationDirty; }
    void SetIsTransformationDirty(bool dirty) { m_transformationDirty = dirty; }
    bool GetRotateZ() const { return m_rotate[2]; }
    void SetRotateX(bool on) { m_rotate[0] = on; }
    void SetRotateY(bool on) { m_rotate[1] = on; }
    void SetRotateZ(bool on) { m_rotate[2] = on; }
    const std::string& GetProjectName() const { return m_projectName; }
    void SetProjectName(std::string name) { m_projectName = std::move(name); }
    const glm::mat4& GetProjection() const { return m_frustumProjection; }

    void SetProjectDefaultPosition(const glm::vec3& position);
    void SetProjectDefaultRotation(const glm::quat& rotation);
    void SetProjectDefaultScale(const glm::vec3& scale);
    void SetProjectDefaultScale(float scale);

    void FadeBoundingBox();
    void StopFadingBoundingBox();
    void SetBoundingBoxEnabled(bool enabled, const glm::ivec4& colour);
    bool GetBoundingBoxShown() const { return m_boxShown; }
    bool GetBoundingBoxFading() const { return m_boxFading; }
    const glm::ivec4& GetBoundingBoxColour() const { return m_boxColour; }
    int GetFadeClock() const { return m_fadeClock; }

    void SetFrustum(const glm::vec3& position, const glm::mat4& matrix);
    bool GetFrustumShown() const { return m_frustumShown; }
    void RenderFrustum();
    void ResetPositionInRoom();
    void ToggleRoom();
    // Puts the scale bar into the room, placed afresh, while "scaleBar" is on, the
    // project is current and no session is connected; takes it out otherwise.
    void RefreshScaleBar();

    // "annotation" shows or hides the annotations, "room" the room.
    void EventReceiver_OnEvent(const VoiceCmd::VoiceCommandEvent& event) override;
    const std::shared_ptr<VoiceCmd::GrammarRule>& GetVoiceGrammarRule() const { return m_voiceRule; }

protected:
    // Rebuilds the project's spoken vocabulary and the pattern of its command.
    virtual void UpdateVCmdGrammarRule();
    // Registers the rule under the projects' context (weakly: it lapses with the
    // project) and the project as a receiver of spoken commands.
    void RegisterVoiceRule(const std::shared_ptr<VoiceCmd::GrammarRule>& rule);
    void SetTransformation(std::unique_ptr<ITransformation> transformation);
    // Stops and waits for a running refill task; the derived destructor calls it first.
    void StopRefill();
    // Each manager's load from the store; a failing one is logged and skipped.
    void InjectManager(ProjectManagerSlot slot, ProjectIO::DBAccessor& db);
    MeshSlot* GetMeshSlot() const;

    IProjectHost* m_host = nullptr;

private:
    void UpdateGeometryBuffers(float seconds);
    void UpdateBoundingBox();

    std::unique_ptr<ITransformation> m_transformation;
    std::shared_ptr<VoiceCmd::GrammarRule> m_voiceRule;
    bool m_attached = false;
    std::string m_projectName;
    bool m_moveMeshOnly = false;
    bool m_transformationDirty = false;
    std::array<bool, 3> m_rotate{false, false, false};
    bool m_boxShown = false;
    bool m_boxFading = false;
    int32_t m_fadeClock = 0;
    glm::ivec4 m_boxColour{76, 157, 189, 100};
    bool m_defaultPlacementSet = false;
    glm::vec3 m_defaultPosition{0.0f};
    glm::quat m_defaultRotation{1.0f, 0.0f, 0.0f, 0.0f};
    glm::vec3 m_defaultScale{1.0f};
    bool m_frustumShown = false;
    glm::vec3 m_frustumPosition{0.0f};
    glm::mat4 m_frustumMatrix{1.0f};
    std::array<glm::vec3, 8> m_frustumCorners{};
    glm::mat4 m_frustumProjection{1.0f};
    float m_skeletonAlpha = 1.0f;

    // The region store's view of this project and of its host; they outlive the store.
    std::unique_ptr<IRoiProject> m_roiProject;
    std::unique_ptr<IRoiHost> m_roiHost;
    std::array<std::shared_ptr<IProjectManager>, size_t(ProjectManagerSlot::Count)> m_managers;
    std::shared_ptr<ROIManager> m_roiManager;
    std::shared_ptr<SWCManager> m_swcManager;
    std::shared_ptr<PointTraceManager> m_pointTraceManager;
    std::shared_ptr<OnionTrackingManager> m_onionTrackingManager;
    std::shared_ptr<DecoratorToolManager> m_decoratorToolManager;
    std::shared_ptr<LabelManager> m_labelManager;
    std::shared_ptr<MeasuringToolManager> m_measuringToolManager;
    std::shared_ptr<CountingPointManager> m_countingPointManager;
    std::shared_ptr<CountProofreader> m_countProofreader;
    std::unique_ptr<IMeshStoreHost> m_meshStoreHost;
    std::shared_ptr<MeshManager> m_meshManager;
    std::shared_ptr<PDBManager> m_pdbManager;
    std::shared_ptr<DrawingManager> m_drawingManager;
    std::shared_ptr<MeshReviewPointManager> m_meshReviewPointManager;
    std::shared_ptr<GeometryRenderer> m_rendererA;
    std::shared_ptr<GeometryRenderer> m_rendererB;
    std::shared_ptr<GeometryRenderer> m_front;
    std::shared_ptr<GeometryRenderer> m_back;
    // Shared with a refill task, which may outlive the project.
    std::shared_ptr<std::atomic<bool>> m_geometryReady;
    std::shared_ptr<std::mutex> m_refillMutex;
    std::shared_ptr<bool> m_stop;
    bool m_refillStopped = false;
};
