#pragma once

#include "toolchain/ToolMenuHandler.h"

#include <string>

class GUIElement;
class SWCToolLogic;
class VoxelProject;

// The skeleton tracing tool's page with two tabs: "Manual" chooses the node type,
// the snapping channel and patch size, the cut plane, the radius lock, type editing
// and Sholl analysis; "Assisted" switches linking along the helper graph, shows the
// counting points it is built from, sets its neighbour radius and builds or deletes
// it. Settings are per hand (keys ending in R or L). Frame thread only.
class SWCToolMenuHandler : public ToolMenuHandler
{
public:
    static constexpr const char* kMenuFile = "SWCToolMenu.xml";
    static constexpr int kManualTab = 0;
    static constexpr int kAssistedTab = 1;
    static constexpr int kChannelNames = 5;

    explicit SWCToolMenuHandler(Tool* tool);

    GUIElement* LoadMenu() override;
    void OnGUIAction(const TQ::BasicEvents::GUIAction& event) override;
    void Update(float seconds) override;
    // Switches snapping off on both hands and forgets the helper graph.
    void OnToolReset() override;
    bool UsesChannel32() const override { return true; }

    void ResetTabs();
    void ShowTab();
    // The controls that must wait while the helper graph is built.
    void SetAssistedControlsEnabled(bool enabled);
    // The mode check boxes follow the logic's mode.
    void SyncModeCheckboxes();
    int GetTab() const { return m_currentTab; }
    // The channel list of a project with that many channels: "None", then "Ch. 1" ...
    static std::vector<std::string> ChannelNames(int channels);

private:
    SWCToolLogic* GetLogic() const;
    VoxelProject* CurrentProject() const;
    GUIElement* Find(const char* name) const;
    std::string HandKey(const char* base) const;
    void SetLabel(const char* name, const std::string& text);
    void SelectTab(int tab);
    void DeleteAllNodes();
    bool HandleManual(const TQ::BasicEvents::GUIAction& event);
    bool HandleAssisted(const TQ::BasicEvents::GUIAction& event);

    int m_currentTab = kManualTab;
};
