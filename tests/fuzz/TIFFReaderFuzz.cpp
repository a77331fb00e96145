// libFuzzer entry point for the TIFF reader: any file must open or be refused
// (the reader refuses by throwing), and blocks read from it, without reading out
// of bounds, looping or allocating beyond what the file's own bytes account for.
#include "FuzzSupport.h"
#include "ReaderProbe.h"

#include "foundation/voxels/TIFFReader.h"

#include <exception>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const boost::filesystem::path path = ZvFuzz::Scratch() / "input.tif";
    ZvFuzz::WriteFile(path, ZvFuzz::Bytes(data, size));
    try
    {
        TIFFReader reader;
        reader.OpenFile(path.string());
        ZvFuzz::ProbeReader(reader);
    }
    catch (const std::exception&)
    {
        // A refused file: the reader's documented answer.
    }
    return 0;
}
