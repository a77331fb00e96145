#include "projectfileio/ProjectMeta.h"

#include "foundation/measuringtoolmanager/MeasuringToolManager.h"
#include "projectfileio/metadata/FreshStore.h"

#include <boost/filesystem/path.hpp>

// The store that every file operation here builds afresh.
namespace
{
using MeasurementStore = MeasuringToolManager;
using ProjectIO::WithFreshStore;
} // namespace

bool ProjectMeta::ExportMeasurementJSON(const std::string& experiment, const std::string& path)
{
    return SelectExperiment(experiment) && WithFreshStore<MeasurementStore>(m_dbAccessor, [&](MeasurementStore& store) {
               return store.DumpJSON(boost::filesystem::path(path), GetCoordinateFrame());
           });
}

bool ProjectMeta::ExportMeasurementCSV(const std::string& experiment, const std::string& path)
{
    return SelectExperiment(experiment) && WithFreshStore<MeasurementStore>(m_dbAccessor, [&](MeasurementStore& store) {
               return store.DumpCSV(boost::filesystem::path(path), GetCoordinateFrame());
           });
}

bool ProjectMeta::ImportMeasurementJSON(const std::string& experiment, const std::string& path)
{
    return SelectExperiment(experiment) && WithFreshStore<MeasurementStore>(m_dbAccessor, [&](MeasurementStore& store) {
               return store.IngestJSON(boost::filesystem::path(path), GetCoordinateFrame());
           });
}

bool ProjectMeta::ImportMeasurementCSV(const std::string& experiment, const std::string& path)
{
    return SelectExperiment(experiment) && WithFreshStore<MeasurementStore>(m_dbAccessor, [&](MeasurementStore& store) {
               return store.IngestCSV(boost::filesystem::path(path));
           });
}
