#include "menustates/ToolSelectionMenuState.h"

#include "menustates/MenuHost.h"
#include "menustates/MenuIcons.h"
#include "menustates/MenuStateMachine.h"
#include "menustates/MenuTool.h"
#include "tqframework/logging/Logging.h"
#include "tqframework/tqgui/GUIElement.h"
#include "tqframework/tqgui/GUILabel.h"
#include "tqframework/tqgui/GUILoader.h"
#include "tqframework/tqgui/GUIWidget.h"
#include "tqframework/tqtextengine/TextEngine.h"

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace
{
constexpr const char* kSelectionFile = "Toolbar.xml";
// Each row is this much taller than the buttons' pitch.
constexpr float kRowSpacing = 1.2f;

bool Contains(const std::vector<std::string>& names, const std::string& name)
{
    return std::find(names.begin(), names.end(), name) != names.end();
}

// The width in points of a label inside its button, from their anchors in points; 0
// when the anchors do not give it.
float LabelWidthPoints(GUIElement& button, GUIElement& label)
{
    float width = 0.0f;
    float inset = 0.0f;
    for (const LayoutAnchor& anchor : button.GetLayoutAnchors())
        if (anchor.kind == LayoutAnchor::Width && anchor.mode == LayoutAnchor::Pt)
            width = anchor.value;
    for (const LayoutAnchor& anchor : label.GetLayoutAnchors())
        if ((anchor.kind == LayoutAnchor::Left || anchor.kind == LayoutAnchor::Right) && anchor.mode == LayoutAnchor::Pt)
            inset += anchor.value;
    return width > inset ? width - inset : 0.0f;
}

// A tool's name broken into lines that fit its button's label, measured in points (at
// 72 dots per inch) so that the breaks hold at any density the menu is drawn at. A word
// longer than the label is broken with a hyphen, leaving at least three letters for
// the next line, so that its end still reads as part of it.
std::string FitName(const std::string& name, float widthPoints, int32_t style)
{
    TextEngine& engine = TextEngine::GetInstance();
    if (!(widthPoints > 0.0f) || !engine.IsInitialised())
        return name;
    const glm::ivec2 dpi = engine.GetDPI();
    engine.SetDPI(72, 72);
    const int32_t width = static_cast<int32_t>(widthPoints);
    const auto fits = [&](const std::string& text) {
        return engine.MeasureString(text, glm::ivec4(255), style).x <= width;
    };
    constexpr size_t kShortestTail = 3;
    std::vector<std::string> lines;
    std::string line;
    size_t begin = 0;
    while (begin < name.size())
    {
        const size_t end = std::min(name.find(' ', begin), name.size());
        std::string word = name.substr(begin, end - begin);
        begin = end + 1;
        if (word.empty())
            continue;
        if (!line.empty() && fits(line + " " + word))
        {
            line += " " + word;
            continue;
        }
        if (!line.empty())
            lines.push_back(line);
        line.clear();
        // ASCII names: a byte is a letter.
        while (!fits(word) && word.size() > kShortestTail + 1)
        {
            size_t head = word.size() - kShortestTail;
            while (head > 1 && !fits(word.substr(0, head) + "-"))
                --head;
            lines.push_back(word.substr(0, head) + "-");
            word = word.substr(head);
        }
        line = word;
    }
    if (!line.empty())
        lines.push_back(line);
    engine.SetDPI(dpi.x, dpi.y);
    std::string fitted;
    for (const std::string& part : lines)
        fitted += (fitted.empty() ? "" : "<n>") + part;
    return fitted.empty() ? name : fitted;
}
} // namespace

ToolSelectionMenuState::~ToolSelectionMenuState()
{
    m_refreshButton = nullptr;
    m_actions.clear();
}

void ToolSelectionMenuState::Enter()
{
    RegisterActionReceiver();
    m_document.reset(GUILoader::GetInstance().LoadDOC(kSelectionFile));
    if (!m_document)
        LogMessage(LogError, "The menu \"%s\" could not be loaded", kSelectionFile);
    else
        BuildButtons();

    BindAction("close_menu", [this](const TQ::BasicEvents::GUIAction&) {
        GetHost().HideVirtualDisplayView(MenuStateMachine::kMenuView);
    });
    BindAction("toolbuttom_action", [this](const TQ::BasicEvents::GUIAction& event) {
        GetMachine().SelectTool(event.pointerIndex == 0, event.argument);
    });
}

