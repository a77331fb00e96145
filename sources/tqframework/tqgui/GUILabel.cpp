#include "tqframework/tqgui/GUILabel.h"

#include "tqframework/tqtextengine/TextEngine.h"

GUIElement* GUILabel::Clone() const
{
    auto* copy = new GUILabel();
    CopyBaseTo(*copy);
    copy->m_text = m_text;
    copy->m_styleIndex = m_styleIndex;
    copy->m_fromNative = m_fromNative;
    copy->m_color = m_color;
    copy->m_alignment = m_alignment;
    return copy;
}

glm::vec2 GUILabel::GetTextPosition() const
{
    return glm::vec2(m_bottomLeftOffset.x / m_unitsPerPixel.x * m_pointsPerPixel.x,
                     m_bottomLeftOffset.y / m_unitsPerPixel.y * m_pointsPerPixel.y);
}

void GUILabel::Draw(const glm::mat4& viewProjection, bool withChildren)
{
    if (!m_visible)
        return;
    TextEngine& engine = TextEngine::GetInstance();
    if (engine.IsInitialised() && !m_text.empty())
        engine.AddText(m_text, m_color, m_styleIndex, GetTextPosition(), m_alignment, m_fromNative);
    if (withChildren)
        for (GUIElement* child : m_children)
            child->Draw(viewProjection, true);
}
