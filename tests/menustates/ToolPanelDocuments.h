#pragma once

#include "support/FakeMenuHost.h"
#include "support/gl/ResourceFolder.h"

#include "menustates/MenuStateMachine.h"
#include "tqframework/tqgui/GUILoader.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

namespace ZvTest
{
// The tool panels with the elements the menus look for and no proxies, so that
// nothing needs a GL context.
inline constexpr const char* kToolColors = R"(<colors>
  <color name="White" value="250, 250, 250, 255" />
  <color name="OffWhite" value="230, 230, 230, 255" />
  <color name="Button" value="60, 60, 70, 255" />
  <color name="Accent" value="40, 120, 200, 255" />
  <color name="AccentBrightSolid" value="90, 170, 250, 255" />
  <color name="InactiveLightGray" value="160, 160, 160, 255" />
</colors>)";

inline std::string ToolbarDocument(const std::string& name, const std::string& side)
{
    std::string xml = "<body name=\"" + name + "\">";
    for (int i = 1; i <= 3; ++i)
    {
        const std::string n = std::to_string(i);
        xml += "<element name=\"Tool" + n + "Button\" class=\"Button\" action=\"tool" + n + "_" + side +
               "\"><element name=\"Icon\" /><element name=\"ToolLabel\"><element name=\"Name\" class=\"Label\" "
               "text=\"\" /></element></element>";
        xml += "<element name=\"Indicator" + n + "\" />";
        xml += "<element name=\"ToolListDropdownButton" + n + "\" class=\"Button\" action=\"tool" + n +
               "_dropdown_" + side + "\" />";
    }
    return xml + "</body>";
}

inline std::string ToolmenuDocument(const std::string& side)
{
    return "<body name=\"Toolmenu" + side + "\"><element name=\"ToolName" + side +
           "\" class=\"Label\" text=\"\" /><element name=\"ToolIcon" + side + "\" /><element name=\"UserContent" +
           side + "\"><element name=\"Placeholder\" /></element><element name=\"LockButton" + side +
           "\" class=\"Button\"><element name=\"Icon\" /></element></body>";
}

inline constexpr const char* kNavigationDocument = R"(<body name="NavigationBar">
  <element name="PinIcon" />
</body>)";

inline constexpr const char* kPromptDocument = R"(<body name="Prompt">
  <element name="promptTitle" class="Label" text="" />
  <element name="promptLabel" class="Label" text="" />
  <element name="Option1Button" class="Button" action="promptOption1">
    <position left.pt="70" width.pt="1" bottom.pt="20" height.pt="60" />
    <element name="option1Label" class="Label" text="" />
  </element>
  <element name="Option2Button" class="Button" action="promptOption2">
    <position left.pt="1" width.pt="1" bottom.pt="20" height.pt="60" />
    <element name="option2Label" class="Label" text="" />
  </element>
  <element name="Option3Button" class="Button" action="promptOption3">
    <position left.pt="640" width.pt="270" bottom.pt="20" height.pt="60" />
    <element name="option3Label" class="Label" text="" />
  </element>
  <element name="Icon" />
</body>)";

// The template's third and fourth anchors place it: row, then column.
inline constexpr const char* kToolListDocument = R"(<body name="ToolListPanel">
  <element name="ToolList"><element name="Stale" /></element>
  <element name="ToolButtomTemplate" class="Button" action="tool_list_buttom_action">
    <position width.pt="120" height.pt="160" ctop.pt="85" cleft.pt="65" />
    <element name="icon" />
    <element name="ToolButtomLabel" class="Label" text="" />
    <element name="RightToolLabel" /><element name="LeftToolLabel" />
    <element name="RestrictedToolLabelTop" /><element name="RestrictedToolLabelBottom" />
  </element>
</body>)";

// The selection grid: the pitch is the first anchor plus the last, 120 + 10.
inline constexpr const char* kSelectionDocument = R"(<body name="ToolSelection">
  <element name="CloseButton" class="Button" action="close_menu" />
  <element name="ToolList" />
  <element name="ToolButtomTemplate" class="Button" action="toolbuttom_action">
    <position width.pt="120" height.pt="150" top.pt="0" left.pt="10" />
    <element name="icon" />
    <element name="ToolButtomLabel" class="Label" text="" />
    <element name="RightToolLabel" /><element name="LeftToolLabel" />
    <element name="RestrictedToolLabelTop" /><element name="RestrictedToolLabelBottom" />
  </element>
</body>)";

// The machine over a fake host with the tool panels loaded and the given tools,
// each named "ToolN" with the display name "Tool N" unless given.
class ToolPanelsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_folder.Write("tools/_ColorVariables.xml", kToolColors);
        m_folder.Write("tools/NavigationBar.xml", kNavigationDocument);
        m_folder.Write("tools/ToolbarRight.xml", ToolbarDocument("ToolbarRight", "right"));
        m_folder.Write("tools/ToolbarLeft.xml", ToolbarDocument("ToolbarLeft", "left"));
        m_folder.Write("tools/ToolmenuRight.xml", ToolmenuDocument("Right"));
        m_folder.Write("tools/ToolmenuLeft.xml", ToolmenuDocument("Left"));
        m_folder.Write("tools/Prompt.xml", kPromptDocument);
        m_folder.Write("tools/ToolList.xml", kToolListDocument);
        m_folder.Write("tools/ViewerPodium.xml", "<body name=\"ViewerPodium\" />");
        m_folder.Write("tools/Toolbar.xml", kSelectionDocument);
        GUILoader::GetInstance().SetSearchPath("tools/");
    }
    void TearDown() override { GUILoader::GetInstance().SetSearchPath(""); }

    // Registers the tools in list order, then loads the panels.
    void Load(const std::vector<std::string>& displayNames = {})
    {
        for (size_t i = 0; i < displayNames.size(); ++i)
            AddTool("Tool" + std::to_string(i), displayNames[i]);
        m_machine.Init();
        m_machine.LoadPanels(&m_host.events);
        m_machine.PushEmptyState();
    }
    void AddTool(const std::string& name, const std::string& displayName, IMenuToolPage* page = nullptr)
    {
        m_host.tools[name] = MenuTool{name + ".pvr", displayName, displayName + " does things", page};
        m_host.toolOrder.push_back(name);
    }

    GUIElement& Element(int view, const std::string& name)
    {
        GUIElement* panel = m_machine.GetViewPanel(view);
        GUIElement* element = panel ? panel->FindChild(name) : nullptr;
        if (!element)
            throw std::runtime_error("no element " + name);
        return *element;
    }
    static glm::vec4 Shown(const char* colorVariable)
    {
        return RenderProxy::Linearise(GUILoader::GetInstance().GetColorVariable(colorVariable));
    }
    void Act(const std::string& action, const std::string& argument = "", int controller = 0, float value = 0.0f)
    {
        TQ::BasicEvents::GUIAction event;
        event.action = action;
        event.argument = argument;
        event.pointerIndex = controller;
        event.value1 = value;
        m_machine.OnGUIAction(event);
    }

    ResourceFolder m_folder;
    FakeMenuHost m_host;
    MenuStateMachine m_machine{m_host, m_host};
};
} // namespace ZvTest
