#include "projects/voxelproject/VoxelProject.h"

#include "foundation/multivariatedata/DataColumn.h"
#include "foundation/multivariatedata/Visualization.h"
#include "foundation/pointtracemanager/IndexedColor.h"
#include "foundation/roimanager/ROIManager.h"
#include "projects/IProjectHost.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
// The menus and the tablet as the project's analyses ask for them.
struct AnalysisMenusHost : IProjectHost
{
    bool HasGraphics() const override { return false; }
    bool IsHistogramMenuOnTop() const override { return histogramMenu; }
    bool IsTabletEnabled() const override { return tablet; }
    int GetTabletTab() const override { return tab; }

    void ShowTabletHistogram(const std::vector<glm::vec4>& bins, const glm::vec4& averages, float porosity,
                             const glm::mat4& colours) override
    {
        ++histograms;
        shownBins = bins.size();
        shownAverages = averages;
        shownPorosity = porosity;
        shownColours = colours;
    }
    void ShowTabletColocalization(const glm::vec2& fractions) override { colocs.push_back(fractions); }

    bool histogramMenu = false;
    bool tablet = false;
    int tab = 0;
    int histograms = 0;
    size_t shownBins = 0;
    glm::vec4 shownAverages{-1.0f};
    float shownPorosity = -1.0f;
    glm::mat4 shownColours{0.0f};
    std::vector<glm::vec2> colocs;
};

// A mask-statistics table whose rows are the given ids, coloured by "Mask ID".
void BuildStatisticsPlot(VoxelProject& project, std::initializer_list<const char*> ids)
{
    MVD::Visualization& plot = *project.GetMultivariateDataMap()[MVD::DataSource::MaskStatistics];
    plot.SetTable(MVD::DataTable("Mask Statistics", {std::make_shared<MVD::FloatColumn>("Mask ID"),
                                                    std::make_shared<MVD::FloatColumn>("Volume")}));
    for (const char* id : ids)
        plot.UpdatePointValues(id, {"1", "2"});
    plot.SetTable(MVD::DataTable(plot.GetTable()));
    plot.SetAxisIndex(0, 3);
    plot.Build();
}

const MVD::VisualizationPoint& PointOf(VoxelProject& project, const std::string& id)
{
    const auto& points = project.GetMultivariateDataMap().at(MVD::DataSource::MaskStatistics)->GetPoints();
    for (const MVD::VisualizationPoint& point : points)
        if (point.rowId == id)
            return point;
    static const MVD::VisualizationPoint none;
    ADD_FAILURE() << "no point " << id;
    return none;
}
} // namespace

// A plain histogram is asked for only by the histogram menu on top or the tablet's
// histogram tab; colocalisation only by its tab with two channels or more.
TEST(VoxelProjectMasks, HistogramRequestsFollowTheMenuAndTheTablet)
{
    struct Case
    {
        bool menu, tablet;
        int tab;
        bool requested;
    };
    for (const Case& c : {Case{false, false, 0, false}, Case{true, false, 1, true}, Case{false, true, 0, true},
                          Case{false, true, 1, false}, Case{false, false, 0, false}})
    {
        AnalysisMenusHost host;
        host.histogramMenu = c.menu;
        host.tablet = c.tablet;
        host.tab = c.tab;
        VoxelProject project(&host, false);
        project.CreateHistogram();
        EXPECT_EQ(project.GetOctree().GetHistogramRequested(), c.requested) << c.menu << c.tablet << c.tab;
    }
}

// Selecting a mask makes it current everywhere; counting asks for volumes and a
// histogram, while a mask without voxels shows the empty histogram at once.
TEST(VoxelProjectMasks, SelectingAMaskCountsOrShowsTheEmptyHistogram)
{
    AnalysisMenusHost host;
    host.tablet = true;
    {
        VoxelProject project(&host, false);
        project.SetMaskID(5, true);
        EXPECT_EQ(project.GetROIManager()->GetMaskID(), 5);
        EXPECT_EQ(project.GetOctree().GetMaskID(), 5);
        EXPECT_TRUE(project.GetOctree().GetCountVolume());
        EXPECT_TRUE(project.GetOctree().GetHistogramRequested());
    }
    {
        VoxelProject project(&host, false);
        project.SetMaskID(6, false);
        EXPECT_EQ(project.GetOctree().GetMaskID(), 6);
        EXPECT_FALSE(project.GetOctree().GetCountVolume());
        EXPECT_FALSE(project.GetOctree().GetHistogramRequested());
        EXPECT_TRUE(project.GetOctree().GetIsHistogramReady());
    }
}

// Mask ids colour their points from the cycle: 17 as 1, 0 as index 0; a label that
// is not a number is reported and keeps the plot's colour.
TEST(VoxelProjectMasks, StatisticsPointsTakeTheirMaskColours)
{
    AnalysisMenusHost host;
    VoxelProject project(&host, false);
    ZvTest::LogCapture log;
    BuildStatisticsPlot(project, {"1", "17", "0", "mask"});

    EXPECT_EQ(PointOf(project, "1").color, glm::ivec4(GetIndexedColorInt(1), 0));
    EXPECT_EQ(PointOf(project, "17").color, PointOf(project, "1").color);
    EXPECT_EQ(PointOf(project, "0").color, glm::ivec4(GetIndexedColorInt(0), 0));
    EXPECT_NE(PointOf(project, "mask").color, PointOf(project, "1").color);
    EXPECT_TRUE(log.Contains("Invalid mask scatterplot point"));
}

// The update hands a new histogram and new colocalisation figures to the tablet once.
TEST(VoxelProjectMasks, NewFiguresGoToTheTabletOnce)
{
    AnalysisMenusHost host;
    VoxelProject project(&host, false);
    project.ShowAnalysisFigures();
    EXPECT_EQ(host.histograms, 0);
    EXPECT_TRUE(host.colocs.empty());

    OctreeDriver& octree = project.GetOctree();
    octree.ResetHistogram();
    octree.SetIsHistogramReady(true);
    octree.SetIsColocReady(true);
    project.ShowAnalysisFigures();
    EXPECT_EQ(host.histograms, 1);
    EXPECT_EQ(host.shownBins, octree.GetHistogram().size());
    EXPECT_EQ(host.shownPorosity, octree.GetPorosity());
    EXPECT_EQ(glm::vec3(host.shownColours[1]), project.GetColorForChannel(1));
    ASSERT_EQ(host.colocs.size(), 1u);
    EXPECT_FALSE(octree.GetIsHistogramReady());
    EXPECT_FALSE(octree.GetIsColocReady());

    project.ShowAnalysisFigures();
    EXPECT_EQ(host.histograms, 1);
    EXPECT_EQ(host.colocs.size(), 1u);
}

// The region store's request to clear the region's plot empties the mask statistics
// and leaves a project without that plot as it is.
TEST(VoxelProjectMasks, ClearingTheRegionPlotEmptiesTheMaskStatistics)
{
    AnalysisMenusHost host;
    VoxelProject bare(&host, false);
    EXPECT_NO_THROW(bare.GetRoiProject()->ClearRegionPlot());

    VoxelProject project(&host, false);
    BuildStatisticsPlot(project, {"1", "2"});
    ASSERT_EQ(project.GetMultivariateDataMap().at(MVD::DataSource::MaskStatistics)->GetPoints().size(), 2u);
    project.GetRoiProject()->ClearRegionPlot();
    EXPECT_TRUE(project.GetMultivariateDataMap().at(MVD::DataSource::MaskStatistics)->GetPoints().empty());
}
