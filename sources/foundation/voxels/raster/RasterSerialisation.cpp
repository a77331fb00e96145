#include "foundation/voxels/raster/RasterSerialisation.h"

#include <new>
#include <stdexcept>
#include <string>

namespace TQSerialisation
{
void Transfer(Stream& stream, Raster& value)
{
    const TQ::FileHandle& file = stream.GetFile();
    if (stream.IsWriting())
    {
        const glm::ivec3 size = value.GetSize();
        WriteInt(file, static_cast<int32_t>(value.GetDataType()));
        WriteInt(file, size.x);
        WriteInt(file, size.y);
        WriteInt(file, size.z);
        // A copy of the handle shares the file and its position.
        TQ::FileHandle writer = file;
        if (value.GetData() && value.GetDataSize() != 0)
            writer.Write(reinterpret_cast<const char*>(value.GetData()), static_cast<size_t>(value.GetDataSize()));
        return;
    }

    int32_t type = 0;
    glm::ivec3 size(0);
    ReadInt(file, type);
    ReadInt(file, size.x);
    ReadInt(file, size.y);
    ReadInt(file, size.z);
    // The sizes come from the record: the bytes they claim must be there before a
    // buffer is made for them.
    const Raster::DataType dataType = static_cast<Raster::DataType>(type);
    bool fits = size.x >= 0 && size.y >= 0 && size.z >= 0;
    try
    {
        fits = fits && Raster::StandardByteSize(dataType, size) <= static_cast<uint64_t>(file.GetRemaining());
    }
    catch (const std::bad_alloc&)
    {
        fits = false;
    }
    if (!fits)
        throw std::runtime_error("IO Error. Raster of " + std::to_string(size.x) + " x " + std::to_string(size.y) +
                                 " x " + std::to_string(size.z) + " does not fit its record");
    value = Raster::ConstructEmpty(dataType, size);
    if (value.GetData() && value.GetDataSize() != 0)
        file.Read(reinterpret_cast<char*>(value.GetData()), static_cast<size_t>(value.GetDataSize()));
}
} // namespace TQSerialisation
