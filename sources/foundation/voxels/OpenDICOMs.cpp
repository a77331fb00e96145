#include "foundation/voxels/OpenDICOMs.h"

#include "foundation/voxels/DICOMReader.h"

#include <memory>

DataProvider OpenDICOMs(const std::vector<std::string>& files)
{
    auto reader = std::make_shared<DICOMReader>();
    reader->OpenFiles(files);
    return DataProvider(reader);
}
