#include "projectfileio/metadata/FreshStore.h"
#include "projectfileio/ProjectMeta.h"

#include "foundation/swcmanager/SWCManager.h"

#include <boost/filesystem/path.hpp>

bool ProjectMeta::ExportSkeletonHOC(const std::string& experiment, const std::string& path)
{
    return SelectExperiment(experiment) &&
           ProjectIO::WithFreshStore<SWCManager>(m_dbAccessor, [&](SWCManager& store) {
               return store.DumpHOC(boost::filesystem::path(path), GetCoordinateFrame(), GetProjectName());
           });
}

bool ProjectMeta::ImportSkeletonHOC(const std::string& experiment, const std::vector<std::string>& paths)
{
    return SelectExperiment(experiment) &&
           ProjectIO::WithFreshStore<SWCManager>(m_dbAccessor, [&](SWCManager& store) {
               return store.IngestHOCs(paths, GetProjectName(), GetCoordinateFrame());
           });
}
