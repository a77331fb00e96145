#include "projectfileio/ProjectMeta.h"

#include "foundation/oniontrackingmanager/OnionTrackingManager.h"

#include <boost/filesystem/path.hpp>

// Series files go through a store of their own, loaded from the experiment's
// records for this one call.
namespace
{
template <typename Operation>
bool WithSeriesStore(const ProjectIO::DBAccessor& db, Operation operation)
{
    OnionTrackingManager store;
    store.InjectDB(db);
    return operation(store);
}
} // namespace

bool ProjectMeta::ExportOnionSeriesCSV(const std::string& experiment, const std::string& path)
{
    return SelectExperiment(experiment) && WithSeriesStore(m_dbAccessor, [&](OnionTrackingManager& store) {
               return store.DumpCSV(boost::filesystem::path(path), m_coordinateFrame);
           });
}

bool ProjectMeta::ImportOnionSeriesCSV(const std::string& experiment, const std::string& path)
{
    return SelectExperiment(experiment) && WithSeriesStore(m_dbAccessor, [&](OnionTrackingManager& store) {
               return store.IngestCSV(boost::filesystem::path(path), m_coordinateFrame);
           });
}
