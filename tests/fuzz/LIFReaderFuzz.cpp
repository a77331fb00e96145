// libFuzzer entry point for the LIF reader: any file must open or be refused, and
// blocks read from it, without reading out of bounds, looping or allocating
// beyond what the file's own bytes account for.
#include "FuzzSupport.h"
#include "ReaderProbe.h"

#include "foundation/voxels/LIFReader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const boost::filesystem::path path = ZvFuzz::Scratch() / "input.lif";
    ZvFuzz::WriteFile(path, ZvFuzz::Bytes(data, size));
    LIFReader reader;
    reader.OpenFile(path.string());
    ZvFuzz::ProbeReader(reader);
    return 0;
}