void ToolSelectionMenuState::BuildButtons()
{
    std::unique_ptr<GUIElement> templateButton(m_document->RemoveChildByName("ToolButtomTemplate"));
    m_toolList = m_document->FindChild("ToolList");
    if (!templateButton || !m_toolList)
    {
        LogMessage(LogError, "The menu \"%s\" lacks \"ToolButtomTemplate\" or \"ToolList\"", kSelectionFile);
        m_toolList = nullptr;
        return;
    }
    templateButton->UnregisterEvents();
    m_toolList->DeleteChildren();

    // The pitch of the grid: the template's first anchor plus its last.
    const std::vector<LayoutAnchor>& anchors = templateButton->GetLayoutAnchors();
    const float pitch = anchors.empty() ? 0.0f : anchors.front().value + anchors.back().value;

    IMenuHost& host = GetHost();
    int count = 0;
    for (const std::string& name : host.ListMenuTools())
    {
        MenuTool tool;
        if (!host.FindMenuTool(true, name, false, tool))
            continue;
        std::unique_ptr<GUIElement> button(templateButton->CloneTree());
        if (!button)
            continue;
        SetIconMaterial(button->FindChild("icon"), tool.icon);
        if (auto* label = dynamic_cast<GUILabel*>(button->FindChild("ToolButtomLabel")))
            label->SetText(FitName(tool.displayName, LabelWidthPoints(*button, *label), label->GetStyleIndex()), true);
        button->SetName(tool.displayName);
        if (auto* widget = dynamic_cast<GUIWidget*>(button.get()))
        {
            widget->SetAction("toolbuttom_action");
            widget->SetArgument(name);
        }
        std::vector<LayoutAnchor>& placed = button->GetLayoutAnchors();
        if (placed.size() >= 4)
        {
            placed[3].value = static_cast<float>(count % kColumns) * pitch;
            placed[2].value = static_cast<float>(count / kColumns) * pitch * kRowSpacing;
        }
        m_toolList->AddChild(button.release());
        ++count;
    }
    templateButton.reset();

    RefreshTools();
    if (TQ::EventManager* manager = GetEventManager())
        m_toolList->RegisterEvents(manager, MenuStateMachine::kNavigationBarChannel);
    m_refreshButton = [this](GUIElement* button) { RefreshButton(button); };
}

void ToolSelectionMenuState::RefreshTools()
{
    IMenuHost& host = GetHost();
    host.RefreshRestrictedTools();
    if (!m_toolList)
        return;
    const std::vector<std::string> restricted = host.GetRestrictedTools();
    m_toolList->ForEachChild([&restricted](GUIElement* button) {
        const bool isRestricted = Contains(restricted, button->GetName());
        button->GetProxy().SetColor(isRestricted ? glm::vec4(0.25f, 0.25f, 0.25f, 1.0f) : glm::vec4(1.0f));
    });
}

void ToolSelectionMenuState::Update(float dt)
{
    (void)dt;
    if (m_toolList && m_refreshButton)
        m_toolList->ForEachChild(m_refreshButton);
}

void ToolSelectionMenuState::RefreshButton(GUIElement* button)
{
    IMenuHost& host = GetHost();
    const auto* widget = dynamic_cast<const GUIWidget*>(button);
    const std::string& tool = widget ? widget->GetArgument() : button->GetName();
    const bool inHand1 = tool == host.GetActiveToolName(true);
    const bool inHand0 = tool == host.GetActiveToolName(false);
    if (GUIElement* mark = button->FindChild("RightToolLabel"))
        mark->SetVisible(inHand1);
    if (GUIElement* mark = button->FindChild("LeftToolLabel"))
        mark->SetVisible(inHand0);
    glm::vec4 color(0.7f, 0.7f, 0.7f, 1.0f);
    if (inHand1 || inHand0)
        color = GUILoader::GetInstance().GetColorVariable("AccentBrightSolid");
    else if (Contains(host.GetRestrictedTools(), button->GetName()))
        color = glm::vec4(0.3f, 0.3f, 0.3f, 1.0f);
    button->GetProxy().SetColor(color);
    button->SetActive(button->IsVisible());
    for (const char* name : {"RestrictedToolLabelTop", "RestrictedToolLabelBottom"})
        if (GUIElement* mark = button->FindChild(name))
            mark->SetVisible(false);
}
