#include "projectfileio/ProjectMeta.h"

#include "foundation/swcmanager/SWCManager.h"

#include <boost/filesystem/path.hpp>

// Hoc files go through a skeleton store of their own, loaded from the
// experiment's records for this one call.
bool ProjectMeta::ExportSkeletonHOC(const std::string& experiment, const std::string& path)
{
    if (!SelectExperiment(experiment))
        return false;
    SWCManager store;
    store.InjectDB(m_dbAccessor);
    return store.DumpHOC(boost::filesystem::path(path), m_coordinateFrame, GetProjectName());
}

bool ProjectMeta::ImportSkeletonHOC(const std::string& experiment, const std::vector<std::string>& paths)
{
    if (!SelectExperiment(experiment))
        return false;
    SWCManager store;
    store.InjectDB(m_dbAccessor);
    return store.IngestHOCs(paths, GetProjectName(), m_coordinateFrame);
}
