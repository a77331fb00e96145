// libFuzzer entry point for SWC skeleton files, through the import the user runs:
// any text must be stored as a skeleton or refused, and the stored skeleton must
// load into the store's graph, without reading out of bounds, looping or
// allocating beyond what the text's own records account for.
#include "FuzzDatabase.h"

#include "foundation/swcmanager/SWCManager.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    ZvFuzz::UseApplicationSettings();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const boost::filesystem::path path = ZvFuzz::Scratch() / "input.swc";
    ZvFuzz::WriteFile(path, ZvFuzz::Bytes(data, size));
    ProjectIO::DBAccessor& db = ZvFuzz::Database();
    // The first byte picks the plain import or Vaa3D's convention.
    const bool vaa3d = size > 0 && (data[0] & 1) != 0;
    SWCManager store;
    store.InjectDB(db);
    if (vaa3d)
        store.IngestSWCFromVaa3D(path, glm::vec3(10), "fuzz");
    else
        store.IngestSWCs({path}, "fuzz", ZvFuzz::UserFrame());
    store.InjectDB(db);
    return 0;
}
