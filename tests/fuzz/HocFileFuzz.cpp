// libFuzzer entry point for NEURON hoc skeleton files, through the import the user
// runs: any text must become a skeleton or be refused, and the stored skeleton must
// load into the store's graph, without reading out of bounds, looping or
// allocating beyond what the text's own sections account for.
#include "FuzzDatabase.h"

#include "foundation/swcmanager/SWCManager.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    ZvFuzz::UseApplicationSettings();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const boost::filesystem::path path = ZvFuzz::Scratch() / "input.hoc";
    ZvFuzz::WriteFile(path, ZvFuzz::Bytes(data, size));
    ProjectIO::DBAccessor& db = ZvFuzz::Database();
    SWCManager store;
    store.InjectDB(db);
    store.IngestHOCs({path.string()}, "fuzz", ZvFuzz::UserFrame());
    store.InjectDB(db);
    return 0;
}
