#pragma once

#include "foundation/voxels/raster/Raster.h"
#include "tqframework/tqfilesystem/TQSerialisation.h"

namespace TQSerialisation
{
// A raster in a record: data type, x, y and z as 32-bit integers, then its bytes as
// they lie in memory (rows padded). A reader gets a new raster of that type and size.
void Transfer(Stream& stream, Raster& value);
} // namespace TQSerialisation
