#include "projectfileio/ProjectMeta.h"

#include "foundation/oniontrackingmanager/OnionTrackingManager.h"

#include "tqframework/logging/Logging.h"

#include <boost/filesystem/path.hpp>

#include <stdexcept>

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
    // The store throws on a number it cannot read; for a file handed in by the user
    // that is a refused import, not an error of the project. Nothing is written
    // before every line has been read.
    try
    {
        return SelectExperiment(experiment) && WithSeriesStore(m_dbAccessor, [&](OnionTrackingManager& store) {
                   return store.IngestCSV(boost::filesystem::path(path), m_coordinateFrame);
               });
    }
    catch (const std::logic_error& error)
    {
        LogMessage(LogError, "%s holds a value that is not a number of its column (%s); nothing was imported.",
                   path.c_str(), error.what());
        return false;
    }
}
