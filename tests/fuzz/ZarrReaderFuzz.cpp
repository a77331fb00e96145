// libFuzzer entry point for the Zarr reader. The input is a store: the group's
// ".zattrs" text, a NUL byte, the array's ".zarray" text, a NUL byte, and the bytes
// of a chunk, stored under the keys of the array's first two chunks with either
// separator. Any store must open or be refused, and blocks read from it, without
// reading out of bounds, looping or allocating beyond what its bytes account for.
#include "FuzzSupport.h"
#include "ReaderProbe.h"

#include "foundation/voxels/ZarrReader.h"

#include <json/json.h>

#include <memory>
#include <string>

namespace
{
// The number of axes the ".zarray" text names, when it names a few.
size_t AxisCount(std::string_view text)
{
    Json::CharReaderBuilder builder;
    std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
    Json::Value array;
    std::string errors;
    try
    {
        if (!reader->parse(text.data(), text.data() + text.size(), &array, &errors) || !array.isObject() ||
            !array["shape"].isArray())
            return 0;
    }
    catch (const Json::Exception&)
    {
        return 0;
    }
    const size_t count = array["shape"].size();
    return count >= 2 && count <= 8 ? count : 0;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::vector<std::string_view> parts = ZvFuzz::SplitParts(ZvFuzz::Bytes(data, size), 3);
    const boost::filesystem::path store = ZvFuzz::Scratch() / "store.zarr";
    boost::system::error_code ignored;
    boost::filesystem::remove_all(store, ignored);
    ZvFuzz::WriteFile(store / ".zattrs", parts[0]);
    ZvFuzz::WriteFile(store / "0" / ".zarray", parts[1]);
    if (const size_t axes = AxisCount(parts[1]))
        for (const char* last : {"0", "1"})
        {
            std::string flat;
            boost::filesystem::path nested = store / "0";
            for (size_t a = 0; a + 1 < axes; ++a)
            {
                flat += "0.";
                nested /= "0";
            }
            ZvFuzz::WriteFile(store / "0" / (flat + last), parts[2]);
            ZvFuzz::WriteFile(nested / last, parts[2]);
        }

    ZarrReader reader;
    if (reader.OpenFile((store / ".zattrs").string()))
        ZvFuzz::ProbeReader(reader);
    return 0;
}
