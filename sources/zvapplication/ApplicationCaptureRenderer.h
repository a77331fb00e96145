#pragma once

#include "capture/CaptureRenderer.h"

class zvApplication;

// The application's off-screen renders and screen grab, for the capture manager.
class ApplicationCaptureRenderer : public ICaptureRenderer
{
public:
    explicit ApplicationCaptureRenderer(zvApplication& app) : m_app(app) {}

    Raster OffScreenRender(glm::ivec2 size, bool alpha, float fieldOfView) override;
    Raster OffScreenRenderStereoVR(glm::ivec2 size, bool alpha) override;
    Raster GrabScreen(glm::ivec2 size, bool alpha) override;

private:
    zvApplication& m_app;
};
