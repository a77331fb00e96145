#pragma once

#include "toolchain/ToolMenuHandler.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

class GUIElement;
class IRoiToolHost;
class Raster;
class RoiToolLogic;

// The ROI tool's page, with four tabs of which one is current: General (display
// options, brush shape, a fixed mask resolution, dilation options, and the lists of
// the project's regions and of the selected region's masks), Surfaces, AutoSeg and
// Proof. Actions change the project's region store, octree and renderer; the page is
// brought in line with them on the next update. When both hands hold the tool, a
// change in one hand's page rebuilds the other's through the pair of flags the region
// store keeps. Frame thread only.
class RoiToolMenuHandler : public ToolMenuHandler
{
public:
    static constexpr const char* kMenuFile = "RoiToolMenu.xml";
    static constexpr const char* kRoiItemFile = "RoiItemTemplate.xml";
    static constexpr const char* kMaskItemFile = "MaskItemTemplate.xml";
    static constexpr float kItemSpacing = 90.0f;
    enum Tab
    {
        General = 0,
        Surfaces = 1,
        AutoSeg = 2,
        Proof = 3,
    };

    explicit RoiToolMenuHandler(Tool* tool);
    ~RoiToolMenuHandler() override;

    GUIElement* LoadMenu() override;
    void OnGUIAction(const TQ::BasicEvents::GUIAction& event) override;
    void Update(float seconds) override;
    void OnToolReset() override;
    bool UsesChannel32() const override { return true; }
    bool UsesMenuChannel() const override { return true; }

    void BuildMenu();
    // Asks the other hand's page to rebuild.
    void MarkMenusDirty();
    void ResetTabs();
    void SetLoggingButtons(bool running);

    // The confirmed deletions and the trim.
    void DeleteRoi(const std::string& argument);
    void DeleteMask(const std::string& argument);
    void TrimCurrentMask();

    // The Surfaces tab's confirmed operation: the settings stored, then the mesh
    // store's generation started for the locked region.
    void CreateSurfaces();
    // The AutoSeg tab's confirmed request: the voxels of the region inside the
    // render's threshold window go to the supervoxel step on the task pool.
    void CreateSupervoxels();

    // The depth level the Surfaces tab shows for a depth setting, counted from 1.
    static int DisplayedDepthLevel(float depth, int pyramidHeight);
    // The octree level a depth setting requests.
    static int RequestedDepth(float depth, int pyramidHeight);
    // A session's duration as the Proof tab shows it: "59s", "1:0", "1:2:5".
    static std::string SessionTimeText(double seconds);
    // The proofing log's name for a project; the project's name is reduced to
    // one plain file-name component.
    static std::string ProofingLogName(const std::string& projectName, const std::string& dateTime);

    int GetCurrentTab() const { return m_currentTab; }
    bool IsRebuildRequested() const { return m_rebuildRequested; }
    int GetBuildCount() const { return m_buildCount; }
    GUIElement* GetRoiItemTemplate() const { return m_roiItemTemplate.get(); }
    GUIElement* GetMaskItemTemplate() const { return m_maskItemTemplate.get(); }

    // A whole decimal number (with an optional minus sign) that fits an int.
    static bool ParseId(const std::string& argument, int& id);
    // The list name of a region: "#id", or "OV#" and the magnitude for overlap regions.
    static std::string RoiName(int id);
    // The text under the mask area for a region with that many masks.
    static std::string MaskCountText(size_t masks);

    static bool s_supervoxelsRunning;

private:
    RoiToolLogic* Logic() const;
    // The surroundings while a project is open, else null.
    IRoiToolHost* Project() const;
    GUIElement* Find(const char* name) const;
    void SelectTab(int tab);
    bool HandleGeneralOption(const TQ::BasicEvents::GUIAction& event, IRoiToolHost* project);
    bool HandleListAction(const TQ::BasicEvents::GUIAction& event, IRoiToolHost* project);
    void HandleSurfacesAction(const TQ::BasicEvents::GUIAction& event, IRoiToolHost* project);
    void HandleSlider(const TQ::BasicEvents::GUIAction& event, IRoiToolHost* project);
    void HandleAutoSegAction(const TQ::BasicEvents::GUIAction& event);
    void HandleProofAction(const TQ::BasicEvents::GUIAction& event, IRoiToolHost* project);
    void FillSurfaces(IRoiToolHost* project, bool fixedResOn);
    void ShowDepthLevel(float depth, IRoiToolHost* project);
    void UpdateMeshCountLabel(IRoiToolHost& project);
    void UpdateSessionPanel(IRoiToolHost& project);
    // Whether the project's proofing session runs.
    static bool IsProofingRunning(IRoiToolHost* project);
    // The mask count a proofing session starts and ends with.
    static uint16_t ProofingMaskCount(IRoiToolHost& project);
    // The completion of a supervoxel task, on the frame thread.
    static void FinishSupervoxels(const std::shared_ptr<IRoiToolHost>& host, const void* projectKey, bool hand,
                                  const Raster& result, const std::weak_ptr<RoiToolMenuHandler*>& requester);
    void SetBrush(const TQ::BasicEvents::GUIAction& event, IRoiToolHost* project);
    void FixResolution(const TQ::BasicEvents::GUIAction& event, IRoiToolHost& project);
    void SelectRoi(int id, IRoiToolHost& project);
    void SaveNewRoi(IRoiToolHost& project);
    void DeselectRoi(IRoiToolHost& project);
    // Queues the save of every changed mask block.
    static void FlushMaskBlocks(IRoiToolHost& project);
    void AskToConfirm(const char* title, const char* second, std::function<void()> confirmed);
    void FillGeneral(IRoiToolHost* project, bool previewLocked, bool fixedResOffered, bool fixedResOn);
    void FillLists(IRoiToolHost* project, bool previewLocked);
    void FillRoiList(IRoiToolHost& project);
    void FillMaskList(IRoiToolHost& project, std::vector<uint16_t> ids);
    void WriteDirtyPair(bool first, bool second);

    std::unique_ptr<GUIElement> m_roiItemTemplate;
    std::unique_ptr<GUIElement> m_maskItemTemplate;
    bool m_rebuildRequested = false;
    bool m_noProjectViewBuilt = false;
    bool m_meshCountShown = false;
    int m_currentTab = General;
    int m_buildCount = 0;
    std::set<int> m_unsharedDeletions;
    // Lets a supervoxel completion find this page while it exists.
    std::shared_ptr<RoiToolMenuHandler*> m_self = std::make_shared<RoiToolMenuHandler*>(this);
};
