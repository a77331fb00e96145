#pragma once

#include <glm/mat4x4.hpp>

#include <memory>
#include <string>
#include <unordered_map>

class FlipMenuButton;
class IFlipMenuHost;
class IFlipMenuPodium;
class RenderQueue;

// The toggles that grow around the wrist when the user turns it palm up in the
// headset: grab-to-move navigation, the presenter's podium, cutting of surfaces and
// the microphone. The toolchain hands it the watch's frame every frame; a button
// acts when a controller grabs it. A trigger held on nothing by the wrist hand
// suspends the menu. Frame thread only; construction and drawing need the GL
// context.
class FlipMenu
{
public:
    static constexpr const char* kGrabMove = "GrabMove";
    static constexpr const char* kPodium = "Podium";
    static constexpr const char* kCutSurfaces = "CutSurfaces";
    static constexpr const char* kMute = "Mute";
    // The wrist counts as turned up above this cosine between the palm and the room's up.
    static constexpr float kFlipThreshold = 0.8f;
    static constexpr float kSphereAlpha = 0.275f;

    // Builds the four buttons with their models, spheres, states and labels.
    explicit FlipMenu(IFlipMenuHost& host);
    ~FlipMenu();
    FlipMenu(const FlipMenu&) = delete;
    FlipMenu& operator=(const FlipMenu&) = delete;

    // The grab-to-move button follows the configuration and the mirror mode.
    void Init();

    // The podium the "Podium" button shows and switches; without one the button
    // shows off and does nothing. Not owned; set it back to null before it goes.
    void SetPodium(IFlipMenuPodium* podium);

    void SetTransform(const glm::mat4& wrist) { m_transform = wrist; }
    const glm::mat4& GetTransform() const { return m_transform; }
    // While false the menu is neither shown nor pressed.
    void SetEnabled(bool enabled) { m_isEnabled = enabled; }
    bool GetIsEnabled() const { return m_isEnabled; }
    bool GetIsFlipped() const { return m_isFlipped; }

    // The state and on or off colour of one of the four buttons; any other name
    // changes nothing.
    void SetButtonState(const std::string& name, bool state);

    void Update();
    // Draws the buttons into the queue with Core's camera, and queues their labels and
    // spheres once a frame.
    void NonGUIDraw(RenderQueue& queue);

    // Null for a name that is none of the four.
    FlipMenuButton* GetButton(const std::string& name) const;

private:
    void AddButton(const std::string& name, const std::string& modelFile, const glm::vec3& offset,
                   const std::string& label, bool state, void (FlipMenu::*action)());
    void PressGrabMove();
    void PressPodium();
    void PressCutSurfaces();
    void PressMute();
    void PlaceButtons();

    IFlipMenuHost& m_host;
    IFlipMenuPodium* m_podium = nullptr;
    glm::mat4 m_transform{1.0f};
    bool m_isFlipped = false;
    bool m_isEnabled = true;
    // Labels and spheres are queued by the first draw after an update, not by every eye.
    bool m_queuedThisFrame = false;
    std::unordered_map<std::string, std::unique_ptr<FlipMenuButton>> m_buttons;
};
