#pragma once

#include <glm/mat4x4.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include <array>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

class IPodiumHost;
class InteractiveObject;
class PodiumButton;
class Preview;
class RenderQueue;
class SceneNode;

namespace TQ
{
class Texture;
}

// The presenter's desk in the headset: a curved desk floating in front of the user
// with twenty buttons on arcs, three grabbable handles (the desk, the teleprompter and
// the studio camera) that work like joysticks, section labels and arrow icons, and a
// play marker at the hand while a narration is paused. It records, plays and pages
// through slides and scripts. In recorder mode Core shows the library's slide strip,
// in viewer mode the presentation's. Frame thread only.
class Podium
{
public:
    static constexpr const char* kDeskModelFile = "models/Podium/HalfSquareTorus.bdae";
    static constexpr const char* kPauseModelFile = "models/PlayPauseButton/PlayButton.bdae";
    static constexpr const char* kButtonModelFile = "models/Podium/Button.bdae";
    static constexpr int kViewerMode = 0;
    static constexpr int kRecorderMode = 1;
    // The image layers of the two strips: the library's slides and the presentation's.
    static constexpr int kLibraryLayer = 0;
    static constexpr int kPresentationLayer = 1;
    // The desk turns after the gaze only once the gaze is this far away.
    static constexpr float kTurnAngleDegrees = 60.0f;
    static constexpr float kArcRadius = 0.6f;
    static constexpr int kMaxArcSlots = 5;
    static constexpr int kRecordMessageMs = 2000;
    static constexpr float kFastForward = 3.0f;

    // Reads "podiumOffset", loads the models (with graphics), builds the buttons and
    // handles and puts them into the object scene, keeps Core's strip as the
    // recorder's and makes the presentation's.
    explicit Podium(IPodiumHost& host);
    // Stores "podiumOffset"; deletes the strip Core does not hold.
    ~Podium();
    Podium(const Podium&) = delete;
    Podium& operator=(const Podium&) = delete;

    void Update(float dt);
    // The desk and one instanced draw per part of the button model; only in VR while
    // enabled.
    void NonGUIDraw(RenderQueue& queue);

    bool GetIsEnabled() const { return m_isEnabled; }
    void SetIsEnabled(bool enabled) { m_isEnabled = enabled; }
    int GetMode() const { return m_mode; }
    // Installs the mode's strip in Core and activates its image layer.
    void SetMode(int mode);
    SceneNode* GetPauseModel() const { return m_pauseModel; }
    Preview* GetModePreview() const { return m_recorderPreview; }
    Preview* GetViewerPreview() const { return m_viewerPreview; }

    // One hand's world point and matrix, each frame from the toolchain; the first pair
    // places the pause marker and the reset button, the other is only kept.
    void SetHandPosition(const glm::vec3& position) { m_handPoint = position; }
    void SetHandTransform(const glm::mat4& transform) { m_handTransform = transform; }
    void SetOtherHandPosition(const glm::vec3& position) { m_otherHandPoint = position; }
    void SetOtherHandTransform(const glm::mat4& transform) { m_otherHandTransform = transform; }
    const glm::vec3& GetHandPoint() const { return m_handPoint; }
    const glm::mat4& GetHandTransform() const { return m_handTransform; }
    const glm::vec3& GetOtherHandPoint() const { return m_otherHandPoint; }
    const glm::mat4& GetOtherHandTransform() const { return m_otherHandTransform; }

    // The flip menu's "Podium" button follows the minimise button; unset, nothing does.
    void SetFlipMenuButtonSetter(std::function<void(bool)> setter) { m_flipMenuButton = std::move(setter); }

    // Hides the desk, the handles and the buttons; the arc and the strip follow the
    // enabled flag.
    void HideAll();

    // The button of that name; null for an unknown name.
    PodiumButton* GetButton(const std::string& name) const;
    const std::map<std::string, PodiumButton*>& GetButtons() const { return m_buttons; }
    const std::shared_ptr<InteractiveObject>& GetPodiumHandle() const { return m_podiumHandle; }
    const std::shared_ptr<InteractiveObject>& GetTeleprompterHandle() const { return m_teleprompterHandle; }
    const std::shared_ptr<InteractiveObject>& GetCameraHandle() const { return m_cameraHandle; }
    const std::shared_ptr<InteractiveObject>& GetResumeObject() const { return m_resumeObject; }
    SceneNode* GetDeskModel() const { return m_deskModel; }
    SceneNode* GetButtonModel() const { return m_buttonModel; }
    const glm::vec3& GetForward() const { return m_forward; }
    const glm::vec3& GetRight() const { return m_right; }
    const glm::vec3& GetPosition() const { return m_position; }
    const glm::vec2& GetOffset() const { return m_offset; }
    bool GetShowImageArc() const { return m_showImageArc; }
    // The desk's rotation frame of this frame, without translation.
    const glm::mat4& GetFrame() const { return m_frame; }
    // The point of the arcs at (angle in degrees, radius, height) around the desk.
    glm::vec3 ArcPoint(float angleDegrees, float radius, float height) const;

