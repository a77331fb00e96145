#pragma once

#include "toolchain/ToolMenuHandler.h"

#include <glm/vec4.hpp>

#include <memory>
#include <string>
#include <vector>

class GUIElement;
class IMultivariateToolHost;

namespace MVD
{
class DataColumn;
class Visualization;
}

// The multivariate data tool's page: the data source, stepped forwards and
// backwards, and one row per column of its table whose five-way choice puts the
// column on none or one of the plot's four axes (a column taken from another axis
// swaps places with it). When both hands hold the tool, a change in one hand's page
// refreshes the other's through the pair of flags the plot keeps. Frame thread only.
class MultivariateDataToolMenuHandler : public ToolMenuHandler
{
public:
    static constexpr const char* kMenuFile = "MultivariateDataToolMenu.xml";
    static constexpr const char* kItemFile = "MultivariateDataItemTemplate.xml";
    static constexpr float kRowSpacing = 175.0f;

    // The columns and the axes of the plot when the rows were refreshed.
    struct Snapshot
    {
        std::vector<std::string> columns;
        glm::ivec4 axes{-1};
    };

    explicit MultivariateDataToolMenuHandler(Tool* tool);
    ~MultivariateDataToolMenuHandler() override;

    GUIElement* LoadMenu() override;
    void OnGUIAction(const TQ::BasicEvents::GUIAction& event) override;
    void Update(float seconds) override;

    // The tool's surroundings; the Core's when none is set.
    void SetHost(std::shared_ptr<IMultivariateToolHost> host);
    IMultivariateToolHost& GetHost();

    void RebuildVariables();
    void RefreshVariableRow(const Snapshot& snapshot, GUIElement& row);

    // The source label after loading the page, and after stepping to the source.
    static std::string LoadedSourceText(int source);
    static std::string SteppedSourceText(int source);
    // 0 for no axis, k + 1 for the first axis k that holds a column of the name.
    static int AxisChoice(const Snapshot& snapshot, const std::string& name);

    bool IsRebuildRequested() const { return m_rebuildRequested; }
    int GetLastSource() const { return m_lastSource; }

private:
    GUIElement* Find(const char* name) const;
    GUIElement* Rows() const;
    void ClearRows();
    static Snapshot TakeSnapshot(const MVD::Visualization& plot);
    void AssignAxis(MVD::Visualization& plot, const std::string& name, const std::string& argument);
    void StepSource(bool forward);
    void ShareAndRebuild(MVD::Visualization& plot);

    std::shared_ptr<IMultivariateToolHost> m_host;
    std::unique_ptr<GUIElement> m_itemTemplate;
    int m_lastSource = 0;
    bool m_rebuildRequested = false;
};
