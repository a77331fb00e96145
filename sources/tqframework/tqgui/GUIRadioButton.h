#pragma once

#include "tqframework/tqgui/GUIWidget.h"

#include <glm/vec4.hpp>

#include <string>
#include <vector>

// A grid of check-box items, exactly one of them selected. Items come from
// "CheckBoxTemplate.xml"; each holds a "CheckBox" and a "CheckBoxLabel".
class GUIRadioButton : public GUIWidget
{
public:
    GUIRadioButton() = default;
    GUIRadioButton(const std::string& action, const std::string& name);
    GUIElement* Clone() const override;

    // A colour of (-1, -1, -1, -1) stands for the colour variable "AccentDark".
    void SetItems(int rowsPerColumn, int columns, int selectedIndex, const std::vector<std::string>& labels,
                  const glm::vec4& color);
    void SetItemsWithColors(int rowsPerColumn, int columns, int selectedIndex, const std::vector<std::string>& labels,
                            const std::vector<glm::vec4>& colors);
    void SetSelectedIndex(int index);
    int GetSelectedIndex() const { return m_selectedIndex; }
    void SetLabelSide(int side);
    void HideLastItems(int count);
    int GetItemCount() const { return m_itemCount; }

protected:
    void OnPointerMove(const GUIPointerMoveEvent& event) override;
    void OnPointerButton(const GUIPointerButtonEvent& event) override;
    // The check box of item i; null when the item lacks one.
    GUIElement* ItemCheckBox(int index) const;
    bool IsItem(int index) const { return index >= 0 && index < static_cast<int>(m_children.size()); }

    int m_rowsPerColumn = 1;
    int m_columns = 1;
    int m_selectedIndex = 0;
    int m_itemCount = 0;
};
