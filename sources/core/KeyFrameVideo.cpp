#include "core/KeyFrameVideo.h"

#include "capture/CaptureManager.h"
#include "capture/KeyFrameCaptureReceiver.h"
#include "capture/VideoTarget.h"
#include "core/Core.h"
#include "geometryrenderer/GeometryRenderer.h"
#include "keyframes/KeyFrameManager.h"
#include "projects/BaseProject.h"
#include "tqframework/logging/Logging.h"
#include "tqframework/tqfilesystem/FileSystem.h"
#include "utilities/SafeFileName.h"

#include <boost/filesystem/path.hpp>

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

std::string KeyFrameSequencePath(const std::string& projectName, const std::string& stamp)
{
    const std::string name = SafeFileName(projectName) + stamp;
    // The folder as the file system spells it for any plain name inside it.
    const boost::filesystem::path folder =
        TQ::FileSystem::GetAbsolutePath("video", TQ::Location::UserVideos).parent_path().lexically_normal();
    const boost::filesystem::path path =
        TQ::FileSystem::GetAbsolutePath(name, TQ::Location::UserVideos).lexically_normal();
    // One component directly inside the folder, and never the folder itself.
    if (folder.empty() || path.parent_path() != folder || path.filename() != boost::filesystem::path(name))
    {
        LogMessage(LogError, "Refused to record the key frames to \"%s\": not inside the videos folder.",
                   path.string().c_str());
        return {};
    }
    return path.string();
}

bool RecordKeyFrameSequence(Core& core)
{
    KeyFrameManager* keyFrames = core.GetKeyFrameManager();
    if (!keyFrames)
        return false;
    keyFrames->SetPlayKeyFrameSequence(false);
    const BaseProject* project = core.GetProject();
    const std::string path =
        KeyFrameSequencePath(project ? project->GetProjectName() : std::string(), TQ::FileSystem::GenDateTimeSecStr());
    // A second export within the same second gets a file of its own.
    if (path.empty() ||
        !StartKeyFrameVideo(core, ChooseFreeVideoBase(path), VideoCaptureFrameSize(), keyFrames->GetEndTime()))
        return false;
    if (GeometryRenderer* markers = core.GetGeometryRenderer())
        markers->Clear(false);
    keyFrames->SetTime(0, true);
    return true;
}
