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
    // The text engine aligns the text about the point it is given: a centred or
    // right-aligned label gets the middle or the right edge of its rectangle, a top-
    // or centre-aligned one its top edge or middle, so the text lies within the
    // rectangle the document gave the label.
    glm::vec2 offset = m_bottomLeftOffset;
    if (m_alignment & TextEngine::RIGHT)
        offset.x += 2.0f * m_halfSize.x;
    else if (m_alignment & TextEngine::HCENTER)
        offset.x += m_halfSize.x;
    if (m_alignment & TextEngine::TOP)
        offset.y -= 2.0f * m_halfSize.y;
    else if (m_alignment & TextEngine::VCENTER)
        offset.y -= m_halfSize.y;
    return glm::vec2(offset.x / m_unitsPerPixel.x * m_pointsPerPixel.x, offset.y / m_unitsPerPixel.y * m_pointsPerPixel.y);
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
