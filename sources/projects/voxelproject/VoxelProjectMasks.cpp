#include "projects/voxelproject/VoxelProject.h"
#include "projects/voxelproject/MaskStatistics.h"
#include "projects/voxelproject/VoxelProjectAnalysisHost.h"

#include "foundation/multivariatedata/DataColumn.h"
#include "foundation/multivariatedata/Visualization.h"
#include "foundation/pointtracemanager/IndexedColor.h"
#include "foundation/roimanager/ROIManager.h"
#include "foundation/voxels/octree/DenseVoxelRenderer.h"
#include "foundation/voxels/renderschemes/RenderSchemes.h"
#include "tqframework/logging/Logging.h"

#include <json/writer.h>

#include <algorithm>
#include <stdexcept>

// The project's side of the masks: which mask is current, the analyses it asks the
// octree driver for, the per-mask statistics table and the plots whose points are
// masks, and the renderer's mask dilation.

namespace
{
// A plot point's label as a mask id, by the standard conversion (leading blanks
// and sign allowed, trailing text ignored); throws without digits or out of range.
int LabelToInt(const std::string& label)
{
    return std::stoi(label);
}

int LabelToIntOrZero(const std::string& label)
{
    try
    {
        return LabelToInt(label);
    }
    catch (const std::exception&)
    {
        return 0;
    }
}

// Masks 1..16 take the colours 1..16 of the cycle, 17 starts again; 0 takes 0.
glm::ivec4 MaskColour(int id)
{
    const int k = (id - 1) % 16;
    return glm::ivec4(GetIndexedColorInt(k + 1), 0);
}

bool Contains(const std::vector<uint16_t>& ids, int id)
{
    return id > 0 && id <= 0xFFFF && std::find(ids.begin(), ids.end(), uint16_t(id)) != ids.end();
}
} // namespace

IVolumeAnalysisHost* VoxelProject::GetAnalysisHost()
{
    if (!m_analysisHost)
        m_analysisHost = std::make_unique<AnalysisHost>(*this);
    return m_analysisHost.get();
}

void VoxelProject::AutoThreshold()
{
    m_octree.SetCreateHistogram(true, 2, false);
}

void VoxelProject::AutoWindow()
{
    m_octree.SetCreateHistogram(true, 1, false);
    m_octree.SetAutoWindowSaturatedPercentage(glm::vec2(0.3f, 0.0f));
}

bool VoxelProject::TabletShows(int tab) const
{
    return m_host && m_host->IsTabletEnabled() && m_host->GetTabletTab() == tab;
}

void VoxelProject::CreateHistogram()
{
    if ((m_host && m_host->IsHistogramMenuOnTop()) || TabletShows(kHistogramTab))
        m_octree.SetCreateHistogram(true, 0, false);
}

void VoxelProject::UpdateHistogram()
{
    if (TabletShows(kHistogramTab))
        m_octree.SetCreateHistogram(true, 0, false);
}

void VoxelProject::CalculateColoc()
{
    if (TabletShows(kColocTab) && GetChannelCount() > 1)
        m_octree.SetCalculateColoc(true);
}

void VoxelProject::CastRays()
{
    m_octree.SetGetIntenVsDis(true);
}

void VoxelProject::SelectMask(uint16_t id)
{
    if (const std::shared_ptr<ROIManager> regions = GetROIManager())
        regions->SetMaskID(id);
    m_octree.SetMaskID(id);
    if (m_dvr)
        m_dvr->SetMaskID(id);
}

void VoxelProject::RefreshMaskAnalyses(uint16_t id)
{
    if (m_octree.GetMaskedVolumeByID(id) != 0.0f)
    {
        CreateHistogram();
    }
    else
    {
        // The tablet shows the empty histogram on the next frame.
        m_octree.ResetHistogram();
        m_octree.SetIsHistogramReady(true);
    }
    CalculateColoc();
}

