#pragma once

#include <glm/mat4x4.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include <memory>
#include <set>
#include <string>

class IFlipMenuHost;
class InteractiveObject;
class SceneNode;

namespace TQ
{
class Texture;
}

// One toggle of the wrist's flip menu: its model, the fixed sphere a controller
// presses it through, its place relative to the wrist, its label and its on or off
// colour. The flip menu places and draws it.
class FlipMenuButton
{
public:
    static constexpr float kRadius = 0.045f;
    static constexpr const char* kLabelFontStyle = "ControllerLabel";

    static glm::vec3 OffColour() { return glm::vec3(0.235f, 0.235f, 0.235f); }
    static glm::vec3 OnColour() { return glm::vec3(0.87f, 0.7f, 0.34f); }
    static glm::vec3 MutedColour() { return glm::vec3(1.0f, 0.0f, 0.0f); }

    // Loads the model and adds the button's sphere, switched off, to the object scene
    // under "Default".
    FlipMenuButton(IFlipMenuHost& host, const std::string& modelFile, const glm::vec3& offset);
    // Takes the sphere out of the object scene.
    ~FlipMenuButton();
    FlipMenuButton(const FlipMenuButton&) = delete;
    FlipMenuButton& operator=(const FlipMenuButton&) = delete;

    // The state and its on or off colour.
    void SetState(bool state);
    bool GetState() const { return m_state; }
    void SetColor(const glm::vec3& colour) { m_color = colour; }
    const glm::vec3& GetColor() const { return m_color; }
    // Renders the label's texture at 72 DPI; without a label factory none is drawn.
    void SetLabel(const std::string& label);
    const std::string& GetLabel() const { return m_label; }
    const std::shared_ptr<TQ::Texture>& GetLabelTexture() const { return m_labelTexture; }
    const glm::ivec2& GetLabelSize() const { return m_labelSize; }

    // Shows the first node of that name and hides the second.
    void ShowNode(const char* shown, const char* hidden);
    // The node of the model with that name; a missing one is logged once.
    SceneNode* FindNode(const char* name);

    SceneNode* GetModel() const { return m_model.get(); }
    const std::shared_ptr<InteractiveObject>& GetObject() const { return m_object; }
    const glm::vec3& GetOffset() const { return m_offset; }

    // The placement the flip menu writes every frame it is shown.
    glm::mat4 m_frame{1.0f};
    glm::vec3 m_base{0.0f};
    glm::mat4 m_modelMatrix{1.0f};

private:
    IFlipMenuHost& m_host;
    std::string m_modelFile;
    std::unique_ptr<SceneNode> m_model;
    std::shared_ptr<InteractiveObject> m_object;
    glm::vec3 m_offset;
    std::string m_label;
    std::shared_ptr<TQ::Texture> m_labelTexture;
    glm::ivec2 m_labelSize{0};
    glm::vec3 m_color = OffColour();
    bool m_state = false;
    // The node names already reported missing.
    std::set<std::string> m_missingNodes;
};
