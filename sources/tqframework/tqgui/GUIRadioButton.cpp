#include "tqframework/tqgui/GUIRadioButton.h"

#include "tqframework/tqgui/GUICheckBox.h"
#include "tqframework/tqgui/GUILabel.h"
#include "tqframework/tqgui/GUILoader.h"

#include <cmath>

GUIRadioButton::GUIRadioButton(const std::string& action, const std::string& name)
{
    m_action = action;
    SetNameAndActor(name, nullptr);
}

GUIElement* GUIRadioButton::Clone() const
{
    auto* copy = new GUIRadioButton();
    CopyWidgetTo(*copy);
    copy->m_rowsPerColumn = m_rowsPerColumn;
    copy->m_columns = m_columns;
    copy->m_selectedIndex = m_selectedIndex;
    copy->m_itemCount = m_itemCount;
    return copy;
}

GUIElement* GUIRadioButton::ItemCheckBox(int index) const
{
    return IsItem(index) ? m_children[static_cast<size_t>(index)]->FindChild("CheckBox") : nullptr;
}

void GUIRadioButton::SetItems(int rowsPerColumn, int columns, int selectedIndex, const std::vector<std::string>& labels,
                              const glm::vec4& color)
{
    glm::vec4 itemColor = color;
    if (color == glm::vec4(-1.0f))
        itemColor = GUILoader::GetInstance().GetColorVariable("AccentDark");
    SetItemsWithColors(rowsPerColumn, columns, selectedIndex, labels, std::vector<glm::vec4>(labels.size(), itemColor));
}

void GUIRadioButton::SetItemsWithColors(int rowsPerColumn, int columns, int selectedIndex,
                                        const std::vector<std::string>& labels, const std::vector<glm::vec4>& colors)
{
    // A grid without rows or columns would divide by zero; it is one column.
    m_rowsPerColumn = rowsPerColumn > 0 ? rowsPerColumn : 1;
    m_columns = columns > 0 ? columns : 1;
    m_selectedIndex = selectedIndex;
    m_itemCount = static_cast<int>(labels.size());
    if (m_children.size() == labels.size())
    {
        for (int i = 0; i < m_itemCount; ++i)
            if (GUIElement* box = ItemCheckBox(i))
                box->SetChecked(i == selectedIndex);
        return;
    }
    DeleteChildren();
    for (int i = 0; i < m_itemCount; ++i)
    {
        GUIElement* document = GUILoader::GetInstance().LoadDOC("CheckBoxTemplate.xml");
        GUIElement* item = document ? document->GetChild(0) : nullptr;
        GUIElement* box = item ? item->FindChild("CheckBox") : nullptr;
        GUIElement* label = item ? item->FindChild("CheckBoxLabel") : nullptr;
        auto* checkBox = dynamic_cast<GUICheckBox*>(box);
        auto* checkLabel = dynamic_cast<GUILabel*>(label);
        if (!checkBox || !checkLabel)
        {
            // Without its check box or label an item cannot be shown or chosen.
            delete document;
            m_itemCount = static_cast<int>(m_children.size());
            return;
        }
        document->RemoveChild(item);
        delete document;
        checkBox->SetChecked(i == selectedIndex);
        checkBox->SetAction(m_action);
        checkBox->SetArgument(std::to_string(i));
        item->AddLayoutAnchor(LayoutAnchor::Left, LayoutAnchor::Rel,
                              std::floor(static_cast<float>(i / m_rowsPerColumn)) * 100.0f / static_cast<float>(m_columns));
        item->AddLayoutAnchor(LayoutAnchor::Top, LayoutAnchor::Rel,
                              static_cast<float>(i % m_rowsPerColumn) * 100.0f / static_cast<float>(m_rowsPerColumn));
        item->GetProxy().SetColor(colors[static_cast<size_t>(i)]);
        checkLabel->SetText(labels[static_cast<size_t>(i)], true);
        AddChild(item);
    }
}

void GUIRadioButton::SetSelectedIndex(int index)
{
    if (index == m_selectedIndex || !IsItem(index))
        return;
    if (GUIElement* old = ItemCheckBox(m_selectedIndex))
        old->SetChecked(false);
    m_selectedIndex = index;
    if (GUIElement* box = ItemCheckBox(index))
        box->SetChecked(true);
}

void GUIRadioButton::SetLabelSide(int side)
{
    float left = 75.0f, top = 0.0f;
    if (side == 1)
        left = -75.0f;
    else if (side == 4)
    {
        left = 0.0f;
        top = -60.0f;
    }
    else if (side == 5)
    {
        left = 0.0f;
        top = 60.0f;
    }
    for (GUIElement* item : m_children)
    {
        if (GUIElement* label = item->FindChild("CheckBoxLabel"))
        {
            label->SetLayoutAnchor(LayoutAnchor::Left, LayoutAnchor::Pt, left);
            label->SetLayoutAnchor(LayoutAnchor::Top, LayoutAnchor::Pt, top);
        }
    }
}

void GUIRadioButton::HideLastItems(int count)
{
    for (int i = 0; i < static_cast<int>(m_children.size()); ++i)
    {
        const bool shown = i < m_itemCount - count;
        m_children[static_cast<size_t>(i)]->SetVisible(shown);
        m_children[static_cast<size_t>(i)]->SetActive(shown);
    }
}

void GUIRadioButton::OnPointerMove(const GUIPointerMoveEvent& event)
{
    const int p = event.pointerIndex;
    m_hovered[p] = false;
    if (!m_active)
        return;
    for (int i = 0; i < static_cast<int>(m_children.size()); ++i)
        if (GUIElement* box = ItemCheckBox(i))
            m_hovered[p] = m_hovered[p] || box->IsHovered(p);
}

void GUIRadioButton::OnPointerButton(const GUIPointerButtonEvent& event)
{
    const int p = event.pointerIndex;
    if (!m_hovered[p] || !m_active)
    {
        m_pressed = false;
        return;
    }
    if (event.pressed)
    {
        m_pressed = true;
        return;
    }
    if (!m_pressed)
        return;
    int selection = m_selectedIndex;
    for (int i = 0; i < static_cast<int>(m_children.size()); ++i)
    {
        GUIElement* box = ItemCheckBox(i);
        if (i != m_selectedIndex && box && box->IsChecked())
            selection = i;
    }
    for (int i = 0; i < static_cast<int>(m_children.size()); ++i)
        if (GUIElement* box = ItemCheckBox(i))
            box->SetChecked(false);
    m_selectedIndex = selection;
    if (GUIElement* box = ItemCheckBox(selection))
        box->SetChecked(true);
    m_pressed = false;
}
