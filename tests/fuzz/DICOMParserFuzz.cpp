// libFuzzer entry point for the DICOM header parser: any byte string must be
// parsed or rejected without reading out of bounds, looping or allocating
// beyond the input's size.
#include "FuzzSupport.h"

#include "foundation/voxels/DICOMFileInfo.h"
#include "foundation/voxels/DICOMHeaderParser.h"

#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::istringstream stream(std::string(reinterpret_cast<const char*>(data), size));
    DICOMFileInfo info("fuzz.dcm");
    DICOMHeaderParser parser;
    parser.ParseDICOMStream(stream, size, info);
    return 0;
}
