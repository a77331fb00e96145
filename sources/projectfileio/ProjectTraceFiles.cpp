#include "projectfileio/ProjectMeta.h"

#include "foundation/pointtracemanager/PointTraceManager.h"
#include "projectfileio/metadata/FreshStore.h"

#include <boost/filesystem/path.hpp>

// The store that every file operation here builds afresh.
namespace
{
using TraceStore = PointTraceManager;
using ProjectIO::WithFreshStore;
} // namespace

bool ProjectMeta::ExportTraceJSON(const std::string& experiment, const std::string& path)
{
    return SelectExperiment(experiment) && WithFreshStore<TraceStore>(m_dbAccessor, [&](TraceStore& store) {
               return store.DumpJSON(boost::filesystem::path(path), GetCoordinateFrame());
           });
}

bool ProjectMeta::ExportTraceCSV(const std::string& experiment, const std::string& path)
{
    return SelectExperiment(experiment) && WithFreshStore<TraceStore>(m_dbAccessor, [&](TraceStore& store) {
               return store.DumpCSV(boost::filesystem::path(path), GetCoordinateFrame());
           });
}

bool ProjectMeta::ImportTraceJSON(const std::string& experiment, const std::string& path)
{
    return SelectExperiment(experiment) && WithFreshStore<TraceStore>(m_dbAccessor, [&](TraceStore& store) {
               return store.IngestJSON(boost::filesystem::path(path), GetCoordinateFrame());
           });
}

bool ProjectMeta::ImportTraceCSV(const std::string& experiment, const std::string& path)
{
    return SelectExperiment(experiment) && WithFreshStore<TraceStore>(m_dbAccessor, [&](TraceStore& store) {
               return store.IngestCSV(boost::filesystem::path(path), GetCoordinateFrame());
           });
}
