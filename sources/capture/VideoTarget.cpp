#include "capture/VideoTarget.h"

#include "configsettings/ConfigManager.h"
#include "tqframework/tqfilesystem/FileSystem.h"

std::string ChooseFreeVideoBase(const std::string& stem)
{
    const std::string base =
        TQ::FileSystem::GetAbsolutePath(boost::filesystem::path(stem), TQ::Location::UserVideos).string();
    std::string chosen = base;
    for (int suffix = 2; TQ::FileSystem::IsFile(boost::filesystem::path(chosen + ".mp4"), TQ::Location::WorkingDir);
         ++suffix)
        chosen = base + std::to_string(suffix);
    return chosen;
}

bool IsStereoCaptureMode(const std::string& mode)
{
    return mode == "Stereo for PC" || mode == "Stereo for Phone";
}

glm::ivec2 VideoCaptureFrameSize()
{
    const int resolution = ConfigManager::GetIntVariable("videoCaptureResolution");
    const bool stereo = IsStereoCaptureMode(ConfigManager::GetStringVariable("videoCaptureMode"));
    return glm::ivec2(stereo ? resolution : resolution * 16 / 9, resolution);
}
