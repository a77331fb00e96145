#include "projects/voxelproject/VoxelProject.h"

#include "capture/CaptureManager.h"
#include "capture/FrameCallbackReceiver.h"
#include "capture/ImageEncoding.h"
#include "datalibraries/VolumeLibrary.h"
#include "misc/Base64.h"
#include "taskmanager/taskmanager.h"
#include "tqframework/logging/Logging.h"

// A project without a picture in the project list gets one from the next frame
// after its view is saved.

namespace
{
constexpr int kThumbnailEdge = 135;

// The picture as Base64 text of a PNG file; empty when it cannot be encoded.
std::string ThumbnailText(const Raster& frame)
{
    const Raster picture = Resize(frame, glm::ivec2(kThumbnailEdge));
    const std::vector<unsigned char> png = Raster2PNG(picture);
    if (png.empty())
        return {};
    return Base64Encode(png.data(), unsigned(png.size()));
}
} // namespace

void VoxelProject::SetAutoThumbnail()
{
    CaptureManager* capture = m_host ? m_host->GetCaptureManager() : nullptr;
    if (!capture)
        return;
    if (!m_thumbnailReceiver.expired())
        return;
    // A running capture (a video, a photo) keeps the frames it asked for.
    if (capture->HasCaptureReceiver())
    {
        LogMessage(LogWarning, "The project \"%s\" gets its thumbnail at a later save: a capture is running",
                   GetProjectName().c_str());
        return;
    }
    IProjectHost* host = m_host;
    const std::string name = GetProjectName();
    const std::weak_ptr<char> alive = m_lifetime;
    auto receiver = std::make_shared<FrameCallbackReceiver>(
        glm::ivec2(kThumbnailEdge), false, [capture, host, name, alive](Raster frame) {
            capture->SetIsThumbnailCapture(false);
            if (alive.expired())
                return;
            TaskManager::GetInstance().PushFront(new Task([frame, host, name, alive](Task::OnComplete& done) {
                const std::string text = ThumbnailText(frame);
                if (text.empty())
                {
                    LogMessage(LogWarning, "The thumbnail of \"%s\" could not be encoded", name.c_str());
                    return;
                }
                // On the frame thread, where projects close: a closed project stores nothing.
                done = [text, host, name, alive] {
                    VolumeLibrary* library = alive.expired() ? nullptr : host->GetVolumeLibrary();
                    if (!library)
                        return;
                    VolumeLibrary::LibraryEntry entry = library->GetEntry(name);
                    if (entry.name.empty())
                        return;
                    entry.thumbnail = text;
                    library->PutEntry(entry, "", true);
                };
            }));
        });
    m_thumbnailReceiver = receiver;
    capture->SetReciever(receiver);
    capture->SetIsThumbnailCapture(true);
}
