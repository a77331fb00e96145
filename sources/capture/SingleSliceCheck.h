#pragma once

#include "foundation/voxels/raster/Raster.h"
#include "tqframework/tqassert.h"

// The picture functions take one slice; a deeper raster is reported, and its first
// slice is used.
inline void CheckSingleSlice(const Raster& r)
{
    ZVASSERT(r.GetSize().z == 1, "This function is only for images");
}
