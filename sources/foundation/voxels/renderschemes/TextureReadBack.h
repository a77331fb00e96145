#pragma once

#include "foundation/voxels/raster/Raster.h"
#include "tqframework/Texture.h"

// Level 0 of a 2-D texture as an RGBA8 raster of width x height x 1. The size is
// the one the driver reports, so a texture whose recorded size is stale cannot
// make the read overrun the raster. Binds on unit 0 and unbinds again.
Raster ReadTextureRGBA8(TQ::Texture& texture);
