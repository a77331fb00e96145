#include "zvapplication/zvApplication.h"

Raster zvApplication::OffScreenRender(glm::ivec2, bool, float)
{
    return Raster();
}

Raster zvApplication::OffScreenRenderStereoVR(glm::ivec2, bool)
{
    return Raster();
}

Raster zvApplication::GrabScreen(glm::ivec2, bool)
{
    return Raster();
}

void zvApplication::GenerateCubeMap() {}
