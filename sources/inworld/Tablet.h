#pragma once

#include "foundation/voxels/raster/Raster.h"
#include "statesync/StateRecords.h"
#include "tqframework/events/BasicEvents.h"
#include "tqframework/events/EventManager.h"
#include "tqframework/tqvr/IController.h"
#include "virtualdisplay/MenuViewIntersection.h"

#include <glm/mat4x4.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include <climits>
#include <memory>
#include <string>
#include <vector>

class FBO;
class GUIElement;
class InteractiveObject;
class ITabletHost;
class QuadProxy;
class RenderQueue;
class SceneNode;

namespace TQ
{
class Camera;
class Shader;
class Texture;
} // namespace TQ

// The hand-held slate: a model whose screen shows "TabletMenu.xml" with three tabs,
// the current project's histogram, the colocalisation of two channels and a
// whiteboard that the controllers draw on. Strokes are painted on the GPU into an
// image that peers share through the world state and that is mirrored on the
// room's TV. Frame thread only; Init and the drawing need the GL context.
class Tablet : public TQ::EventReceiver<TQ::BasicEvents::GUIAction>
{
public:
    // The view id the tablet's hits carry and the GUI event channel of its screen.
    static constexpr int kView = 15;
    static constexpr uint64_t kChannel = 64;
    // Pixels of the tab bar above the whiteboard.
    static constexpr int kTabBarHeight = 75;
    // The whiteboard image, a multiple of the 4 x 4 work groups that paint it.
    static constexpr int kWhiteboardWidth = 780;
    static constexpr int kWhiteboardHeight = 444;
    // Strokes from peers are drawn at most this wide.
    static constexpr float kMaxStrokeRadius = 64.0f;
    static constexpr int kNoStrokePoint = INT_MAX;

    explicit Tablet(ITabletHost& host);
    ~Tablet() override;
    Tablet(const Tablet&) = delete;
    Tablet& operator=(const Tablet&) = delete;

    void Init(const glm::ivec2& size, const glm::ivec2& dpi);

    bool GetIsEnabled() const { return m_enabled; }
    void SetIsEnabled(bool enabled) { m_enabled = enabled; }
    // Places the grab box; the model and the screen follow it.
    void SetTransform(const glm::mat4& transform);

    // Where the controller's ray meets the screen; all zero for a miss.
    MenuViewIntersection GetIntersection(const TQ::VR::IControllerPtr& controller) const;
    // The same for a ray in world space; the hand picks the controller index.
    MenuViewIntersection GetIntersection(const glm::vec3& origin, const glm::vec3& direction, bool rightHand) const;
    void CursorDown(const MenuViewIntersection& hit);
    void CursorMove(const MenuViewIntersection& hit);
    void CursorUp(const MenuViewIntersection& hit);

    void EventReceiver_OnEvent(const TQ::BasicEvents::GUIAction& action) override { OnGUIAction(action); }
    void OnGUIAction(const TQ::BasicEvents::GUIAction& action);

    void SelectTab(const std::string& name);
    void ResetTabs();
    void ClearWhiteboard();

    // Figures from the project's update; colours are one channel per column, 0..1.
    void UpdateHistogram(const std::vector<glm::vec4>& bins, const glm::mat4& channelColours);
    void UpdateColocalization(const glm::vec2& fractions);
    void UpdatePorosity(const float& porosity);
    void UpdateAverageIntensity(const glm::vec4& averages, const glm::mat4& channelColours);

    void Update(float dt);
    void PreDrawGUI();
    void NonGUIDraw();

    // The label texts, for the figures above.
    static std::string PorosityText(float porosity);
    static std::string AverageIntensityText(float average, const glm::vec4& colour);
    static std::string ColocalizationText(float fraction, const char* ordinal);
    // A peer's stroke brought within the image, the radius limit and 0..255 colours.
    static StateSync::WhiteboardStroke BoundedStroke(const StateSync::WhiteboardStroke& stroke,
                                                     const glm::ivec2& imageSize);
    // The whiteboard pixel a screen position falls on.
    glm::ivec2 WhiteboardPixel(const glm::vec2& position) const;

    // For the application's checks and tests.
    const std::string& GetCurrentTab() const { return m_currentTab; }
    int GetTabMode() const { return m_tabMode; }
    GUIElement* GetGUI() const { return m_gui; }
    FBO* GetFrameBuffer() const { return m_fbo.get(); }
    const std::shared_ptr<TQ::Texture>& GetWhiteboardTexture() const { return m_whiteboardTexture; }
    const Raster& GetWhiteboardImage() const { return m_whiteboardImage; }
    const std::shared_ptr<InteractiveObject>& GetInteractiveObject() const { return m_interactiveObject; }
    int GetDrawingHand() const { return m_drawingHand; }
    glm::ivec2 GetLastStrokePoint() const { return m_lastStrokePoint; }
    glm::vec2 GetCursorPosition(int controller) const { return m_cursorPositions[controller & 1]; }

private:
    void DrawStroke(const StateSync::WhiteboardStroke& stroke);
    void DispatchWhiteboard(bool clear, const StateSync::WhiteboardStroke* stroke);
    void FollowSharedWhiteboard();
    void MirrorWhiteboardOnTV();
    void DrawCursors();
    void DrawModel(const TQ::Camera& camera);
    glm::ivec4 StrokeColour() const;
    void CreateWhiteboardTexture();
    void ShowTVUnlessSupplemental();
    glm::ivec2 WhiteboardSize() const;

    ITabletHost& m_host;
    std::unique_ptr<FBO> m_fbo;
    SceneNode* m_model = nullptr;
    SceneNode* m_screen = nullptr;
    std::unique_ptr<RenderQueue> m_renderQueue;
    GUIElement* m_gui = nullptr;
    glm::vec2 m_cursorPositions[2] = {glm::vec2(-1.0f), glm::vec2(-1.0f)};
    TQ::Shader* m_spriteShader = nullptr;
    TQ::Shader* m_screenShader = nullptr;
    std::unique_ptr<QuadProxy> m_cursorQuad;
    std::shared_ptr<TQ::Texture> m_cursorTexture;
    std::shared_ptr<InteractiveObject> m_interactiveObject;
    std::string m_currentTab;
    glm::ivec2 m_dpi{72, 72};
    int m_tabMode = 0;
    bool m_enabled = false;
    int m_drawingHand = -1;
    glm::ivec2 m_lastStrokePoint{kNoStrokePoint, kNoStrokePoint};
    Raster m_whiteboardImage;
    std::shared_ptr<TQ::Texture> m_whiteboardTexture;
    TQ::Shader* m_whiteboardShader = nullptr;
};
