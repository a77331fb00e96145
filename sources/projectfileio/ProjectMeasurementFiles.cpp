#include "projectfileio/ProjectMeta.h"

#include "foundation/measuringtoolmanager/MeasuringToolManager.h"

#include <boost/filesystem/path.hpp>

// Measurement files go through a store of their own, loaded from the experiment's
// records for this one call.
namespace
{
template <typename Operation>
bool WithMeasurementStore(const ProjectIO::DBAccessor& db, Operation operation)
{
    MeasuringToolManager store;
    store.InjectDB(db);
    return operation(store);
}
} // namespace

bool ProjectMeta::ExportMeasurementJSON(const std::string& experiment, const std::string& path)
{
    return SelectExperiment(experiment) && WithMeasurementStore(m_dbAccessor, [&](MeasuringToolManager& store) {
               return store.DumpJSON(boost::filesystem::path(path), m_coordinateFrame);
           });
}

bool ProjectMeta::ExportMeasurementCSV(const std::string& experiment, const std::string& path)
{
    return SelectExperiment(experiment) && WithMeasurementStore(m_dbAccessor, [&](MeasuringToolManager& store) {
               return store.DumpCSV(boost::filesystem::path(path), m_coordinateFrame);
           });
}

bool ProjectMeta::ImportMeasurementJSON(const std::string& experiment, const std::string& path)
{
    return SelectExperiment(experiment) && WithMeasurementStore(m_dbAccessor, [&](MeasuringToolManager& store) {
               return store.IngestJSON(boost::filesystem::path(path), m_coordinateFrame);
           });
}

bool ProjectMeta::ImportMeasurementCSV(const std::string& experiment, const std::string& path)
{
    return SelectExperiment(experiment) && WithMeasurementStore(m_dbAccessor, [&](MeasuringToolManager& store) {
               return store.IngestCSV(boost::filesystem::path(path));
           });
}
