#include "zvapplication/ApplicationCaptureRenderer.h"

#include "zvapplication/zvApplication.h"

Raster ApplicationCaptureRenderer::OffScreenRender(glm::ivec2 size, bool alpha, float fieldOfView)
{
    return m_app.OffScreenRender(size, alpha, fieldOfView);
}

Raster ApplicationCaptureRenderer::OffScreenRenderStereoVR(glm::ivec2 size, bool alpha)
{
    return m_app.OffScreenRenderStereoVR(size, alpha);
}

Raster ApplicationCaptureRenderer::GrabScreen(glm::ivec2 size, bool alpha)
{
    return m_app.GrabScreen(size, alpha);
}
