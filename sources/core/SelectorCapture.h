#pragma once

#include "capture/CaptureManager.h"
#include "capture/FrameCallbackReceiver.h"
#include "vrselector/VRSelectorServices.h"

#include <memory>
#include <utility>

// The VR selector's screenshots, taken by the capture manager: one frame rendered
// off the screen, kept as the manager's last picture, then the selector is told.
class SelectorCapture : public ISelectorCapture
{
public:
    explicit SelectorCapture(CaptureManager& manager) : m_manager(manager) {}

    void CaptureScreenshot(int width, int height, std::function<void()> onFrame) override
    {
        m_manager.SetReciever(std::make_shared<FrameCallbackReceiver>(
            glm::ivec2(width, height), false, [onFrame = std::move(onFrame)](Raster) {
                if (onFrame)
                    onFrame();
            }));
    }
    Raster GetLastRaster() const override { return m_manager.GetLastRaster(); }

private:
    CaptureManager& m_manager;
};
