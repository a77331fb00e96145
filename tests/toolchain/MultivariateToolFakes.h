#pragma once

#include "foundation/multivariatedata/DataColumn.h"
#include "foundation/multivariatedata/DataTable.h"
#include "foundation/multivariatedata/IPlotHost.h"
#include "foundation/multivariatedata/Visualization.h"
#include "toolchain/components/mvdtool/IMultivariateToolHost.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace ZvTest
{
// The multivariate data tool's surroundings as a test sets them: real plots over
// tables the test builds, the shared source, and every session item, scene change and
// mask count recorded.
class RecordingMultivariateToolHost : public IMultivariateToolHost
{
public:
    bool HasCurrentProject() const override { return project; }
    bool HasMainProject() const override { return project; }
    std::shared_ptr<MVD::Visualization> GetPlot(int s) override
    {
        const auto found = plots.find(s);
        return project && found != plots.end() ? found->second : nullptr;
    }
    int GetCurrentSource() const override { return project ? source : 0; }
    void CountMaskVolumes() override { ++maskCounts; }
    void ShareSource(uint8_t s) override
    {
        sentSources.push_back(s);
        // Outside a session the shared source is the local one.
        source = s;
    }
    void ShareTransform(const glm::mat4&) override { ++sentTransforms; }
    void ShareAxisIndex(const glm::ivec4& axes) override { sentAxes.push_back(axes); }
    void AddToScene(const InteractiveObjectPtr& object) override { scene.push_back("add " + Name(object)); }
    void RemoveFromScene(const InteractiveObjectPtr& object) override { scene.push_back("remove " + Name(object)); }
    TQ::EventManager* GetEventManager() override { return nullptr; }

    // A plot of the source over a table with the named columns of one row each.
    std::shared_ptr<MVD::Visualization> AddPlot(int s, const std::vector<std::string>& columns)
    {
        std::vector<MVD::DataColumnPtr> list;
        for (const std::string& name : columns)
        {
            auto column = std::make_shared<MVD::FloatColumn>(name);
            column->SetValue("0", "1");
            list.push_back(column);
        }
        auto plot = std::make_shared<MVD::Visualization>(&plotHost, MVD::DataTable("table", list));
        plots[s] = plot;
        return plot;
    }
    std::string Name(const InteractiveObjectPtr& object) const
    {
        for (const auto& [s, plot] : plots)
            if (plot && plot->GetInteractiveObject() == object)
                return std::to_string(s);
        return "?";
    }

    bool project = true;
    int source = 0;
    int maskCounts = 0;
    int sentTransforms = 0;
    std::vector<int> sentSources;
    std::vector<glm::ivec4> sentAxes;
    std::vector<std::string> scene;
    MVD::IPlotHost plotHost;
    std::map<int, std::shared_ptr<MVD::Visualization>> plots;
};
} // namespace ZvTest
