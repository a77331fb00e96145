#include "projects/voxelproject/VoxelProject.h"

#include "foundation/multivariatedata/Visualization.h"
#include "foundation/multivariatedata/mvdloader.h"
#include "interactiveobject/ObjectScene.h"
#include "projectfileio/metadata/DBAccessor.h"
#include "projects/voxelproject/ProjectPlotHost.h"

#include <glm/gtc/matrix_transform.hpp>

// The project's scatter plots: the imported table, the per-mask statistics and the
// imported table coloured by the masks. The session's plot source says which one
// the room shows.

namespace
{
const char kDefaultSceneKey[] = "Default";
const glm::vec3 kPlotPlace(-2.5f, 0.0f, 0.5f);

// Mask id, volume, then five statistics per channel.
MVD::DataTable MaskStatisticsTable(int channels)
{
    std::vector<MVD::DataColumnPtr> columns{std::make_shared<MVD::FloatColumn>("Mask ID"),
                                            std::make_shared<MVD::FloatColumn>("Volume")};
    for (int i = 1; i <= channels; ++i)
        for (const char* ending :
             {" Min Intensity", " Max Intensity", " Sum Intensity", " Mean Intensity", " Standard Deviation"})
            columns.push_back(std::make_shared<MVD::FloatColumn>("Ch. " + std::to_string(i) + ending));
    return MVD::DataTable("Mask Statistics", columns);
}
} // namespace

void VoxelProject::CreateMultivariatePlots()
{
    m_plotHost = std::make_unique<ProjectPlotHost>(m_host);
    for (MVD::DataSource source : {MVD::DataSource::None, MVD::DataSource::Annotation, MVD::DataSource::MaskStatistics,
                                   MVD::DataSource::MaskAnnotation})
        m_multivariatePlots[source] = std::make_shared<MVD::Visualization>(m_plotHost.get(), MVD::DataTable());
    ConnectMaskPlots();
}

MVD::DataSource VoxelProject::GetCurrentMultivariateDataSource() const
{
    return static_cast<MVD::DataSource>(m_plotHost->GetSharedSource());
}

void VoxelProject::OpenMultivariatePlots(ProjectIO::DBAccessor& db)
{
    const glm::mat4 place = glm::translate(glm::mat4(1.0f), kPlotPlace);
    std::string key;
    const std::string name = db.MakeKey("mvdName", key) ? db.ReadString(key, "") : std::string();
    const MVD::DataTable table = name.empty() ? MVD::DataTable() : MVD::Loader(db).LoadFromProject(name);
    if (table.GetColumns().empty())
    {
        m_plotHost->ShareSource(uint8_t(MVD::DataSource::None));
    }
    else
    {
        MVD::Visualization& annotation = *m_multivariatePlots[MVD::DataSource::Annotation];
        annotation.SetTable(table);
        annotation.GetInteractiveObject()->SetTransform(place);
        annotation.LoadAxisIndices(std::make_shared<ProjectIO::DBAccessor>(db));
        annotation.Build();
        m_plotHost->ShareSource(uint8_t(MVD::DataSource::Annotation));
        m_plotHost->ShareTransform(annotation.GetInteractiveObject()->GetTransform());
        m_plotHost->ShareAxisIndex(annotation.GetAxisIndices());
        if (ObjectScene* scene = m_plotHost->GetObjectScene())
            scene->Add(annotation.GetInteractiveObject(), kDefaultSceneKey);

        MVD::Visualization& masks = *m_multivariatePlots[MVD::DataSource::MaskAnnotation];
        masks.SetTable(table);
        masks.GetInteractiveObject()->SetTransform(place);
        m_annotatedMaskIDColumnName = table.GetColumns().front()->GetName();
    }
    MVD::Visualization& statistics = *m_multivariatePlots[MVD::DataSource::MaskStatistics];
    statistics.GetInteractiveObject()->SetTransform(place);
    statistics.SetTable(MaskStatisticsTable(GetChannelCount()));
}

void VoxelProject::UpdateMultivariatePlot()
{
    const MVD::DataSource source = GetCurrentMultivariateDataSource();
    if (source == MVD::DataSource::None)
        return;
    // A peer may name a source this build does not know.
    const auto plot = m_multivariatePlots.find(source);
    if (plot != m_multivariatePlots.end() && plot->second)
        plot->second->Update();
}

bool VoxelProject::SaveAnnotationMVDAxisIndex()
{
    const std::shared_ptr<MVD::Visualization>& plot = m_multivariatePlots[MVD::DataSource::Annotation];
    std::string key;
    // Without a plot there is nothing to keep.
    if (!plot)
        return true;
    return MakeKey("mvdAxisIndex", key) && m_project.GetDBAccessor().Write(key, plot->GetAxisIndices());
}

void VoxelProject::ReleaseMultivariatePlots()
{
    m_plotHost->ShareSource(uint8_t(MVD::DataSource::None));
    ObjectScene* scene = m_plotHost->GetObjectScene();
    for (auto& [source, plot] : m_multivariatePlots)
    {
        if (!plot)
            continue;
        plot->RemoveFromScene();
        if (scene)
            scene->Remove(plot->GetInteractiveObject(), kDefaultSceneKey);
    }
}
