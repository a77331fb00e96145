#include "toolchain/components/swctool/SWCToolMenuHandler.h"

#include "configsettings/ConfigManager.h"
#include "core/Core.h"
#include "foundation/countingpointmanager/CountingPointManager.h"
#include "foundation/pointtracemanager/IndexedColor.h"
#include "foundation/swcmanager/HocTypeNames.h"
#include "foundation/swcmanager/SWCManager.h"
#include "menustates/MenuStateMachine.h"
#include "projects/voxelproject/VoxelProject.h"
#include "toolchain/Tool.h"
#include "toolchain/components/MenuElementEdits.h"
#include "toolchain/components/SettingSave.h"
#include "toolchain/components/swctool/SWCToolLogic.h"
#include "tqframework/logging/Logging.h"
#include "tqframework/tqgui/GUIElement.h"
#include "tqframework/tqgui/GUILabel.h"
#include "tqframework/tqgui/GUILoader.h"
#include "tqframework/tqgui/GUIRadioButton.h"
#include "tqframework/tqgui/GUIScrollWindow.h"
#include "tqframework/tqgui/GUISlider.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>

namespace
{
const std::array<const char*, 2> kSWCTabButtons = {"manualTab", "assistedTab"};
const std::array<const char*, 2> kSWCTabContents = {"manualTabContent", "assistedTabContent"};
const std::array<const char*, 2> kSWCTabLabels = {"ManualLabel", "AssistedLabel"};
const std::array<const char*, 2> kSWCTabTitles = {"Manual", "Assisted"};
const std::array<const char*, SWCToolMenuHandler::kChannelNames> kSWCChannelTitles = {"None", "Ch. 1", "Ch. 2",
                                                                                   "Ch. 3", "Ch. 4"};
const std::array<const char*, 6> kAssistedControls = {"edit_node_type_checkbox", "sholl_analysis_checkbox",
                                                      "knn_slider",              "calculate_nodes",
                                                      "clear_nodes",             "linker_type_checkbox"};
constexpr int kSWCLabelStyle = 4;
constexpr float kTypeRowPoints = 70.0f;

std::string FormattedSwcValue(const char* format, double value)
{
    char text[64];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

// A non-negative decimal integer of at most four digits; -1 for anything else.
int ParseSmallIndex(const std::string& argument)
{
    if (argument.empty() || argument.size() > 4 ||
        !std::all_of(argument.begin(), argument.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return -1;
    return std::stoi(argument);
}

bool IsLinking(int32_t mode)
{
    return mode == SWCToolLogic::Linking || mode == SWCToolLogic::LinkTracing;
}
} // namespace

SWCToolMenuHandler::SWCToolMenuHandler(Tool* tool) : ToolMenuHandler(tool) {}

std::vector<std::string> SWCToolMenuHandler::ChannelNames(int channels)
{
    const int shown = std::clamp(channels + 1, 1, kChannelNames);
    return std::vector<std::string>(kSWCChannelTitles.begin(), kSWCChannelTitles.begin() + shown);
}

SWCToolLogic* SWCToolMenuHandler::GetLogic() const
{
    return GetTool()->GetComponent<SWCToolLogic>();
}

VoxelProject* SWCToolMenuHandler::CurrentProject() const
{
    const Core* core = GetTool()->GetCore();
    return core ? core->GetCurrentProject() : nullptr;
}

GUIElement* SWCToolMenuHandler::Find(const char* name) const
{
    return m_menuRoot ? m_menuRoot->FindChild(name) : nullptr;
}

std::string SWCToolMenuHandler::HandKey(const char* base) const
{
    const TQ::VR::IControllerPtr& controller = GetTool()->GetController();
    const bool right = controller ? controller->GetIsRightHand() : GetTool()->GetHandFlag();
    return std::string(base) + (right ? "R" : "L");
}

void SWCToolMenuHandler::SetLabel(const char* name, const std::string& text)
{
    if (auto* label = dynamic_cast<GUILabel*>(Find(name)))
        label->SetTextAndSize(text, kSWCLabelStyle, true);
}

GUIElement* SWCToolMenuHandler::LoadMenu()
{
    m_menuRoot = GUILoader::GetInstance().LoadDOC(kMenuFile);
    if (!m_menuRoot)
        return nullptr;
    const SWCToolLogic* logic = GetLogic();
    const int32_t mode = logic ? logic->GetMode() : SWCToolLogic::AddNode;
    VoxelProject* project = CurrentProject();
    SetElementChecked(Find("trace_cut_checkbox"), ConfigManager::GetBoolVariable(HandKey("swcCut").c_str()));
    SetElementChecked(Find("edit_node_type_checkbox"), mode == SWCToolLogic::EditType);
    SetElementChecked(Find("linker_type_checkbox"), IsLinking(mode));
    if (project && project->GetCountingPointManager())
        SetElementChecked(Find("show_counting_points_checkbox"), project->GetCountingPointManager()->GetShowCount());
    SetElementChecked(Find("sholl_analysis_checkbox"), mode == SWCToolLogic::Sholl);
    SetElementChecked(Find("swctool_lockRadius"), ConfigManager::GetBoolVariable(HandKey("lockRadius").c_str()));

    const std::vector<std::string> channels = ChannelNames(project ? project->GetChannelCount() : 0);
    if (auto* list = dynamic_cast<GUIRadioButton*>(Find("swc_channel_radio_button")))
    {
        const int selected = ConfigManager::GetIntVariable(HandKey("assistedTracingCh.").c_str());
        list->SetItems(1, int(channels.size()), std::clamp(selected, 0, int(channels.size()) - 1), channels,
                       glm::vec4(-1.0f));
        ShowAndEnable(list, true);
    }
    const float patch = ConfigManager::GetFloatVariable(HandKey("patchSize").c_str());
    if (auto* slider = dynamic_cast<GUISlider*>(Find("patch_size_slider")))
        slider->SetValue(patch);
    SetLabelText(Find("patch_size_value"), FormattedSwcValue("%.2f", double(patch)));

    const std::vector<std::pair<int32_t, std::string>> types = HocTypeNames::FromSettings();
    std::vector<std::string> names;
    std::vector<glm::vec4> colours;
    int selected = 0;
    for (size_t i = 0; i < types.size(); ++i)
    {
        names.push_back(types[i].second);
        colours.push_back(GetPaletteColor(types[i].first) / 255.0f);
        if (logic && types[i].first == logic->GetNodeType())
            selected = int(i);
    }
    if (auto* window = dynamic_cast<GUIScrollWindow*>(Find("swc_types_scrollwindow")))
        window->SetScrollingLength(kTypeRowPoints * float(types.size()));
    if (auto* list = dynamic_cast<GUIRadioButton*>(Find("swc_color_radio_button")); list && !types.empty())
        list->SetItemsWithColors(int(types.size()), 1, selected, names, colours);

    ResetTabs();
    SetLabel(kSWCTabLabels[size_t(m_currentTab)], std::string("<b>") + kSWCTabTitles[size_t(m_currentTab)] + "</b>");
    ShowTab();
    return m_menuRoot;
}

void SWCToolMenuHandler::ResetTabs()
{
    for (size_t i = 0; i < kSWCTabButtons.size(); ++i)
    {
        PaintWithColourVariable(Find(kSWCTabButtons[i]), "Transparent");
        ShowAndEnable(Find(kSWCTabContents[i]), false);
        SetLabel(kSWCTabLabels[i], kSWCTabTitles[i]);
    }
}

void SWCToolMenuHandler::ShowTab()
{
    const size_t tab = size_t(m_currentTab);
    PaintWithColourVariable(Find(kSWCTabButtons[tab]), "Background");
    ShowAndEnable(Find(kSWCTabContents[tab]), true);
    VoxelProject* project = CurrentProject();
    if (m_currentTab == kAssistedTab && project && project->GetSWCManager())
    {
        const float radius = project->GetSWCManager()->GetHelperGraphRadius();
        const int k = std::isfinite(radius) ? int(radius) : 0;
        SetLabelText(Find("knn_value"), std::to_string(k));
        if (auto* slider = dynamic_cast<GUISlider*>(Find("knn_slider")))
            slider->SetValue(float(k));
    }
    const SWCToolLogic* logic = GetLogic();
    SetAssistedControlsEnabled(!(logic && logic->IsCalculatingNodes()));
}

void SWCToolMenuHandler::SelectTab(int tab)
{
    ResetTabs();
    SetLabel(kSWCTabLabels[size_t(tab)], std::string("<b>") + kSWCTabTitles[size_t(tab)] + "</b>");
    m_currentTab = tab;
    ShowTab();
}

void SWCToolMenuHandler::SetAssistedControlsEnabled(bool enabled)
{
    if (!m_menuRoot)
        return;
    for (const char* name : kAssistedControls)
        if (GUIElement* element = Find(name))
            element->SetActive(enabled);
}

void SWCToolMenuHandler::SyncModeCheckboxes()
{
    const SWCToolLogic* logic = GetLogic();
    if (!m_menuRoot || !logic)
        return;
    const int32_t mode = logic->GetMode();
    if (CurrentProject())
        SetElementChecked(Find("edit_node_type_checkbox"), mode == SWCToolLogic::EditType);
    SetElementChecked(Find("sholl_analysis_checkbox"), mode == SWCToolLogic::Sholl);
    SetElementChecked(Find("linker_type_checkbox"), IsLinking(mode));
}

void SWCToolMenuHandler::Update(float /*seconds*/)
{
    for (size_t i = 0; i < kSWCTabButtons.size(); ++i)
        PaintWithColourVariable(Find(kSWCTabButtons[i]), int(i) == m_currentTab ? "Background" : "Transparent");
    VoxelProject* project = CurrentProject();
    const std::shared_ptr<CountingPointManager> points = project ? project->GetCountingPointManager() : nullptr;
    if (!points)
        return;
    auto [hand1, hand0] = points->GetAreMenusDirty();
    bool& mine = GetTool()->GetHandFlag() ? hand1 : hand0;
    if (!mine)
        return;
    SetElementChecked(Find("show_counting_points_checkbox"), points->GetShowCount());
    mine = false;
    points->SetAreMenusDirty({hand1, hand0});
}

void SWCToolMenuHandler::OnToolReset()
{
    SetSettingAndSave("assistedTracingCh.L", 0);
    SetSettingAndSave("assistedTracingCh.R", 0);
    if (SWCToolLogic* logic = GetLogic())
        logic->ResetLinking();
}

void SWCToolMenuHandler::DeleteAllNodes()
{
    VoxelProject* project = CurrentProject();
    if (!project || !project->GetSWCManager())
        return;
    project->GetSWCManager()->SetVisualizeHelperGraph(false);
    if (SWCToolLogic* logic = GetLogic())
        logic->ResetLinking();
}

bool SWCToolMenuHandler::HandleManual(const TQ::BasicEvents::GUIAction& event)
{
    const std::string& action = event.action;
    SWCToolLogic* logic = GetLogic();
    if (action == "swctool_snapping")
    {
        const int channel = ParseSmallIndex(event.argument);
        if (channel < 0)
            LogMessage(LogWarning, "The snapping channel \"%s\" is no channel number and was ignored.",
                       event.argument.c_str());
        else
            SetSettingAndSave(HandKey("assistedTracingCh.").c_str(), channel);
        return true;
    }
    if (action == "swctool_cut")
    {
        SetSettingAndSave(HandKey("swcCut").c_str(), event.checked);
        return true;
    }
    if (action == "swc_patch_size")
    {
        if (!std::isfinite(event.value1))
        {
            LogMessage(LogWarning, "A patch size that is not a number was ignored.");
            return true;
        }
        SetSettingAndSave(HandKey("patchSize").c_str(), event.value1);
        SetLabelText(Find("patch_size_value"), FormattedSwcValue("%.2f", double(event.value1)));
        return true;
    }
    if (action == "swctool_lockRadius")
    {
        SetSettingAndSave(HandKey("lockRadius").c_str(), event.checked);
        return true;
    }
    if (action == "select_swc_color")
    {
        const std::vector<std::pair<int32_t, std::string>> types = HocTypeNames::FromSettings();
        const int index = ParseSmallIndex(event.argument);
        if (index < 0 || size_t(index) >= types.size())
            LogMessage(LogWarning, "The node type entry \"%s\" is not in the type list and was ignored.",
                       event.argument.c_str());
        else if (logic)
            logic->SetNodeType(types[size_t(index)].first);
        return true;
    }
    if (action == "edit_node_type" || action == "sholl_analysis")
    {
        if (logic && CurrentProject())
            logic->SetMode(event.checked ? (action == "edit_node_type" ? SWCToolLogic::EditType : SWCToolLogic::Sholl)
                                         : SWCToolLogic::AddNode);
        return true;
    }
    return false;
}

bool SWCToolMenuHandler::HandleAssisted(const TQ::BasicEvents::GUIAction& event)
{
    const std::string& action = event.action;
    SWCToolLogic* logic = GetLogic();
    VoxelProject* project = CurrentProject();
    if (action == "linker_type")
    {
        if (logic && project)
            logic->SetMode(event.checked ? SWCToolLogic::Linking : SWCToolLogic::AddNode);
        return true;
    }
    if (action == "show_counting_points")
    {
        if (project && project->GetCountingPointManager())
            project->GetCountingPointManager()->SetShowCount(event.checked, {true, true});
        return true;
    }
    if (action == "calculate_nodes")
    {
        if (logic && project)
        {
            const int32_t mode = logic->GetMode();
            logic->ResetLinking();
            logic->StartHelperGraph();
            if (IsLinking(mode))
                logic->SetMode(SWCToolLogic::Linking);
        }
        return true;
    }
    if (action == "set_knn_radius")
    {
        if (!project || !project->GetSWCManager())
        {
            if (auto* slider = dynamic_cast<GUISlider*>(Find("knn_slider")))
                slider->SetValue(1.0f);
            return true;
        }
        if (!std::isfinite(event.value1))
        {
            LogMessage(LogWarning, "A neighbour radius that is not a number was ignored.");
            return true;
        }
        project->GetSWCManager()->SetHelperGraphRadius(event.value1);
        SetLabelText(Find("knn_value"), std::to_string(int(event.value1)));
        return true;
    }
    if (action == "clear_nodes")
    {
        MenuStateMachine* menus = GetTool()->GetCore() ? GetTool()->GetCore()->GetMenuStateMachine() : nullptr;
        if (menus)
            menus->ShowPrompt("This cannot be undone.", "Delete all traces?", "Cancel", "Delete", std::string(), {},
                              [this] { DeleteAllNodes(); }, {}, nullptr);
        return true;
    }
    return false;
}

void SWCToolMenuHandler::OnGUIAction(const TQ::BasicEvents::GUIAction& event)
{
    const bool handled = m_currentTab == kManualTab ? HandleManual(event) : HandleAssisted(event);
    if (handled)
        return;
    if (event.action == "manualTab")
        SelectTab(kManualTab);
    else if (event.action == "assistedTab")
        SelectTab(kAssistedTab);
    else if (event.action == "wrist_selection_action")
    {
        if (SWCToolLogic* logic = GetLogic())
            logic->ResetLinking();
    }
}
