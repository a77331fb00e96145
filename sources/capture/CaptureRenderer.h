#pragma once

#include "foundation/voxels/raster/Raster.h"

#include <glm/vec2.hpp>

// The application's renders of the scene for a capture.
class ICaptureRenderer
{
public:
    virtual ~ICaptureRenderer() = default;
    // The scene as the camera sees it, rendered off the screen.
    virtual Raster OffScreenRender(glm::ivec2 size, bool alpha, float fieldOfView) = 0;
    // Two stacked panoramas, one per eye.
    virtual Raster OffScreenRenderStereoVR(glm::ivec2 size, bool alpha) = 0;
    // The finished picture of the texture bound to unit 0.
    virtual Raster GrabScreen(glm::ivec2 size, bool alpha) = 0;
};
