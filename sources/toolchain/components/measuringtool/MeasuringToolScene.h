#pragma once

#include "toolchain/components/ControllerScreen.h"
#include "toolchain/components/DefaultToolScene.h"

#include <glm/vec4.hpp>

#include <string>
#include <vector>

// The scene of the measuring tool: the controller as every tool draws it, with a
// small screen on the model's "display" node that shows the mode and the values of
// the measurement in progress (or of the point being dragged). Frame thread only.
class MeasuringToolScene : public DefaultToolScene
{
public:
    static constexpr int kScreenWidth = ControllerScreen::kWidth;
    static constexpr int kScreenHeight = ControllerScreen::kHeight;
    static constexpr const char* kDisplayNode = ControllerScreen::kDisplayNode;
    // The modes the screen shows.
    static constexpr int kDistanceMode = 0;
    static constexpr int kAngleMode = 1;

    explicit MeasuringToolScene(Tool* tool);
    ~MeasuringToolScene() override;

    // The base, then the screen target and its program.
    void Init(const pugi::xml_node& element) override;
    // Writes the screen.
    void Update(float seconds) override;
    void LoadControllerModel(bool right) override;
    // The controller and its glow, then the screen on the "display" node.
    void Draw(RenderQueue& queue, const TQ::Camera& camera) override;

    void SetMode(int mode) { m_mode = mode; }
    void SetAngle(float angle) { m_angle = angle; }
    void SetLocal(float local) { m_local = local; }
    void SetTotal(float total) { m_total = total; }
    int GetMode() const { return m_mode; }
    float GetAngle() const { return m_angle; }
    float GetLocal() const { return m_local; }
    float GetTotal() const { return m_total; }

    // The marked-up lines of the screen with their pen heights, as RenderScreen
    // writes them: "Load Project" without a current project, else the mode and its
    // values.
    struct ScreenLine
    {
        std::string text;
        float y = 0.0f;
        glm::ivec4 colour{255};
    };
    std::vector<ScreenLine> ScreenLines(bool hasProject) const;
    // Draws the lines into the screen target; nothing before the target exists.
    void RenderScreen();

    FBO& GetScreen() { return m_screen.GetTarget(); }
    SceneNode* GetDisplayNode() const { return m_screen.GetDisplayNode(); }

private:
    ControllerScreen m_screen;
    int m_mode = kDistanceMode;
    float m_angle = 0.0f;
    float m_local = 0.0f;
    float m_total = 0.0f;
};
