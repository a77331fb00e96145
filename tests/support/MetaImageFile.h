#pragma once

#include <array>
#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

namespace ZvTest
{
// Writes a MetaImage file (".mha": a text header, then the raw little-endian
// samples) by hand, as any program that writes the format would. `elementType` is
// the format's name of the sample type ("MET_SHORT", "MET_UCHAR", "MET_FLOAT", ...);
// `dimension` 2 writes only the first two sizes.
template <typename Sample>
void WriteMetaImage(const std::string& path, const std::array<int, 3>& size, const char* elementType,
                    const std::vector<Sample>& samples, int dimension = 3)
{
    std::ofstream file(path, std::ios::binary);
    file << "ObjectType = Image\nNDims = " << dimension << "\nBinaryData = True\nBinaryDataByteOrderMSB = False\n"
         << "CompressedData = False\nDimSize =";
    for (int axis = 0; axis < dimension; ++axis)
        file << ' ' << size[axis];
    file << "\nElementType = " << elementType << "\nElementDataFile = LOCAL\n";
    file.write(reinterpret_cast<const char*>(samples.data()),
               static_cast<std::streamsize>(samples.size() * sizeof(Sample)));
}
} // namespace ZvTest
