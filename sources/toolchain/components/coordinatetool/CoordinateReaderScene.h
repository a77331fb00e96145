#pragma once

#include "toolchain/components/ControllerScreen.h"
#include "toolchain/components/DefaultToolScene.h"

#include <glm/vec3.hpp>

#include <string>

// The scene of the coordinate reader: the controller as every tool draws it, plus a
// small screen in the model's "display" node that shows where the controller's tip
// is, in the world in metres or in the current project's own frame and unit. The
// touchpad switches the frame; the trigger moves the project's crosshair to the
// tip. Frame thread only.
class CoordinateReaderScene : public DefaultToolScene
{
public:
    static constexpr int kScreenWidth = ControllerScreen::kWidth;
    static constexpr int kScreenHeight = ControllerScreen::kHeight;
    static constexpr const char* kWorldFrame = "World";
    static constexpr const char* kObjectFrame = "Object";
    static constexpr const char* kWorldUnit = "m";
    static constexpr const char* kDisplayNode = ControllerScreen::kDisplayNode;

    explicit CoordinateReaderScene(Tool* tool);
    ~CoordinateReaderScene() override;

    // Touchpad: switches the frame, consumed. Trigger: moves the crosshair of the
    // application's project to the tip; left for the other components to see.
    bool ButtonReleased(TQ::VR::IControllerPtr controller, TQ::VR::IControllerPtr other,
                        TQ::VR::IController::Button button) override;
    // The base, then the screen target and its program.
    void Init(const pugi::xml_node& element) override;
    // With a current project: reads the tip, writes the screen and marks the tip.
    void Update(float seconds) override;
    void LoadControllerModel(bool right) override;
    // The controller, its glow and the tip mark, then the screen on the "display" node.
    void Draw(RenderQueue& queue, const TQ::Camera& camera) override;

    // The controller's tip in the frame shown; also sets the unit shown.
    glm::vec3 ReadCoordinates(const TQ::VR::IControllerPtr& controller);
    // Draws the two lines into the screen target; nothing before the target exists.
    void RenderScreen();

    // The marked-up lines of the screen: the frame with its unit, then the three
    // coordinates, each on a line of its own with two decimals.
    static std::string FrameLine(const std::string& frame, const std::string& unit);
    static std::string CoordinateLine(const glm::vec3& coordinates);

    const std::string& GetFrame() const { return m_frame; }
    const std::string& GetUnit() const { return m_unit; }
    const std::string& GetProjectUnit() const { return m_projectUnit; }
    const glm::vec3& GetCoordinates() const { return m_coordinates; }
    FBO& GetScreen() { return m_screen.GetTarget(); }
    SceneNode* GetDisplayNode() const { return m_screen.GetDisplayNode(); }

private:
    // The tip as a red glow point, shared with the other users; not while a key-frame
    // video is captured.
    void MarkTip(const TQ::VR::IControllerPtr& controller);

    ControllerScreen m_screen;
    glm::vec3 m_coordinates{0.0f};
    std::string m_frame;
    std::string m_unit;
    std::string m_projectUnit;
};
