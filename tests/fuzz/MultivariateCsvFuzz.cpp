// libFuzzer entry point for the multivariate data CSV import: any file must be
// stored as a table or refused, and a stored table must read back, without
// reading out of bounds, looping or allocating beyond what the file's own lines
// account for. The input's first byte says whether the file has a header line.
#include "FuzzDatabase.h"

#include "foundation/multivariatedata/mvdloader.h"

#include <stdexcept>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    ZvFuzz::UseApplicationSettings();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    static const boost::filesystem::path path = ZvFuzz::Scratch() / "table.csv";
    ZvFuzz::WriteFile(path, ZvFuzz::Bytes(data + 1, size - 1));
    MVD::Loader loader(ZvFuzz::Database());
    try
    {
        if (loader.IngestFromCSV(path, (data[0] & 1) != 0))
            loader.LoadFromProject("table");
    }
    catch (const std::out_of_range&)
    {
        // A number beyond the float range: the import's documented refusal.
    }
    return 0;
}
