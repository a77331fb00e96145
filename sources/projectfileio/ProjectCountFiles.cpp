#include "projectfileio/ProjectMeta.h"

#include "foundation/countingpointmanager/CountingPointManager.h"
#include "projectfileio/metadata/FreshStore.h"

#include <boost/filesystem/path.hpp>

// The store that every file operation here builds afresh.
namespace
{
using CountStore = CountingPointManager;
using ProjectIO::WithFreshStore;
} // namespace

bool ProjectMeta::ExportCountJSON(const std::string& experiment, const std::string& path)
{
    return SelectExperiment(experiment) && WithFreshStore<CountStore>(m_dbAccessor, [&](CountStore& store) {
               return store.DumpJSON(boost::filesystem::path(path), GetCoordinateFrame());
           });
}

bool ProjectMeta::ExportCountCSV(const std::string& experiment, const std::string& path)
{
    return SelectExperiment(experiment) && WithFreshStore<CountStore>(m_dbAccessor, [&](CountStore& store) {
               return store.DumpCSV(boost::filesystem::path(path), GetCoordinateFrame());
           });
}

bool ProjectMeta::ImportCountJSON(const std::string& experiment, const std::string& path)
{
    return SelectExperiment(experiment) && WithFreshStore<CountStore>(m_dbAccessor, [&](CountStore& store) {
               return store.IngestJSON(boost::filesystem::path(path), GetCoordinateFrame());
           });
}

bool ProjectMeta::ImportCountCSV(const std::string& experiment, const std::string& path)
{
    return SelectExperiment(experiment) && WithFreshStore<CountStore>(m_dbAccessor, [&](CountStore& store) {
               return store.IngestCSV(boost::filesystem::path(path), GetCoordinateFrame());
           });
}

bool ProjectMeta::ImportCountCSVFromVaa3D(const std::string& experiment, const std::string& path,
                                          glm::vec3 volumeSize)
{
    return SelectExperiment(experiment) && WithFreshStore<CountStore>(m_dbAccessor, [&](CountStore& store) {
               return store.IngestCSVFromVaa3D(boost::filesystem::path(path), volumeSize);
           });
}
