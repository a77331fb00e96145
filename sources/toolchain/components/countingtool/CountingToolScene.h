#pragma once

#include "toolchain/components/ControllerScreen.h"
#include "toolchain/components/DefaultToolScene.h"

#include <map>
#include <string>

class SceneNode;

// The scene of the counting tool: the controller as every tool draws it, and a small
// screen on the model's "display" node that shows the colour class the tool places
// and how many points of it the current project counts, or the eraser mode. It also
// keeps the tool's colour: the classes 0..6 of the counting-point store and 7 for the
// eraser, with the colour before the last change to come back to. Frame thread only.
class CountingToolScene : public DefaultToolScene
{
public:
    static constexpr int kScreenWidth = ControllerScreen::kWidth;
    static constexpr int kScreenHeight = ControllerScreen::kHeight;
    static constexpr int kEraser = 7;

    explicit CountingToolScene(Tool* tool);
    ~CountingToolScene() override;

    // The base, then Red as colour and saved colour, and the screen target.
    void Init(const pugi::xml_node& element) override;
    // With a current project: writes the screen.
    void Update(float seconds) override;
    void LoadControllerModel(bool right) override;
    // The controller and its glow, then the screen on the "display" node.
    void Draw(RenderQueue& queue, const TQ::Camera& camera) override;
    // The "arrow" and "trackpad" nodes back at rest, then the base drawing.
    void DrawAttachedModel(ControllerModel& model, RenderQueue& queue, TQ::VR::IControllerPtr controller) override;

    // The colour class 0..7.
    int GetColor() const { return m_color % 8; }
    // Remembers the colour in use, then takes the class.
    void SetColor(int color);
    void RestoreColor() { m_color = m_savedColor; }
    int GetSavedColor() const { return m_savedColor; }

    // The marked-up lines of the screen for a colour class and its count.
    static std::string ColorLine(int color);
    static std::string CountLine(int count);
    static constexpr const char* kEraserLine = "<c#aa2222ff>ERASER MODE</c>";
    // The count of a class in a count map; 0 when the class has no entry.
    static int CountOf(const std::map<int, int>& counts, int color);

    // Draws the lines for the colour into the screen target; nothing before the
    // target exists.
    void DrawScreen(int count);

    FBO& GetScreen() { return m_screen.GetTarget(); }
    bool IsScreenReady() const { return m_screen.IsReady(); }
    SceneNode* GetDisplayNode() const { return m_screen.GetDisplayNode(); }

private:
    int m_color = 0;
    int m_savedColor = 0;
    ControllerScreen m_screen;
    SceneNode* m_trackpadNode = nullptr;
    SceneNode* m_arrowNode = nullptr;
};
