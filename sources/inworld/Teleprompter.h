#pragma once

#include <glm/vec3.hpp>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class FBO;
class GeometryRenderer;
class GUIElement;

namespace TQ
{
class Texture;
}

// What the teleprompter reads of the application: the script library, the
// narration player and the head.
class ITeleprompterHost
{
public:
    virtual ~ITeleprompterHost() = default;

    // The script library's names, in its order.
    virtual std::vector<std::string> GetScriptNames() const = 0;
    // The script's UTF-8 text; the library's answer for a name it does not hold.
    virtual std::string GetScript(const std::string& name) const = 0;
    // The library changed since the flag was last cleared.
    virtual bool GetScriptsDirty() const = 0;
    virtual void ClearScriptsDirty() = 0;
    // 0 idle, 1 recording, 2 playing, 3 paused.
    virtual int GetNarrationState() const = 0;
    virtual glm::vec3 GetHeadPosition() const = 0;
    virtual GeometryRenderer* GetGeometryRenderer() const = 0;
};

// The presenter's script on a floating page that always faces the head. The text is
// laid out by "Teleprompter.xml" at 144 dots per inch into a framebuffer 600 pixels
// wide (400 high, or as tall as the whole script in single-script mode), scrolls by
// itself when asked and stops at its end. Frame thread only; Init, SetText and
// PreDrawGUI need the GL context.
class Teleprompter
{
public:
    static constexpr const char* kHelpText =
        "To add a new script to the teleprompter, return to the 2D menu and click <b>File > Edit Scripts</b>.";
    static constexpr int kPageWidth = 600;
    static constexpr int kPageHeight = 400;

    explicit Teleprompter(ITeleprompterHost& host);
    // Stores the page's position in the configuration.
    ~Teleprompter();
    Teleprompter(const Teleprompter&) = delete;
    Teleprompter& operator=(const Teleprompter&) = delete;

    // Loads the document, makes the framebuffer, reads the settings and lays out the
    // first script, or the help text when there is none.
    void Init();

    std::vector<std::string> GetScriptNames() const;
    // By value: the current name is laid out again through here.
    void SetScript(std::string name);
    // Lays out a text that is no script of the library.
    void SetText(const std::string& text);
    // Lays the current script out again (after the font size changed).
    void Reload();
    std::string GetCurrentScript() const { return m_currentScript; }
    std::string GetCurrentScriptName() const { return GetCurrentScript(); }

    bool GetIsEnabled() const { return m_isEnabled; }
    void SetIsEnabled(bool enabled) { m_isEnabled = enabled; }
    bool GetAutoScroll() const { return m_autoScroll; }
    void ToggleAutoScroll() { m_autoScroll = !m_autoScroll; }
    bool GetSingleScript() const { return m_singleScript; }
    void SetSingleScript(bool single);
    void SetScrollSpeed(float speed) { m_scrollSpeed = speed; }
    float GetScrollSpeed() const { return m_scrollSpeed; }
    bool IsAtScrollEnd() const { return m_scrollOffset == m_scrollEnd; }
    void ResetScroll() { m_scrollOffset = 0.0f; }
    glm::vec3 GetPosition() const { return m_position; }
    void SetPosition(const glm::vec3& position) { m_position = position; }

    // Renders the page into its framebuffer; before the frame's GUI drawing.
    void PreDrawGUI();
    // Layout, scrolling and the page queued facing the head; once a frame.
    void Update(float dt);

    // For the application's checks and tests.
    float GetScrollOffset() const { return m_scrollOffset; }
    float GetScrollEnd() const { return m_scrollEnd; }
    float GetPageHeight() const { return m_pageHeight; }
    const std::shared_ptr<TQ::Texture>& GetTexture() const { return m_texture; }
    FBO* GetFrameBuffer() const { return m_fbo.get(); }
    GUIElement* GetGUI() const { return m_gui; }

private:
    // The first script, or the help text when the library has none.
    void LayOutFirst();
    void UpdateLayout();
    void QueuePage(GeometryRenderer& renderer) const;

    ITeleprompterHost& m_host;
    std::unique_ptr<FBO> m_fbo;
    GUIElement* m_gui = nullptr;
    std::string m_currentScript;
    std::shared_ptr<TQ::Texture> m_texture;
    glm::vec3 m_position{0.0f};
    float m_scrollSpeed = 0.2f;
    float m_scrollOffset = 0.0f;
    float m_scrollEnd = 0.0f;
    bool m_autoScroll = false;
    bool m_isEnabled = false;
    bool m_needsLayout = false;
    bool m_singleScript = false;
    float m_pageHeight = 0.0f;
};
