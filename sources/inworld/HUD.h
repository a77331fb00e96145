#pragma once

#include <glm/mat4x4.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

class FBO;
class GUIElement;
class GUILabel;
class IHudHost;
class LabelTextureFactory;

namespace TQ
{
class Texture;
}

// The head-up display: what the user sees wherever they look. A small GUI
// ("HUDTemplate.xml": progress bar, muted icon, grab-to-move hint, recording clock)
// rendered into its own framebuffer, timed messages and warnings, the black fade
// veil, and a scale bar in captured pictures. Everything it shows is queued into the
// host's geometry renderer relative to the head, so that every eye pass draws it.
// Frame thread only.
class HUD
{
public:
    static constexpr float kDefaultScale = 0.0005f;

    explicit HUD(IHudHost& host);
    ~HUD();
    HUD(const HUD&) = delete;
    HUD& operator=(const HUD&) = delete;

    // Sizes the GUI's framebuffer and loads its document; dpi of the GUI layout.
    void Init(const glm::ivec2& size, const glm::ivec2& dpi);

    // A message wider than the view is broken into lines; one that does not stand
    // whole even so is drawn at the smaller scale at which it does.
    void ShowMessage(const std::string& text, int durationMs, float scale = kDefaultScale,
                     const glm::vec3& offset = glm::vec3(0.0f));
    // Shares the message's label slot; the warning icon shows while its own time runs.
    void ShowWarning(const std::string& text, int durationMs);
    // Shows the text in the next drawing only; callers repeat it every frame.
    void ShowFrameMessage(const std::string& text);

    void ShowProgressBar();
    void HideProgressBar();
    // Fraction 0..1; ignored while the bar is hidden.
    void SetProgressValue(float fraction);

    // Queues the black veil with opacity alpha (0..1) for this frame.
    void DrawFade(float alpha);

    // Per frame, in this order: the GUI into its framebuffer, then the planes queued.
    void PreDrawGUI();
    void DrawAll();
    // Inside the scene pass of a capture: the scale bar at the view's lower left.
    void NonGUIDraw();
    // Before each off-screen render: the scale bar follows the current project.
    void OffScreenRender();

    // metresPerUnit: scene length of the bar's nominal 0.015 units in metres.
    void UpdateScaleBar(float metresPerUnit, bool inVoxels);
    void DrawScaleBar(const glm::mat4& placement);
    void ClearScaleBar();

    // For the application's checks and tests.
    bool GetProgressVisible() const { return m_progressVisible; }
    GUIElement* GetGUI() const { return m_gui; }
    FBO* GetFrameBuffer() const { return m_fbo.get(); }
    const std::shared_ptr<TQ::Texture>& GetMessageTexture() const { return m_messageTexture; }
    const std::shared_ptr<TQ::Texture>& GetScaleBarTexture() const { return m_scaleBar.labelTexture; }
    const std::string& GetScaleBarText() const { return m_scaleBar.text; }
    float GetScaleBarRatio() const { return m_scaleBar.ratio; }
    // The number of times the GUI was rendered into its framebuffer.
    uint64_t GetGUIRenderCount() const { return m_guiRenders; }

    uint64_t GetScaleBarBuildCount() const { return m_scaleBar.builds; }
    // Length of the last warning shown, in milliseconds (0: none yet).
    int GetWarningDuration() const { return m_warningDuration; }
    // The text of the last message or warning shown.
    const std::string& GetMessageText() const { return m_messageText; }

    // The number a scale bar of length v (in its unit) shows: the nearest ten from
    // 100, the nearest five from 10, else v rounded.
    static int RoundScaleBarValue(float v);

private:
    struct ScaleBar
    {
        std::unique_ptr<LabelTextureFactory> labels;
        std::optional<float> lastLength;
        bool lastInVoxels = false;
        float ratio = 1.0f;
        glm::ivec2 labelSize{0};
        std::shared_ptr<TQ::Texture> labelTexture;
        std::string text;
        uint64_t builds = 0;
    };

    struct Inputs
    {
        bool muted = false;
        bool recording = false;
        bool grab = false;
        bool headset = false;
    };

    Inputs ReadInputs() const;
    void BuildMessageLabel(const std::string& text, const glm::vec4& background, bool warning);
    // Half the width and half the height, in metres, that a message may take in the
    // view; 0 when the camera gives no view to fit.
    glm::vec2 MessageRoom() const;
    // The camera's projection in the terms a message is fitted by: its spread and skew
    // across and up.
    glm::vec4 ViewShape() const;
    static std::string WrapToWidth(const std::string& text, int width, int32_t style);
    GUIElement* Find(const char* name) const;
    static void SetShown(GUIElement* element, bool shown);
    static bool IsShown(const GUIElement* element);
    void UpdateRecordingClock();
    void RenderGUI();
    void QueueMessage(const glm::vec3& centre, bool warningDue);
    void QueueGUIPlane(const glm::vec3& centre, const Inputs& inputs);

    IHudHost& m_host;
    std::unique_ptr<FBO> m_fbo;
    GUIElement* m_gui = nullptr;
    std::shared_ptr<TQ::Texture> m_fadeTexture;
    std::shared_ptr<TQ::Texture> m_warningIcon;
    std::shared_ptr<TQ::Texture> m_messageTexture;
    glm::ivec2 m_messageSize{0};
    std::string m_messageText;
    ScaleBar m_scaleBar;
    glm::ivec2 m_dpi{72, 72};
    uint64_t m_warningStart = 0;
    uint64_t m_messageStart = 0;
    int m_warningDuration = 0;
    int m_messageDuration = 0;
    bool m_progressVisible = false;
    bool m_frameMessage = false;
    float m_messageScale = kDefaultScale;
    // What the label was built from, to fit it again to a view of another shape.
    float m_messageAskedScale = kDefaultScale;
    glm::vec4 m_messageBackground{0.0f};
    bool m_messageIsWarning = false;
    glm::vec4 m_messageFittedTo{0.0f};
    glm::vec3 m_messageOffset{0.0f};
    // Names of template elements found missing, logged once each.
    mutable std::string m_missingLogged;
    uint64_t m_guiRenders = 0;
};