void VoxelProject::SetMaskID(uint16_t id, bool countVolume)
{
    SelectMask(id);
    if (countVolume)
    {
        m_octree.SetCountVolume(true);
        CreateHistogram();
        CalculateColoc();
        return;
    }
    RefreshMaskAnalyses(id);
}

void VoxelProject::CreateStackForMaskMVD()
{
    switch (GetCurrentMultivariateDataSource())
    {
    case MVD::DataSource::MaskStatistics: m_pendingMasks = m_octree.GetMaskedTags(); break;
    case MVD::DataSource::MaskAnnotation:
    {
        MVD::Visualization& plot = *m_multivariatePlots[MVD::DataSource::MaskAnnotation];
        const MVD::DataTable table = plot.GetTable();
        plot.SetTable(table);
        plot.Build();
        break;
    }
    default: break;
    }
}

std::vector<std::string> VoxelProject::MaskStatisticsRow(uint16_t id, const std::vector<glm::vec4>& histogram) const
{
    const std::shared_ptr<ROIManager> regions = GetROIManager();
    const glm::dvec3 size = regions ? glm::dvec3(regions->GetROIDimensions()) : glm::dvec3(0.0);
    return ::MaskStatisticsRow(id, m_octree.GetMaskedVolumeByID(id), histogram, size.x * size.y * size.z,
                               m_octree.GetAverageIntensities(), GetChannelCount());
}

void VoxelProject::UpdateMaskMVD(uint16_t id, const std::vector<glm::vec4>& histogram)
{
    MVD::Visualization& plot = *m_multivariatePlots[MVD::DataSource::MaskStatistics];
    plot.UpdatePointValues(std::to_string(id), MaskStatisticsRow(id, histogram));
    const MVD::DataTable table = plot.GetTable();
    plot.SetTable(table);
    if (m_pendingMasks.empty())
        plot.Build();
}

void VoxelProject::DrainPendingMaskStatistics()
{
    // The driver drops a request while one is pending, and computes for the mask id it
    // holds when it runs: the next mask waits until the last one's histogram is back.
    if (m_octree.GetHistogramRequested())
        return;
    if (!m_pendingMasks.empty())
    {
        const uint16_t id = m_pendingMasks.back();
        m_pendingMasks.pop_back();
        m_octree.SetMaskID(id);
        m_octree.SetCreateHistogram(true, 0, true);
        m_rebuildHistogramAfterStatistics = true;
        return;
    }
    if (m_rebuildHistogramAfterStatistics)
    {
        const std::shared_ptr<ROIManager> regions = GetROIManager();
        m_octree.SetMaskID(regions ? regions->GetMaskID() : 0);
        CreateHistogram();
        m_rebuildHistogramAfterStatistics = false;
    }
}

void VoxelProject::AllowMaskDilation(bool allow)
{
    if (m_dvr)
        m_dvr->SetAllowMaskDilation(allow);
}

void VoxelProject::DilateMasks(bool start)
{
    if (!m_dvr)
        return;
    if (!start)
    {
        m_dvr->StopMaskDilation();
        return;
    }
    if (!m_dvr->GetMaskModified() || m_dvr->GetMaskDilationState() != 0 || !m_renderSchemes)
        return;
    const std::shared_ptr<ROIManager> regions = GetROIManager();
    const int channel = regions ? regions->GetMaskDilateChannel() : 0;
    const glm::vec2 threshold = glm::clamp(
        m_renderSchemes->GetCurrentRender().GetNativeThreshold(channel, GetChannelCount() > 1), 0.0f, 1.0f);
    m_dvr->StartMaskDilation(channel, threshold);
}

// The scatter plots' callbacks.

bool VoxelProject::MaskScatterplotCustomizeColorsPointColors(const std::string& column,
                                                             std::vector<MVD::VisualizationPoint>& points)
{
    if (column != "Mask ID")
        return false;
    for (MVD::VisualizationPoint& point : points)
    {
        try
        {
            point.color = MaskColour(LabelToInt(point.rowId));
        }
        catch (const std::exception&)
        {
            LogMessage(LogError, "Invalid mask scatterplot point");
        }
    }
    return true;
}

