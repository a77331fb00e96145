#include "menustates/MenuStateMachine.h"

#include "menustates/MenuHost.h"
#include "menustates/MenuIcons.h"
#include "menustates/MenuTool.h"
#include "menustates/ToolSelectionMenuState.h"
#include "tqframework/logging/Logging.h"
#include "tqframework/tqgui/GUIElement.h"
#include "tqframework/tqgui/GUILabel.h"
#include "tqframework/tqgui/GUILoader.h"
#include "tqframework/tqtextengine/TextEngine.h"

namespace
{
constexpr const char* kSlotButtons[] = {"Tool1Button", "Tool2Button", "Tool3Button"};
constexpr const char* kSlotIndicators[] = {"Indicator1", "Indicator2", "Indicator3"};
// The tools whose menus keep state of the open project.
constexpr const char* kProjectTools[] = {"SWCTool", "transformTool", "RoiTool", "MeshCorrectorTool"};

// The tool menu's elements of a hand.
struct ToolMenuNames
{
    const char* file;
    const char* name;
    const char* icon;
    const char* content;
};

ToolMenuNames ToolMenuOf(bool hand)
{
    if (hand)
        return {"ToolmenuRight.xml", "ToolNameRight", "ToolIconRight", "UserContentRight"};
    return {"ToolmenuLeft.xml", "ToolNameLeft", "ToolIconLeft", "UserContentLeft"};
}

// Slots 0 and 1 have their own buttons; every later slot shares the third.
size_t SlotPosition(int slot)
{
    return slot == 0 ? 0 : slot == 1 ? 1 : 2;
}
} // namespace

MenuState* MenuStateMachine::PushToolSelectionState()
{
    return PushState<ToolSelectionMenuState>();
}

void MenuStateMachine::LogOnce(const std::string& key, const std::string& message, int level)
{
    if (m_reportedMissing.insert(key).second)
        LogMessage(level, "%s", message.c_str());
}

void MenuStateMachine::DetachChildren(GUIElement* element)
{
    if (!element)
        return;
    while (element->GetChildCount() > 0)
    {
        GUIElement* child = element->RemoveChild(element->GetChild(0));
        if (!child)
            break;
        m_detachedElements.emplace_back(child);
    }
}

bool MenuStateMachine::LayoutOnView(GUIElement* panel, int view, float dt)
{
    const float density = m_host.GetVirtualDisplayPixelDensity();
    const glm::ivec2 size = m_host.GetVirtualDisplaySurfaceSize(view);
    if (!panel || !(density > 0.0f) || size.x <= 0 || size.y <= 0)
        return false;
    GUILayoutContext surface;
    surface.widthPixels = size.x;
    surface.heightPixels = size.y;
    surface.aspect = static_cast<float>(size.x) / static_cast<float>(size.y);
    surface.pointsPerPixelX = 72.0f / density;
    surface.pointsPerPixelY = 72.0f / density;
    panel->UpdateLayout(surface, dt, true);
    return true;
}

