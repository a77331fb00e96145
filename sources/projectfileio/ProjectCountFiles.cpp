#include "projectfileio/ProjectMeta.h"

#include "foundation/countingpointmanager/CountingPointManager.h"

#include <boost/filesystem/path.hpp>

// Counting-point files go through a store of their own, loaded from the
// experiment's records for this one call.
namespace
{
template <typename Operation>
bool WithCountStore(const ProjectIO::DBAccessor& db, Operation operation)
{
    CountingPointManager store;
    store.InjectDB(db);
    return operation(store);
}
} // namespace

bool ProjectMeta::ExportCountJSON(const std::string& experiment, const std::string& path)
{
    return SelectExperiment(experiment) && WithCountStore(m_dbAccessor, [&](CountingPointManager& store) {
               return store.DumpJSON(boost::filesystem::path(path), m_coordinateFrame);
           });
}

bool ProjectMeta::ExportCountCSV(const std::string& experiment, const std::string& path)
{
    return SelectExperiment(experiment) && WithCountStore(m_dbAccessor, [&](CountingPointManager& store) {
               return store.DumpCSV(boost::filesystem::path(path), m_coordinateFrame);
           });
}

bool ProjectMeta::ImportCountJSON(const std::string& experiment, const std::string& path)
{
    return SelectExperiment(experiment) && WithCountStore(m_dbAccessor, [&](CountingPointManager& store) {
               return store.IngestJSON(boost::filesystem::path(path), m_coordinateFrame);
           });
}

bool ProjectMeta::ImportCountCSV(const std::string& experiment, const std::string& path)
{
    return SelectExperiment(experiment) && WithCountStore(m_dbAccessor, [&](CountingPointManager& store) {
               return store.IngestCSV(boost::filesystem::path(path), m_coordinateFrame);
           });
}

bool ProjectMeta::ImportCountCSVFromVaa3D(const std::string& experiment, const std::string& path,
                                          glm::vec3 volumeSize)
{
    return SelectExperiment(experiment) && WithCountStore(m_dbAccessor, [&](CountingPointManager& store) {
               return store.IngestCSVFromVaa3D(boost::filesystem::path(path), volumeSize);
           });
}
