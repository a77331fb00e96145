#pragma once

#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>

#include <string>
#include <vector>

class DroneCamera;
class GeometryRenderer;
class ILabelTextureFactory;
class ImageArc;
class ImageRender;
class ObjectScene;
class Preview;
class Teleprompter;

namespace TQ
{
class Camera;
class IMaterialFactory;
} // namespace TQ

// What the podium reads and drives of the application: the narration player, the
// key-frame manager, the presentation player, the head and the strips of thumbnails.
// Any of the in-world objects may be missing (null) and is then left alone.
class IPodiumHost
{
public:
    // The narration player's states.
    static constexpr int kIdle = 0;
    static constexpr int kRecording = 1;
    static constexpr int kPlaying = 2;
    static constexpr int kPaused = 3;
    // A finished recording waits to be saved or deleted.
    static constexpr int kRecorded = 4;

    virtual ~IPodiumHost() = default;

    // A headset is in use and the room is drawn for it.
    virtual bool IsInVR() const = 0;
    virtual int GetNarrationState() const = 0;
    // A recording or its countdown runs: the presenter's controls step aside.
    virtual bool InterfacesShouldHide() const = 0;
    virtual bool IsKeyFrameCapturing() const = 0;
    virtual glm::vec3 GetHeadPosition() const = 0;
    // Where the head looks.
    virtual glm::vec3 GetViewDirection() const = 0;
    // The room's world matrix.
    virtual glm::mat4 GetWorldMatrix() const = 0;
    virtual const TQ::Camera* GetCamera() const = 0;
    virtual GeometryRenderer* GetGeometryRenderer() const = 0;
    virtual ILabelTextureFactory* GetLabelTextureFactory() const = 0;
    // Null without graphics: no model is loaded then.
    virtual TQ::IMaterialFactory* GetMaterialFactory() const = 0;
    virtual ObjectScene* GetObjectScene() const = 0;
    virtual ImageRender* GetImageRender() const = 0;
    virtual ImageArc* GetImageArc() const = 0;
    virtual Teleprompter* GetTeleprompter() const = 0;
    virtual DroneCamera* GetDroneCamera() const = 0;

    // The narration player. A recording's name becomes a file name there.
    virtual void RecordWithCountdown(const std::string& name) = 0;
    virtual void StopRecording() = 0;
    virtual void SaveRecording() = 0;
    virtual void DiscardRecording() = 0;
    virtual void HideSavePrompt() = 0;
    virtual void Play(const std::string& name) = 0;
    virtual void PausePlaying() = 0;
    virtual void ResumePlaying() = 0;
    virtual void StopPlaying() = 0;
    // Playback runs three times as fast this frame.
    virtual void HoldFastForward() = 0;
    virtual std::string GetTimeStampFilename() const = 0;
    // The narration library's names, in library order.
    virtual std::vector<std::string> GetNarrationNames() const = 0;
    // The current project's name; false without a project.
    virtual bool GetProjectName(std::string& name) const = 0;
    // The multiplayer client: 2 connected, 4 listening among others.
    virtual int GetClientState() const = 0;
    // The presentation player: 1 while a presentation plays.
    virtual int GetPresentationState() const = 0;
    virtual void StopPresentation() = 0;
    // A timed message on the head-up display.
    virtual void ShowMessage(const std::string& text, int milliseconds) = 0;

    // The strip of thumbnails Core shows, and the podium's second one (the
    // presentation's, null where it cannot be made). The podium deletes the strip Core
    // does not hold when it goes.
    virtual Preview* GetPreview() const = 0;
    virtual void SetPreview(Preview* preview) = 0;
    virtual Preview* CreatePresentationPreview() = 0;
    virtual void DeletePreview(Preview* preview) = 0;
    virtual void SetPreviewShown(Preview* preview, bool shown) = 0;
    virtual void ShowNextSlide(Preview* preview) = 0;
    virtual void ShowPreviousSlide(Preview* preview) = 0;
};
