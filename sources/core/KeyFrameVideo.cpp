#include "core/KeyFrameVideo.h"

#include "capture/CaptureManager.h"
#include "capture/KeyFrameCaptureReceiver.h"
#include "core/Core.h"
#include "keyframes/KeyFrameManager.h"

#include <memory>

bool StartKeyFrameVideo(Core& core, const std::string& name, glm::ivec2 size, int32_t durationMs)
{
    CaptureManager* capture = core.GetCaptureManager();
    KeyFrameManager* keyFrames = core.GetKeyFrameManager();
    if (!capture || !keyFrames)
        return false;
    // The manager holds the only reference: the file is closed when it lets go.
    capture->SetReciever(std::make_shared<KeyFrameCaptureReceiver>(name, size, durationMs, capture->GetHost()));
    keyFrames->SetShouldStartCapture(true);
    return true;
}
