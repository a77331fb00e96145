#pragma once

#include <glm/mat4x4.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include <memory>
#include <string>

class InteractiveObject;

namespace TQ
{
class Texture;
}

// A picture shown in the room as a flat textured plane: a library or presentation
// thumbnail, or the studio camera's screen. The transform's columns are the width
// axis, the normal, the height axis and a translation; the position is added to that
// translation. Owners set the layer before they add the panel to the image render.
// Frame thread only.
class ImagePanel
{
public:
    ImagePanel();
    ~ImagePanel();
    ImagePanel(const ImagePanel&) = delete;
    ImagePanel& operator=(const ImagePanel&) = delete;

    // The picture and its width and height; only their ratio counts.
    void SetTexture(std::shared_ptr<TQ::Texture> texture, glm::vec2 size);
    void SetTransform(const glm::mat4& transform) { m_transform = transform; }
    void SetPosition(const glm::vec3& position) { m_position = position; }
    void SetScale(float scale) { m_scale = scale; }
    void SetLayer(int layer) { m_layer = layer; }
    void SetName(std::string name) { m_name = std::move(name); }
    void SetSelected(bool selected) { m_selected = selected; }
    void SetHighlighted(bool highlighted) { SetSelected(highlighted); }
    // Also enables or disables the grab box, when there is one.
    void SetVisible(bool visible);
    // True makes a new grab box of no size at the origin; false drops it.
    void SetInteractive(bool interactive);
    std::shared_ptr<InteractiveObject> GetInteractiveObject() const { return m_interactiveObject; }
    // Cleared by the arc while the panel is swung 5 degrees or more in one grab; the
    // previews that own panels act on a touch only while it is set.
    bool IsClickable() const { return m_clickable; }
    bool GetIsClick() const { return IsClickable(); }
    void SetClickable(bool clickable) { m_clickable = clickable; }
    // The drawn height of the picture along the height axis.
    glm::vec3 GetHeightVector() const;

    const glm::vec3& GetPosition() const { return m_position; }
    const glm::mat4& GetTransform() const { return m_transform; }
    const glm::vec2& GetSize() const { return m_size; }
    const std::shared_ptr<TQ::Texture>& GetTexture() const { return m_texture; }
    float GetScale() const { return m_scale; }
    bool IsSelected() const { return m_selected; }
    int GetLayer() const { return m_layer; }
    bool IsVisible() const { return m_visible; }
    const std::string& GetName() const { return m_name; }

private:
    glm::vec3 m_position{0.0f};
    glm::mat4 m_transform{1.0f};
    glm::vec2 m_size{0.0f};
    std::shared_ptr<TQ::Texture> m_texture;
    float m_scale = 1.0f;
    bool m_selected = false;
    std::shared_ptr<InteractiveObject> m_interactiveObject;
    int m_layer = 0;
    // A panel touched before it was ever swung reacts to the touch.
    bool m_clickable = true;
    bool m_visible = true;
    std::string m_name;
};
