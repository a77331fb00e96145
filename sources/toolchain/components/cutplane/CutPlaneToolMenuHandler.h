#pragma once

#include "toolchain/ToolMenuHandler.h"

#include <memory>
#include <string>

class CutPlane;
class GUIElement;
class VoxelProject;

// The cut-plane tool's page, with two tabs: "Settings" edits the cut settings of the
// tool's hand, "Cuts" lists the current project's stored planes in their colours to
// select or delete one. When both hands hold the tool, a change made through one
// hand's page rebuilds the other's through the pair of flags the project's cut-plane
// manager keeps. Frame thread only.
class CutPlaneToolMenuHandler : public ToolMenuHandler
{
public:
    static constexpr const char* kMenuFile = "CutPlaneToolMenu.xml";
    static constexpr const char* kItemFile = "CutPlaneItemTemplate.xml";
    // The distance between two entries of the list, in points.
    static constexpr float kItemSpacing = 90.0f;

    explicit CutPlaneToolMenuHandler(Tool* tool);
    ~CutPlaneToolMenuHandler() override;

    GUIElement* LoadMenu() override;
    void OnGUIAction(const TQ::BasicEvents::GUIAction& event) override;
    void Update(float seconds) override;

    void ResetTabs();
    void RefreshMenu();
    // Rebuild at the next update; with a project, both hands' pages.
    void RequestRefresh(bool on);
    // With a project: only the other hand's page is asked to rebuild.
    void NotifyOtherHand();
    void SetShowPatchChecked(bool on);
    void SetSlabClippingChecked(bool on);
    // Clamps the width into the project's range, stores it for the hand and shows it.
    void SetSlabWidth(float width);

    int GetTab() const { return m_tab; }
    bool GetRefreshRequested() const { return m_refreshRequested; }
    GUIElement* GetItemTemplate() const { return m_itemTemplate.get(); }

    // The unit as the page shows it: the Greek mu of "μm" as the micro sign.
    static std::string DisplayUnit(const std::string& unit);
    // A decimal entry index 0..9; -1 for anything else.
    static int ParseIndex(const std::string& argument);

private:
    bool IsRightHand() const;
    VoxelProject* CurrentProject() const;
    CutPlane* Logic() const;
    GUIElement* Find(const char* name) const;
    void SelectTab(int tab);
    void DeleteCut(int index);
    void RefreshCuts(VoxelProject* project);
    void RefreshSettings(VoxelProject* project);
    void ShowSlabWidth(float width, const std::string& unit);
    // Sets the hand's flags so that only the other hand rebuilds (or both).
    void WriteHands(bool right, bool left);

    std::unique_ptr<GUIElement> m_itemTemplate;
    bool m_refreshRequested = false;
    bool m_shownWithoutProject = false;
    int m_tab = 0;
};
