#include "narration/player/NarrationPlayer.h"

#include "capture/VideoTarget.h"
#include "datalibraries/SafeFileName.h"
#include "narration/player/NarrationHost.h"

void NarrationPlayer::RecordVideo()
{
    m_host.StopKeyFrameSequence();
    // The name can come from an imported presentation: one file-name component only.
    std::string stem = DataLibraries::SafeFileName(m_playingNarrationName);
    if (stem.empty())
        stem = GetTimeStampFilename();
    const glm::ivec2 size = VideoCaptureFrameSize();
    m_host.StartVideoCapture(ChooseFreeVideoBase(stem), size.x, size.y);
}