    // A stored offset that is not finite is the default.
    static glm::vec2 ValidOffset(const glm::vec2& stored);
    // The facing direction after a frame: the gaze at once when there is none yet,
    // else turned towards the gaze by dt once it is more than 60 degrees away.
    static glm::vec3 TurnTowards(const glm::vec3& forward, const glm::vec3& gaze, float dt);

private:
    void BuildButtons();
    PodiumButton* AddButton(const std::string& name, const std::string& label, const glm::vec2& placement,
                            std::function<void()> action);
    void LoadModels();
    void MakeLabels();
    void UpdatePauseMarker(bool shown);
    void ApplyModeRules(bool inVR);
    void ApplyRecordingRules(int state);
    void ApplyHeldRules();
    // A handle that pulls its object towards itself from the rest point.
    void UpdateJoystick(InteractiveObject& handle, const glm::vec3& rest, float dt,
                        const std::function<void(const glm::vec3&)>& move);
    void DrawMarker(const glm::vec3& point) const;
    void DrawArcIcon(const std::shared_ptr<TQ::Texture>& texture, float angle, float radius) const;
    void DrawSectionLabel(size_t label, float angle, float radius) const;
    void DrawArcLabel(size_t label, float angle, float radius, float height) const;
    glm::mat4 ArcFrame() const;
    void SetPreviewShown(bool shown);
    void ResetButtonModelInstances();
    glm::vec4 Colour(const char* variable) const;
    bool IsFixedLocation() const;

    // Button actions.
    void PageScript(bool forward);
    void Record();
    void Minimize();
    void ShowPreview();
    void SwitchState();
    void TogglePlay();
    void Stop();
    void ResetPosition();
    void ResetTeleprompterPosition();

    IPodiumHost& m_host;
    SceneNode* m_buttonModel = nullptr;
    std::map<std::string, PodiumButton*> m_buttons;
    std::shared_ptr<InteractiveObject> m_podiumHandle;
    std::shared_ptr<InteractiveObject> m_teleprompterHandle;
    std::shared_ptr<InteractiveObject> m_cameraHandle;
    std::shared_ptr<InteractiveObject> m_resumeObject;
    glm::vec3 m_forward{0.0f};
    glm::vec3 m_right{1.0f, 0.0f, 0.0f};
    glm::vec3 m_position{0.0f};
    glm::vec3 m_handPoint{0.0f};
    glm::mat4 m_handTransform{1.0f};
    glm::vec3 m_otherHandPoint{0.0f};
    glm::mat4 m_otherHandTransform{1.0f};
    // "Scripts", "Slides", "Move Teleprompter", "Move Studio Camera", "Move Podium",
    // "Resume", and their pixel sizes.
    std::array<std::shared_ptr<TQ::Texture>, 6> m_labelTextures;
    std::shared_ptr<TQ::Texture> m_previousIcon;
    std::shared_ptr<TQ::Texture> m_nextIcon;
    std::array<glm::ivec2, 6> m_labelSizes{};
    bool m_showImageArc = false;
    SceneNode* m_deskModel = nullptr;
    SceneNode* m_pauseModel = nullptr;
    glm::vec2 m_offset{0.0f};
    int m_mode = kRecorderMode;
    Preview* m_recorderPreview = nullptr;
    Preview* m_viewerPreview = nullptr;
    bool m_isEnabled = false;

    // The buttons in the order they were made, which is the order they draw in.
    std::vector<std::unique_ptr<PodiumButton>> m_ownedButtons;
    glm::mat4 m_frame{1.0f};
    std::function<void(bool)> m_flipMenuButton;
    // The instance data of the button model's parts while they draw.
    std::vector<glm::mat4> m_instanceMatrices;
    std::vector<glm::vec4> m_instanceColors;
};
