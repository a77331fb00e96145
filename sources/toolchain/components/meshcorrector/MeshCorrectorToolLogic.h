#pragma once

#include "toolchain/ToolComponent.h"
#include "toolchain/components/meshcorrector/MeshCorrectorGeometry.h"
#include "tqframework/Texture.h"

#include <glm/mat4x4.hpp>

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class MeshManager;
class MeshSet;
class SurfaceMesh;
class VoxelProject;

// The mesh corrector. With one controller the user cuts a surface in two along the
// disc held in the hand, joins two surfaces, deletes one, or paints over vertices
// with a sphere to erase them. Each change is computed on the mesh store's pool,
// shown as a preview and stored only when the user accepts it; a stored surface's
// records go only after the records that replace it are written. One job at a
// time: the tool is Busy until its completion has run. Frame thread, except the
// jobs' worker halves, which touch only what they captured.
class MeshCorrectorToolLogic : public ToolComponent
{
public:
    enum Mode : int
    {
        SplitPick = 0,
        SplitPlace = 1,
        SplitDone = 2,
        Busy = 3,
        MergeFirst = 4,
        MergeSecond = 5,
        MergeDone = 6,
        DeletePick = 7,
        DeleteConfirm = 8,
        BrushPick = 9,
        Brushing = 10,
    };

    static constexpr const char* kPromptText = "Would you like to save the changes made to the mesh?";
    static constexpr const char* kPromptTitle = "Accept changes?";

    explicit MeshCorrectorToolLogic(Tool* tool);
    ~MeshCorrectorToolLogic() override;

    bool ButtonPressed(TQ::VR::IControllerPtr controller, TQ::VR::IControllerPtr other,
                       TQ::VR::IController::Button button) override;
    bool ButtonReleased(TQ::VR::IControllerPtr controller, TQ::VR::IControllerPtr other,
                        TQ::VR::IController::Button button) override;
    // Loads the icons and lays out the first radial menu.
    void Init(const pugi::xml_node& element) override;
    void Update(float seconds) override;
    bool IsHidden() const override { return true; }
    // The current project has no surface and none is being loaded or made.
    bool IsRestricted() const override;

    // The radial mode setters: enter a family of modes and lay out the radial menu.
    void SetSplitMode();
    void SetMergeMode();
    void SetDeleteMode();
    void SetBrushMode();
    // Back to the split pick state; waits for a running job's completion.
    void ResetTool();
    // "Reset" and the prompt's "No": drops the preview or the pick.
    void ResetOperation();
    // "Save Changes" and the prompt's "Yes": stores the preview.
    void SaveChanges();
    void ShowAcceptPrompt();
    // Another wrist-menu entry was chosen: abandons a pending pick or preview. While
    // a job runs the request is kept and carried out after the job's completion.
    void OnWristSelection();

    Mode GetMode() const { return static_cast<Mode>(m_mode.load()); }
    const std::vector<std::shared_ptr<SurfaceMesh>>& GetPickedMeshes() const { return m_pickedMeshes; }
    bool IsBrushErasing() const { return m_brushErases; }
    bool IsBrushActive() const { return m_brushActive; }
    int GetNewMeshCounter() const { return m_newMeshCounter; }
    // The radial layout last applied, by the setter's name ("Init", "Split", ...).
    const std::string& GetLayoutName() const { return m_layoutName; }

    // Derived name: the name's stem, the suffix and its extension; when another mesh
    // already has it, the first free of stem + suffix + "_2", "_3", ... + extension.
    static std::string DerivedName(const std::string& name, const std::string& suffix,
                                   const std::vector<std::string>& taken);

private:
    // What the accepted change waits for before the source's records go.
    struct Retirement
    {
        bool pending = false;
        bool split = false;
        std::vector<std::string> sourceNames;
        std::vector<std::string> newNames;
        // The new surfaces' own transforms at the moment they were accepted.
        std::vector<glm::mat4> newTransforms;
        bool copyMaterials = false;
    };

    VoxelProject* CurrentProject() const;
    std::shared_ptr<MeshManager> Store() const;
    std::shared_ptr<MeshSet> Set() const;
    void Pulse() const;
    void ClearPickedMeshes();
    void UpdatePointer();
    void DrawEditGizmo();
    void ApplyLayout(const char* name);
    // Leaves a pick or preview for a setter: returns false when the setter must stop.
    bool LeaveFamily(Mode target, bool stopWhileBusy);
    // Trigger release in the two modes that start a job.
    void StartSplit();
    void StartMerge();
    using Work = std::function<void(MeshManager&)>;
    using Completion = std::function<void(const std::shared_ptr<MeshManager>&)>;
    // Pushes a job on the store's pool with a main-thread completion that runs only
    // while this tool and the store live.
    void PushJob(const std::shared_ptr<MeshManager>& store, Work work, Completion completion);
    // Once only this tool's job is counted, deletes the replaced records.
    void RetireWhenStored();
    // A reset or wrist selection kept while Busy.
    void RunDeferredRequests();
    void ApplyWristSelection();
    // A job's completion found the tool without the job's project: back to the start.
    bool AbandonIfProjectLost(const std::shared_ptr<MeshManager>& store);
    void ReturnToStart();

    std::atomic<int> m_mode{SplitPick};
    std::vector<std::shared_ptr<SurfaceMesh>> m_pickedMeshes;
    std::vector<SplitPlane> m_splitPlanes;
    std::shared_ptr<SurfaceMesh> m_positiveHalf;
    std::shared_ptr<SurfaceMesh> m_negativeHalf;
    // The name of the last merge's result.
    std::string m_mergedName;
    int m_newMeshCounter = 0;
    bool m_brushErases = true;
    bool m_brushActive = false;
    bool m_resetPending = false;
    bool m_wristSelectionPending = false;
    Retirement m_retirement;
    std::string m_layoutName;
    // The store of the running job; a store that went away ends Busy.
    std::weak_ptr<MeshManager> m_jobStore;
    // Completions hold this weakly, so that a job that outlives the tool does nothing.
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);

    TQ::TexturePtr m_splitIcon;
    TQ::TexturePtr m_mergeIcon;
    TQ::TexturePtr m_deleteIcon;
    TQ::TexturePtr m_brushIcon;
    TQ::TexturePtr m_resetIcon;
    TQ::TexturePtr m_saveIcon;
};