void MenuStateMachine::SelectTool(bool hand, const std::string& name)
{
    // Names also come from narrations and other users: one the toolchain does not
    // know leaves the hand as it is.
    MenuTool known;
    if (!m_host.FindMenuTool(hand, name, false, known))
    {
        LogMessage(LogWarning, "There is no tool \"%s\"; the hand keeps its tool", name.c_str());
        return;
    }
    m_host.HideVirtualDisplayView(hand ? kRadialRightView : kRadialLeftView);
    PauseToolMenu(hand);
    MenuTool tool;
    if (!m_host.SetMenuTool(hand, name, tool))
        return;
    // The page the hand gives up is no longer shown: it lets go of what it held for it.
    IMenuToolPage*& shown = m_toolPages[hand ? 1 : 0];
    if (shown && shown != tool.page)
        shown->UpdatePage(0.0f, false);
    shown = tool.page;

    const int menuView = hand ? kToolmenuRightView : kToolmenuLeftView;
    const bool menuWasShown = m_host.IsVirtualDisplayViewVisible(menuView);
    GUILoader& loader = GUILoader::GetInstance();
    GUIElement* bar = hand ? m_toolbarRight.get() : m_toolbarLeft.get();
    const char* barFile = hand ? "ToolbarRight.xml" : "ToolbarLeft.xml";
    for (const char* buttonName : kSlotButtons)
    {
        GUIElement* button = PanelElement(bar, barFile, buttonName);
        if (!button)
            continue;
        if (GUIElement* icon = PanelElement(button, barFile, "Icon"))
            icon->GetProxy().SetColor(glm::vec4(0.7f, 0.7f, 0.7f, 1.0f));
        if (GUIElement* label = PanelElement(button, barFile, "ToolLabel"))
            label->SetVisible(false);
        button->m_selected = false;
    }
    for (const char* indicator : kSlotIndicators)
        if (GUIElement* element = PanelElement(bar, barFile, indicator))
            element->SetVisible(false);

    const size_t slot = SlotPosition(m_host.GetQuickSelectSlot(hand));
    if (GUIElement* indicator = PanelElement(bar, barFile, kSlotIndicators[slot]))
        indicator->SetVisible(!m_host.IsVirtualDisplayViewVisible(menuView));

    const ToolMenuNames names = ToolMenuOf(hand);
    GUIElement* menu = GetToolMenuPanel(hand);
    if (auto* label = dynamic_cast<GUILabel*>(PanelElement(menu, names.file, names.name)))
        label->SetText(tool.displayName, true);
    if (GUIElement* icon = PanelElement(menu, names.file, names.icon))
    {
        SetElementTexture(icon, tool.icon);
        icon->GetProxy().SetColor(loader.GetColorVariable("White"));
    }
    if (GUIElement* button = PanelElement(bar, barFile, kSlotButtons[slot]))
    {
        if (auto* label = dynamic_cast<GUILabel*>(PanelElement(button, barFile, "Name")))
            label->SetText(tool.displayName, true);
        if (GUIElement* label = PanelElement(button, barFile, "ToolLabel"))
            label->SetVisible(true);
        if (GUIElement* icon = PanelElement(button, barFile, "Icon"))
        {
            SetElementTexture(icon, tool.icon);
            icon->GetProxy().SetColor(loader.GetColorVariable("White"));
        }
        if (menuWasShown)
            button->m_selected = true;
    }

    GUIElement* content = PanelElement(menu, names.file, names.content);
    if (content)
    {
        content->UnregisterEvents();
        DetachChildren(content);
        TQ::EventManager* manager = m_host.GetEventManager();
        const uint64_t channel = hand ? kToolmenuRightChannel : kToolmenuLeftChannel;
        if (tool.page)
        {
            GUIElement* page = tool.page->LoadMenu();
            uint64_t mask = channel;
            if (tool.page->UsesChannel32())
                mask |= VirtualDisplayViews::kWristChannel;
            if (tool.page->UsesMenuChannel())
                mask |= kMenuStateChannel;
            if (page)
            {
                if (manager)
                    page->RegisterEvents(manager, channel);
                content->AddChild(page);
            }
            if (manager)
                tool.page->AttachReceivers(*manager, mask);
        }
        else
        {
            auto* description = new GUILabel();
            description->SetAlignment(TextEngine::LEFT | TextEngine::BOTTOM);
            description->SetTextAndSize(tool.description, TextEngine::GetInstance().GetFontStyleIndex("Large"), true);
            description->AddLayoutAnchor(LayoutAnchor::Left, LayoutAnchor::Abs, 0.1f);
            description->AddLayoutAnchor(LayoutAnchor::Top, LayoutAnchor::Abs, 0.15f);
            description->AddLayoutAnchor(LayoutAnchor::Width, LayoutAnchor::Abs, 0.0f);
            description->AddLayoutAnchor(LayoutAnchor::Height, LayoutAnchor::Abs, 0.0f);
            content->AddChild(description);
        }
    }

    // Both menus are laid out on the surface of the right one; they share its size.
    LayoutOnView(m_toolmenuRight.get(), kToolmenuRightView);
    LayoutOnView(m_toolmenuLeft.get(), kToolmenuRightView);

    OpenToolRadialMenu(hand, name, tool);
}

void MenuStateMachine::OpenToolRadialMenu(bool hand, const std::string& name, const MenuTool& tool)
{
    // The tools whose radial menu shows on the hand's radial view from the moment
    // they are taken up; the others hand their panel over when they set an icon.
    static const char* const kRadialTools[] = {"CountingTool", "MeshCorrectorTool", "RoiTool"};
    if (!tool.radialMenu)
        return;
    for (const char* radialTool : kRadialTools)
        if (name == radialTool)
        {
            tool.radialMenu->SetOpen(hand);
            return;
        }
}

void MenuStateMachine::ReapplyTools(int channels)
{
    SetupWristMenu(channels, m_host.GetAttachedMenuVolumeProject() != nullptr);
    for (const char* name : kProjectTools)
        for (const bool hand : {true, false})
        {
            MenuTool tool;
            if (m_host.FindMenuTool(hand, name, false, tool) && tool.page)
                tool.page->OnToolReset();
            else
                // A tool whose menu this build does not have: nothing to reset, nothing wrong.
                LogOnce(std::string("reset/") + name,
                        std::string("The tool \"") + name + "\" has no menu to reset; it is skipped", LogInfo);
        }
    for (const bool hand : {true, false})
    {
        const std::string name = m_host.GetActiveToolName(hand);
        if (!name.empty())
            SelectTool(hand, name);
    }
}

void MenuStateMachine::ShowNarrationTool(bool hand)
{
    const ToolMenuNames names = ToolMenuOf(hand);
    GUIElement* menu = GetNarrationToolMenuPanel(hand);
    GUIElement* nameLabel = PanelElement(menu, names.file, names.name);
    GUIElement* icon = PanelElement(menu, names.file, names.icon);
    GUIElement* content = PanelElement(menu, names.file, names.content);
    const std::string& name = m_narrationToolNames[hand ? 1 : 0];
    if (name.empty())
        return;
    // The name comes from the presenter's session or recording.
    MenuTool tool;
    if (!m_host.FindMenuTool(hand, name, true, tool))
    {
        LogMessage(LogWarning, "The presenter's tool \"%s\" is unknown here; it is not shown", name.c_str());
        return;
    }
    if (auto* label = dynamic_cast<GUILabel*>(nameLabel))
        label->SetText(tool.displayName, true);
    if (icon)
    {
        SetElementTexture(icon, tool.icon);
        icon->GetProxy().SetColor(GUILoader::GetInstance().GetColorVariable("Button"));
    }
    if (!content)
        return;
    DetachChildren(content);
    if (tool.page)
        if (GUIElement* page = tool.page->ReloadMenu())
            content->AddChild(page);
}
