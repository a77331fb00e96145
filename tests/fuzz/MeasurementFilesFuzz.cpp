// libFuzzer entry point for the measurement files: the CSV and JSON imports,
// picked by the input's first byte.
#include "AnnotationImport.h"

#include "foundation/measuringtoolmanager/MeasuringToolManager.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    ZvFuzz::UseApplicationSettings();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    return ZvFuzz::RunImport<MeasuringToolManager>(data, size, ".txt", [](MeasuringToolManager& store) {
        const ProjectIO::CoordinateFrame frame = ZvFuzz::UserFrame();
        return std::vector<ZvFuzz::Import>{
            [&store](const boost::filesystem::path& path) { return store.IngestCSV(path); },
            [&store, frame](const boost::filesystem::path& path) { return store.IngestJSON(path, frame); },
        };
    });
}
