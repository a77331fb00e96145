#include "inworld/ImagePanel.h"

#include "interactiveobject/InteractiveObject.h"
#include "tqframework/Texture.h"

#include <algorithm>

ImagePanel::ImagePanel() = default;

ImagePanel::~ImagePanel() = default;

void ImagePanel::SetTexture(std::shared_ptr<TQ::Texture> texture, glm::vec2 size)
{
    m_texture = std::move(texture);
    m_size = size;
}

void ImagePanel::SetVisible(bool visible)
{
    m_visible = visible;
    if (m_interactiveObject)
        m_interactiveObject->m_enabled = visible;
}

void ImagePanel::SetInteractive(bool interactive)
{
    if (!interactive)
    {
        m_interactiveObject.reset();
        return;
    }
    auto box = std::make_shared<InteractiveBox>();
    box->SetSize(glm::vec3(0.0f));
    box->SetTransform(glm::mat4(1.0f));
    m_interactiveObject = std::move(box);
}

glm::vec3 ImagePanel::GetHeightVector() const
{
    const float longest = std::max(m_size.x, m_size.y);
    if (!(longest > 0.0f))
        return glm::vec3(0.0f);
    return -0.1f * m_scale * (m_size.y / longest) * glm::vec3(m_transform[2]);
}