int VoxelProject::HoverMask(int id)
{
    if (!m_dvr)
        return 0;
    m_dvr->SetHoveredMaskID(uint16_t(std::clamp(id, 0, 0xFFFF)));
    return id;
}

int VoxelProject::MaskScatterplotPointSelectedOrHovered(const MVD::VisualizationPoint& point)
{
    return HoverMask(LabelToIntOrZero(point.rowId));
}

void VoxelProject::MaskScatterplotPointSelected(const MVD::VisualizationPoint& point)
{
    const int id = MaskScatterplotPointSelectedOrHovered(point);
    if (id <= 0 || id > 0xFFFF)
        return;
    SelectMask(uint16_t(id));
    RefreshMaskAnalyses(uint16_t(id));
}

int VoxelProject::AnnotatedMaskIdOf(const MVD::VisualizationPoint& point) const
{
    const auto plot = m_multivariatePlots.find(MVD::DataSource::MaskAnnotation);
    if (plot == m_multivariatePlots.end() || !plot->second)
        return 0;
    for (const MVD::DataColumnPtr& column : plot->second->GetTable().GetColumns())
    {
        if (!column || column->GetName() != m_annotatedMaskIDColumnName)
            continue;
        try
        {
            return column->GetValueAsInt(point.rowId);
        }
        catch (const std::exception&)
        {
            return 0;
        }
    }
    return 0;
}

bool VoxelProject::AnnotatedMaskScatterplotCustomizeColorsPointColors(const std::string& column,
                                                                      std::vector<MVD::VisualizationPoint>& points)
{
    if (column != m_annotatedMaskIDColumnName)
        return false;
    const std::vector<uint16_t> masked = m_octree.GetMaskedTags();
    for (MVD::VisualizationPoint& point : points)
    {
        const int id = AnnotatedMaskIdOf(point);
        point.color = Contains(masked, id) ? MaskColour(id) : glm::ivec4(0);
    }
    return true;
}

int VoxelProject::AnnotatedMaskScatterplotPointSelectedOrHovered(const MVD::VisualizationPoint& point)
{
    return HoverMask(AnnotatedMaskIdOf(point));
}

void VoxelProject::AnnotatedMaskScatterplotPointSelected(const MVD::VisualizationPoint& point)
{
    const int id = AnnotatedMaskScatterplotPointSelectedOrHovered(point);
    if (!Contains(m_octree.GetMaskedTags(), id))
        return;
    SelectMask(uint16_t(id));
    RefreshMaskAnalyses(uint16_t(id));
}

void VoxelProject::ConnectMaskPlots()
{
    MVD::Visualization& statistics = *m_multivariatePlots[MVD::DataSource::MaskStatistics];
    statistics.SetCustomizeColorsCallback([this](std::string& column, std::vector<MVD::VisualizationPoint>& points) {
        return MaskScatterplotCustomizeColorsPointColors(column, points);
    });
    statistics.SetPointHoveredCallback(
        [this](MVD::VisualizationPoint& point) { MaskScatterplotPointSelectedOrHovered(point); });
    statistics.SetPointSelectedCallback([this](MVD::VisualizationPoint& point) { MaskScatterplotPointSelected(point); });

    MVD::Visualization& annotated = *m_multivariatePlots[MVD::DataSource::MaskAnnotation];
    annotated.SetCustomizeColorsCallback([this](std::string& column, std::vector<MVD::VisualizationPoint>& points) {
        return AnnotatedMaskScatterplotCustomizeColorsPointColors(column, points);
    });
    annotated.SetPointHoveredCallback(
        [this](MVD::VisualizationPoint& point) { AnnotatedMaskScatterplotPointSelectedOrHovered(point); });
    annotated.SetPointSelectedCallback(
        [this](MVD::VisualizationPoint& point) { AnnotatedMaskScatterplotPointSelected(point); });
}
