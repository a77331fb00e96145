#pragma once

#include <glm/mat4x4.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include <functional>
#include <memory>
#include <string>

class GeometryRenderer;
class ILabelTextureFactory;
class InteractiveObject;
class SceneNode;

namespace TQ
{
class Texture;
}

// One button of the podium: a pressable sphere on one of the podium's arcs (or at a
// point of the world), drawn as an instance of the podium's shared button model or as
// a plain sphere, with an optional label above it. Frame thread only.
class PodiumButton
{
public:
    // The model's part that takes the button's colour; the two others stay white.
    static constexpr const char* kCapNode = "Sphere";
    static constexpr const char* kBaseNodes[2] = {"Cylinder", "Cylinder.001"};
    static constexpr float kObjectRadius = 0.045f;
    // Arcs are centred this far behind the podium's centre.
    static constexpr float kArcBack = 0.6f;
    static constexpr float kLabelLift = 0.05f;
    static constexpr float kLabelScale = 0.0005f;

    PodiumButton(ILabelTextureFactory* labels, GeometryRenderer* renderer, SceneNode* model);
    ~PodiumButton();
    PodiumButton(const PodiumButton&) = delete;
    PodiumButton& operator=(const PodiumButton&) = delete;

    // Renders the text at 72 dots per inch in the style, at its measured size; the
    // label cache answers a text it has seen.
    void SetLabel(const std::string& text, const std::string& style = "Medium");
    const std::string& GetLabelText() const { return m_labelText; }
    // The press runs the action.
    void SetAction(std::function<void()> action);

    // Draws the button around the podium's position, when shown.
    void Update(const glm::vec3& podiumPosition);

    // Shows or hides the button together with its object.
    void SetIsVisible(bool visible);
    bool GetIsVisible() const { return m_isVisible; }
    void SetColor(const glm::vec4& color) { m_color = color; }
    const glm::vec4& GetColor() const { return m_color; }
    // (angle in degrees, radius, 0) on the arc, or a world point when absolute.
    void SetPlacement(const glm::vec3& placement) { m_placement = placement; }
    const glm::vec3& GetPlacement() const { return m_placement; }
    void SetFrame(const glm::mat4& frame) { m_frame = frame; }
    void SetHasLabel(bool hasLabel) { m_hasLabel = hasLabel; }
    bool GetHasLabel() const { return m_hasLabel; }
    void SetIsAbsolute(bool absolute) { m_isAbsolute = absolute; }
    void SetUseModel(bool useModel) { m_useModel = useModel; }
    bool GetUseModel() const { return m_useModel; }
    void SetSphereSize(float size) { m_sphereSize = size; }
    const std::shared_ptr<InteractiveObject>& GetObject() const { return m_object; }

    // The point on the arc of the frame around the podium's position: the frame's
    // first column turned by the angle about its third, at the radius, lifted by the
    // height.
    static glm::vec3 ArcPoint(const glm::vec3& podiumPosition, const glm::mat4& frame, float angleDegrees,
                              float radius, float height);
    // A label texture of the text in the style at its own size, rendered at 72 dots
    // per inch; null without a label factory.
    static std::shared_ptr<TQ::Texture> MakeLabel(ILabelTextureFactory* labels, const std::string& text,
                                                  const std::string& style, glm::ivec2& size);
    // A label billboard at the point: scale 0.0005 metres per pixel, white.
    static void DrawLabel(GeometryRenderer& renderer, const std::shared_ptr<TQ::Texture>& texture,
                          const glm::ivec2& size, const glm::vec3& point);

private:
    ILabelTextureFactory* m_labels;
    GeometryRenderer* m_renderer;
    std::shared_ptr<InteractiveObject> m_object;
    std::shared_ptr<TQ::Texture> m_labelTexture;
    std::string m_labelText;
    glm::ivec2 m_labelSize{0};
    glm::vec4 m_color{1.0f, 0.0f, 0.0f, 1.0f};
    glm::vec3 m_placement{0.0f};
    glm::mat4 m_frame{1.0f};
    bool m_hasLabel = false;
    bool m_isVisible = false;
    bool m_isAbsolute = false;
    bool m_useModel = true;
    SceneNode* m_model;
    float m_sphereSize = 0.03f;
};
