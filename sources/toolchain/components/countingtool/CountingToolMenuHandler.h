#pragma once

#include "toolchain/ToolMenuHandler.h"

#include <glm/vec3.hpp>

#include <string>
#include <utility>

class CountingPointManager;
class CountProofreader;
class GUIElement;
class VoxelProject;

// The counting tool's page, with a colour list above three tabs: "Manual" shows and
// hides points and makes a region of interest from them, "Automated" sets up and
// starts the automated count, "Proofread" sets up, runs and saves a proofreading
// session. When both hands hold the tool, a change made through one hand's page asks
// the other's to refresh through the pair of flags the counting-point store keeps
// (the first for hand 1, the second for hand 0). Frame thread only.
class CountingToolMenuHandler : public ToolMenuHandler
{
public:
    static constexpr const char* kMenuFile = "CountingToolMenu.xml";
    static constexpr int kManualTab = 0;
    static constexpr int kAutomatedTab = 1;
    static constexpr int kProofreadTab = 2;
    static constexpr int kLabelStyle = 4;
    static constexpr int kChannelNames = 4;
    // The kernel slider's range, in units of the voxel's xy diagonal.
    static constexpr float kKernelMin = 1.0f;
    static constexpr float kKernelMax = 60.0f;

    explicit CountingToolMenuHandler(Tool* tool);

    GUIElement* LoadMenu() override;
    void OnGUIAction(const TQ::BasicEvents::GUIAction& event) override;
    void Update(float seconds) override;
    bool UsesChannel32() const override { return true; }

    void ResetTabs();
    void RefreshTab();
    void UpdateProofreadButtons();

    int GetTab() const { return m_tab; }

    // The kernel slider's value for a stored kernel (project units) over a voxel xy
    // diagonal: clamped into the slider's range, 60 for a stored value that is not a
    // number.
    static float KernelSliderValue(float storedKernel, float diagonal);
    // The xy diagonal of the project's voxel; 1 without a project or its file.
    static float VoxelDiagonal(VoxelProject* project);
    // "a of n regions" for a step, n the proofreader's region count; empty without
    // regions.
    static std::string RegionCountText(int regions, int step, bool hasRegions);
    // A non-negative decimal integer of at most four digits; -1 for anything else.
    static int ParseIndex(const std::string& argument);

private:
    VoxelProject* CurrentProject() const;
    CountingPointManager* CurrentStore() const;
    CountProofreader* CurrentProofreader() const;
    GUIElement* Find(const char* name) const;
    void SetLabel(const char* name, const std::string& text);
    void SelectTab(int tab);
    // Asks only the other hand's page to refresh.
    void NotifyOtherHand();
    void SetDirtyPair(std::pair<bool, bool> pair);
    bool HandleManual(const std::string& action, const TQ::BasicEvents::GUIAction& event);
    bool HandleAutomated(const std::string& action, const TQ::BasicEvents::GUIAction& event);
    bool HandleProofread(const std::string& action, const TQ::BasicEvents::GUIAction& event);
    void CreateRoiWithPoints(VoxelProject& project);
    void ShowStride(int sliderValue, int step);
    void RefreshAutomated();
    void RefreshProofread();

    int m_tab = kManualTab;
};
