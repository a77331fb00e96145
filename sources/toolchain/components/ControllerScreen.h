#pragma once

#include "tqframework/tqfbo.h"
#include "tqframework/tqscene/RenderQueue.h"

#include <glm/vec2.hpp>
#include <glm/vec4.hpp>

#include <cstdint>

#include <memory>
#include <string>
#include <vector>

class SceneNode;

namespace TQ
{
class Camera;
class Shader;
} // namespace TQ

// The small screen on a controller model's "display" node: a 150 x 75 target that
// a tool scene writes lines of marked-up text into (72 dots per inch, so one point
// is one pixel) on black and that is drawn on the node with the tablet-screen
// program. Every tool scene with a screen on its controller draws it through one of
// these. Without a graphics driver there is no target and nothing is written or drawn.
class ControllerScreen
{
public:
    static constexpr int kWidth = 150;
    static constexpr int kHeight = 75;
    static constexpr const char* kDisplayNode = "display";

    // One call of the text engine's AddText: white "Regular" text from its first
    // baseline unless the line says otherwise.
    struct Line
    {
        std::string text;
        glm::vec2 position{0.0f};
        glm::ivec4 colour{255, 255, 255, 255};
        std::string style = "Regular";
        int32_t flags = 0;
        bool fromNative = false;
    };

    ControllerScreen();
    ~ControllerScreen();
    ControllerScreen(const ControllerScreen&) = delete;
    ControllerScreen& operator=(const ControllerScreen&) = delete;

    // Makes the target and the program.
    void Init();
    // Finds the model's "display" node; it is shown only in the screen's own pass.
    void AttachTo(const std::shared_ptr<SceneNode>& model);
    // Clears the target to black and writes the lines, keeping the caller's target,
    // viewport, clear colour, blending and depth test.
    void Render(const std::vector<Line>& lines);
    // Draws the display node alone with the target as its texture; nothing without
    // the node, the program or the target.
    void Draw(const TQ::Camera& camera);

    bool IsReady() const { return m_ready; }
    FBO& GetTarget() { return m_target; }
    SceneNode* GetDisplayNode() const { return m_displayNode; }

private:
    FBO m_target;
    bool m_ready = false;
    TQ::Shader* m_shader = nullptr;
    SceneNode* m_displayNode = nullptr;
    RenderQueue m_queue;
};
