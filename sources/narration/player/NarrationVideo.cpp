#include "narration/player/NarrationPlayer.h"

#include "configsettings/ConfigManager.h"
#include "datalibraries/SafeFileName.h"
#include "narration/player/NarrationHost.h"
#include "tqframework/tqfilesystem/FileSystem.h"

void NarrationPlayer::RecordVideo()
{
    m_host.StopKeyFrameSequence();
    // The name can come from an imported presentation: one file-name component only.
    std::string stem = DataLibraries::SafeFileName(m_playingNarrationName);
    if (stem.empty())
        stem = GetTimeStampFilename();
    const std::string base =
        TQ::FileSystem::GetAbsolutePath(boost::filesystem::path(stem), TQ::Location::UserVideos).string();
    std::string chosen = base;
    for (int suffix = 2; TQ::FileSystem::IsFile(boost::filesystem::path(chosen + ".mp4"), TQ::Location::WorkingDir);
         ++suffix)
        chosen = base + std::to_string(suffix);
    const int resolution = ConfigManager::GetIntVariable("videoCaptureResolution");
    const std::string mode = ConfigManager::GetStringVariable("videoCaptureMode");
    const bool stereo = mode == "Stereo for PC" || mode == "Stereo for Phone";
    m_host.StartVideoCapture(chosen, stereo ? resolution : resolution * 16 / 9, resolution);
}
