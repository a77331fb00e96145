// libFuzzer entry point for the counting point files: the CSV, JSON and Vaa3D CSV
// imports, picked by the input's first byte.
#include "AnnotationImport.h"

#include "foundation/countingpointmanager/CountingPointManager.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    ZvFuzz::UseApplicationSettings();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    return ZvFuzz::RunImport<CountingPointManager>(data, size, ".txt", [](CountingPointManager& store) {
        const ProjectIO::CoordinateFrame frame = ZvFuzz::UserFrame();
        return std::vector<ZvFuzz::Import>{
            [&store, frame](const boost::filesystem::path& path) { return store.IngestCSV(path, frame); },
            [&store, frame](const boost::filesystem::path& path) { return store.IngestJSON(path, frame); },
            [&store](const boost::filesystem::path& path) { return store.IngestCSVFromVaa3D(path, glm::vec3(10)); },
        };
    });
}
