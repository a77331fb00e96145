#include "presentations/player/PresentationManager.h"

#include "capture/VideoTarget.h"
#include "datalibraries/SafeFileName.h"
#include "presentations/player/PresentationHost.h"

void PresentationManager::RecordVideo(const std::string& name)
{
    m_host.StopKeyFrameSequence();
    // The title comes from the file and the name from the host: one file-name
    // component only.
    std::string stem = DataLibraries::SafeFileName(name.empty() ? m_currentPresentation.header.title : name);
    if (stem.empty())
        stem = TQ::FileSystem::GenDateTimeSecStr();
    const glm::ivec2 size = VideoCaptureFrameSize();
    m_host.StartVideoCapture(ChooseFreeVideoBase(stem), size.x, size.y);
}
