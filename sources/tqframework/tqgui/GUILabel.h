#pragma once

#include "tqframework/tqgui/GUIElement.h"

#include <glm/vec4.hpp>

#include <string>

// A line of marked-up text drawn by the text engine at the element's bottom-left corner.
class GUILabel : public GUIElement
{
public:
    GUIElement* Clone() const override;
    void Draw(const glm::mat4& viewProjection, bool withChildren) override;

    void SetText(const std::string& text, bool fromNative)
    {
        m_text = text;
        m_fromNative = fromNative;
    }
    void SetTextAndSize(const std::string& text, int32_t styleIndex, bool fromNative)
    {
        m_text = text;
        m_styleIndex = styleIndex;
        m_fromNative = fromNative;
    }
    const std::string& GetText() const { return m_text; }
    int32_t GetStyleIndex() const { return m_styleIndex; }
    void SetColor(const glm::ivec4& color) { m_color = color; }
    const glm::ivec4& GetColor() const { return m_color; }
    void SetAlignment(int32_t flags) { m_alignment = flags; }
    int32_t GetAlignment() const { return m_alignment; }
    // Points from the top-left corner of the GUI area.
    glm::vec2 GetTextPosition() const;

private:
    std::string m_text;
    int32_t m_styleIndex = -1;
    bool m_fromNative = true;
    glm::ivec4 m_color{255, 255, 255, 255};
    int32_t m_alignment = 0;
};
