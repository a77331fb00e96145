#include "projectfileio/ProjectMeta.h"

#include "foundation/oniontrackingmanager/OnionTrackingManager.h"
#include "projectfileio/metadata/FreshStore.h"

#include "tqframework/logging/Logging.h"

#include <boost/filesystem/path.hpp>

#include <stdexcept>

// The store that every file operation here builds afresh.
namespace
{
using SeriesStore = OnionTrackingManager;
using ProjectIO::WithFreshStore;
} // namespace

bool ProjectMeta::ExportOnionSeriesCSV(const std::string& experiment, const std::string& path)
{
    return SelectExperiment(experiment) && WithFreshStore<SeriesStore>(m_dbAccessor, [&](SeriesStore& store) {
               return store.DumpCSV(boost::filesystem::path(path), GetCoordinateFrame());
           });
}

bool ProjectMeta::ImportOnionSeriesCSV(const std::string& experiment, const std::string& path)
{
    return SelectExperiment(experiment) && WithFreshStore<SeriesStore>(m_dbAccessor, [&](SeriesStore& store) {
               // The store throws on a number of the file it cannot read; for a file
               // handed in by the user that is a refused import, not an error of the
               // project. Nothing is written before every line has been read.
               try
               {
                   return store.IngestCSV(boost::filesystem::path(path), GetCoordinateFrame());
               }
               catch (const std::logic_error& error)
               {
                   LogMessage(LogError,
                              "%s holds a value that is not a number of its column (%s); nothing was imported.",
                              path.c_str(), error.what());
                   return false;
               }
           });
}
