// libFuzzer entry point for the DICOM reader as a conversion uses it: any file
// must give a volume or none, and blocks read from it, whatever its pixel data
// and transfer syntax, without reading out of bounds, looping or allocating
// beyond what the file's own bytes account for.
#include "FuzzSupport.h"
#include "ReaderProbe.h"

#include "foundation/voxels/DICOMReader.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    DICOMReader::RegisterDecoderCodecs();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const boost::filesystem::path path = ZvFuzz::Scratch() / "input.dcm";
    ZvFuzz::WriteFile(path, ZvFuzz::Bytes(data, size));
    DICOMReader reader;
    reader.OpenFiles({path.string()});
    ZvFuzz::ProbeReader(reader);
    return 0;
}
