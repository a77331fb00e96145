#include "capture/FrameCallbackReceiver.h"

#include "capture/CaptureHost.h"
#include "capture/CaptureManager.h"
#include "configsettings/ConfigManager.h"
#include "tqframework/logging/Logging.h"

#include <utility>

namespace
{
// Photos, not thumbnails, take the full-resolution pass when the setting asks for it.
ICaptureHost* HighResolutionHost(CaptureManager* manager)
{
    if (!manager || !ConfigManager::GetBoolVariable("highResCameraCapture") || manager->GetIsThumbnailCapture())
        return nullptr;
    return manager->GetHost();
}
} // namespace

FrameCallbackReceiver::FrameCallbackReceiver(glm::ivec2 size, bool alpha, std::function<void(Raster)> callback)
    : m_size(size), m_alpha(alpha), m_callback(std::move(callback))
{
}

void FrameCallbackReceiver::Update(float) {}

void FrameCallbackReceiver::PushFrame(Raster frame)
{
    // Done in any case, so that the capture ends with the frame it was made for.
    m_done = true;
    if (!m_callback)
    {
        LogMessage(LogWarning, "A captured frame was dropped: its receiver has no callback");
        return;
    }
    m_callback(std::move(frame));
}

void FrameCallbackReceiver::PushAudioBuffer(const char*, int32_t) {}

void FrameCallbackReceiver::SetEndTime(int32_t) {}

void FrameCallbackReceiver::PreRender(CaptureManager* manager)
{
    if (ICaptureHost* host = HighResolutionHost(manager))
        host->SetForceHighResData(true);
}

void FrameCallbackReceiver::PostRender(CaptureManager* manager)
{
    if (ICaptureHost* host = HighResolutionHost(manager))
        host->SetForceHighResData(false);
}
