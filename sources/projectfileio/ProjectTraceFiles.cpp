#include "projectfileio/ProjectMeta.h"

#include "foundation/pointtracemanager/PointTraceManager.h"

#include <boost/filesystem/path.hpp>

// Trace files go through a store of their own, loaded from the experiment's
// records for this one call.
namespace
{
template <typename Operation>
bool WithTraceStore(const ProjectIO::DBAccessor& db, Operation operation)
{
    PointTraceManager store;
    store.InjectDB(db);
    return operation(store);
}
} // namespace

bool ProjectMeta::ExportTraceJSON(const std::string& experiment, const std::string& path)
{
    return SelectExperiment(experiment) && WithTraceStore(m_dbAccessor, [&](PointTraceManager& store) {
               return store.DumpJSON(boost::filesystem::path(path), m_coordinateFrame);
           });
}

bool ProjectMeta::ExportTraceCSV(const std::string& experiment, const std::string& path)
{
    return SelectExperiment(experiment) && WithTraceStore(m_dbAccessor, [&](PointTraceManager& store) {
               return store.DumpCSV(boost::filesystem::path(path), m_coordinateFrame);
           });
}

bool ProjectMeta::ImportTraceJSON(const std::string& experiment, const std::string& path)
{
    return SelectExperiment(experiment) && WithTraceStore(m_dbAccessor, [&](PointTraceManager& store) {
               return store.IngestJSON(boost::filesystem::path(path), m_coordinateFrame);
           });
}

bool ProjectMeta::ImportTraceCSV(const std::string& experiment, const std::string& path)
{
    return SelectExperiment(experiment) && WithTraceStore(m_dbAccessor, [&](PointTraceManager& store) {
               return store.IngestCSV(boost::filesystem::path(path), m_coordinateFrame);
           });
}
