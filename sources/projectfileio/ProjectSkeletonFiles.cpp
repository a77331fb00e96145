#include "projectfileio/ProjectMeta.h"

#include "foundation/swcmanager/SWCManager.h"
#include "projectfileio/metadata/FreshStore.h"

#include <boost/filesystem/path.hpp>

// The store that every file operation here builds afresh.
namespace
{
using SkeletonStore = SWCManager;
using ProjectIO::WithFreshStore;
} // namespace

bool ProjectMeta::ExportSkeletonSWC(const std::string& experiment, const std::string& path)
{
    return SelectExperiment(experiment) && WithFreshStore<SkeletonStore>(m_dbAccessor, [&](SkeletonStore& store) {
               return store.DumpSWC(boost::filesystem::path(path), GetCoordinateFrame(), GetProjectName());
           });
}

bool ProjectMeta::ExportSkeletonCSV(const std::string& experiment, const std::string& path)
{
    return SelectExperiment(experiment) && WithFreshStore<SkeletonStore>(m_dbAccessor, [&](SkeletonStore& store) {
               return store.DumpCSV(boost::filesystem::path(path), GetCoordinateFrame());
           });
}

bool ProjectMeta::ExportAdjacencyListCSV(const std::string& experiment, const std::string& path)
{
    return SelectExperiment(experiment) && WithFreshStore<SkeletonStore>(m_dbAccessor, [&](SkeletonStore& store) {
               const boost::filesystem::path given(path);
               const boost::filesystem::path folder = given.parent_path();
               const std::string stem = given.stem().string();
               // Both files are written even when the first one fails.
               const bool adjacency = store.DumpAdjListCSV(folder / (stem + "_adjacency.csv"));
               const bool positions = store.DumpPositionsCSV(folder / (stem + "_positions.csv"), GetCoordinateFrame());
               return adjacency && positions;
           });
}

bool ProjectMeta::ImportSkeletonSWC(const std::string& experiment, const std::vector<std::string>& paths)
{
    return SelectExperiment(experiment) && WithFreshStore<SkeletonStore>(m_dbAccessor, [&](SkeletonStore& store) {
               const std::vector<boost::filesystem::path> files(paths.begin(), paths.end());
               return store.IngestSWCs(files, GetProjectName(), GetCoordinateFrame());
           });
}

bool ProjectMeta::ImportSkeletonSWCFromVaa3D(const std::string& experiment, const std::string& path,
                                             glm::vec3 dimensions)
{
    return SelectExperiment(experiment) && WithFreshStore<SkeletonStore>(m_dbAccessor, [&](SkeletonStore& store) {
               return store.IngestSWCFromVaa3D(boost::filesystem::path(path), dimensions, GetProjectName());
           });
}

bool ProjectMeta::ImportSWCGraph(SWCP::Graph& graph)
{
    // The current experiment, as it stands.
    return WithFreshStore<SkeletonStore>(m_dbAccessor,
                                 [&](SkeletonStore& store) { return store.IngestSWCGraph(graph, GetCoordinateFrame()); });
}
