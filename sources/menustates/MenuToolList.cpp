#include "menustates/MenuStateMachine.h"

#include "menustates/MenuHost.h"
#include "menustates/MenuIcons.h"
#include "menustates/MenuTool.h"
#include "tqframework/tqgui/GUIElement.h"
#include "tqframework/tqgui/GUILabel.h"
#include "tqframework/tqgui/GUILoader.h"
#include "tqframework/tqgui/GUIWidget.h"

#include <algorithm>
#include <memory>

namespace
{
constexpr float kColumnPitch = 129.0f;
constexpr float kFirstColumn = 65.0f;
constexpr float kRowPitch = 211.0f;
constexpr float kFirstRow = 85.0f;
// From this position on the tools fill full rows below row 4, seven to a row: the
// panel has room for one more row there, and none above the first row or to the
// right of the seventh column.
constexpr size_t kFirstFullRowPosition = 21;
constexpr int kFullRowColumns = 7;
constexpr int kFirstFullRow = 5;
// The last row the panel shows; the tools after it are left out of the panel.
constexpr int kLastRow = 5;

// The row of a list position: rows 0 to 4 begin at positions 0, 2, 6, 11 and 14.
int ToolListRow(size_t position, int row)
{
    if (position >= 14 && row < 4)
        return 4;
    if (position >= 11 && row < 3)
        return 3;
    if (position >= 6 && row < 2)
        return 2;
    if (position >= 2 && row == 0)
        return 1;
    return row;
}

// The long names of positions 15, 16, 19 and 20 take two lines, centred by hand.
std::string ToolListLabel(size_t position, std::string name)
{
    if (position != 15 && position != 16 && position != 19 && position != 20)
        return name;
    std::replace(name.begin(), name.end(), ' ', '\n');
    if (name == "Voice\nnote")
        return "Voice\n note";
    if (name == "Ray\ncaster")
        return "  Ray\ncaster";
    if (name == "Surface\nselection")
        return " Surface\nselection";
    if (name == "Edit\nsurfaces")
        return "    Edit\nsurfaces";
    return name;
}

void SetAnchorValue(GUIElement& element, size_t index, float value)
{
    std::vector<LayoutAnchor>& anchors = element.GetLayoutAnchors();
    if (index < anchors.size())
        anchors[index].value = value;
}
} // namespace

void MenuStateMachine::BuildToolList()
{
    if (!m_toolList || !m_toolListContainer)
        return;
    std::unique_ptr<GUIElement> templateButton(m_toolList->RemoveChildByName("ToolButtomTemplate"));
    if (!templateButton)
    {
        LogOnce("ToolList.xml/ToolButtomTemplate",
                "The menu panel \"ToolList.xml\" has no element \"ToolButtomTemplate\"; the tool list stays empty");
        return;
    }
    templateButton->UnregisterEvents();
    m_toolListContainer->DeleteChildren();

    int row = 0;
    int column = 0;
    std::string leftOut;
    const std::vector<std::string> tools = m_host.ListMenuTools();
    for (size_t position = 0; position < tools.size(); ++position)
    {
        const std::string& name = tools[position];
        MenuTool tool;
        if (!m_host.FindMenuTool(true, name, false, tool))
            continue;
        if (position < kFirstFullRowPosition)
        {
            const int newRow = ToolListRow(position, row);
            if (newRow != row)
            {
                row = newRow;
                column = 0;
            }
        }
        else
        {
            const size_t beyond = position - kFirstFullRowPosition;
            row = kFirstFullRow + static_cast<int>(beyond / kFullRowColumns);
            column = static_cast<int>(beyond % kFullRowColumns);
        }
        if (row > kLastRow)
        {
            leftOut += (leftOut.empty() ? "\"" : ", \"") + tool.displayName + "\"";
            continue;
        }
        std::unique_ptr<GUIElement> button(templateButton->CloneTree());
        if (!button)
            continue;
        SetAnchorValue(*button, 3, kFirstColumn + kColumnPitch * static_cast<float>(column));
        ++column;
        SetAnchorValue(*button, 2, kFirstRow + kRowPitch * static_cast<float>(row));
        SetIconMaterial(button->FindChild("icon"), tool.icon);
        if (auto* label = dynamic_cast<GUILabel*>(button->FindChild("ToolButtomLabel")))
            label->SetText(ToolListLabel(position, tool.displayName), true);
        button->SetName(tool.displayName);
        if (auto* widget = dynamic_cast<GUIWidget*>(button.get()))
        {
            widget->SetAction("tool_list_buttom_action");
            widget->SetArgument(name);
        }
        m_toolListContainer->AddChild(button.release());
    }
    templateButton.reset();
    if (!leftOut.empty())
        LogOnce("ToolList.xml/full",
                "The tool list panel has no room for " + leftOut + "; choose them from the tool selection menu");

    RefreshRestrictedTools();
    if (TQ::EventManager* manager = m_host.GetEventManager())
        m_toolListContainer->RegisterEvents(manager, kToolListChannel);
    m_onToolListOpened = [this](bool hand) { SetToolListHand(hand); };
    m_restyleToolListButton = [this](GUIElement* button) { RestyleToolListButton(button); };
}

void MenuStateMachine::SetToolListHand(bool hand)
{
    if (!m_toolListContainer)
        return;
    const std::string action = std::string("tool_list_buttom_action_") + (hand ? "primary" : "secondary");
    m_toolListContainer->ForEachChild([&action](GUIElement* button) {
        if (auto* widget = dynamic_cast<GUIWidget*>(button))
            widget->SetAction(action);
    });
}

void MenuStateMachine::RestyleToolListButton(GUIElement* button)
{
    if (!button)
        return;
    for (const char* mark : {"RightToolLabel", "LeftToolLabel", "RestrictedToolLabelTop", "RestrictedToolLabelBottom"})
        if (GUIElement* element = button->FindChild(mark))
            element->SetVisible(false);
    const std::vector<std::string> restricted = m_host.GetRestrictedTools();
    const bool isRestricted = std::find(restricted.begin(), restricted.end(), button->GetName()) != restricted.end();
    GUILoader& loader = GUILoader::GetInstance();
    const glm::vec4 grey(0.3f, 0.3f, 0.3f, 1.0f);
    GUIElement* icon = button->FindChild("icon");
    if (icon)
        icon->GetProxy().SetColor(isRestricted ? grey : loader.GetColorVariable("OffWhite"));
    button->SetActive(button->IsVisible());
    const auto* widget = dynamic_cast<const GUIWidget*>(button);
    const bool primary = m_host.IsToolListPrimary();
    if (icon && widget && widget->GetArgument() == m_host.GetActiveToolName(primary))
        icon->GetProxy().SetColor(loader.GetColorVariable("Accent") * 1.5f);
}

void MenuStateMachine::ClearToolListDropdowns()
{
    const struct
    {
        GUIElement* bar;
        const char* file;
    } bars[] = {{m_toolbarRight.get(), "ToolbarRight.xml"}, {m_toolbarLeft.get(), "ToolbarLeft.xml"}};
    for (const auto& entry : bars)
        for (const char* name : {"ToolListDropdownButton1", "ToolListDropdownButton2", "ToolListDropdownButton3"})
            if (GUIElement* button = PanelElement(entry.bar, entry.file, name))
                button->m_selected = false;
}
