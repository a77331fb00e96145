#include "toolchain/components/meshselector/MeshSelectorToolMenuHandler.h"
#include "toolchain/components/MenuElementEdits.h"

#include "configsettings/ConfigManager.h"
#include "core/Core.h"
#include "foundation/meshmanager/MeshManager.h"
#include "foundation/meshset/MeshSet.h"
#include "menustates/MenuStateMachine.h"
#include "projects/voxelproject/VoxelProject.h"
#include "toolchain/Tool.h"
#include "toolchain/Toolchain.h"
#include "toolchain/ToolchainServices.h"
#include "tqframework/tqgui/GUIElement.h"
#include "tqframework/tqgui/GUILabel.h"
#include "tqframework/tqgui/GUILoader.h"
#include "tqframework/tqgui/GUIRadioButton.h"
#include "tqframework/tqgui/GUIScrollWindow.h"
#include "tqframework/tqgui/GUISlider.h"
#include "virtualdisplay/VirtualDisplay.h"

#include <cstdio>
#include <map>
#include <vector>

const std::string MeshSelectorToolMenuHandler::kAllSurfaces = "<b>All Surfaces</b>";
bool MeshSelectorToolMenuHandler::s_seeThrough = false;
std::array<bool, VirtualDisplayViews::kViewCount> MeshSelectorToolMenuHandler::s_savedViewVisible{};

namespace
{
constexpr const char* kHighestRule = "useHighestMeshTagOpacity";
const glm::vec4 kTransparent(0.0f);

glm::vec4 ColorVariable(const char* name)
{
    return GUILoader::GetInstance().GetColorVariable(name);
}

std::string LabelText(GUIElement* element)
{
    const auto* label = dynamic_cast<GUILabel*>(element);
    return label ? label->GetText() : std::string();
}

// The tag map with the entry of every surface set to the global opacity.
std::map<std::string, float> OpacitiesOf(const MeshManager& store)
{
    std::map<std::string, float> opacities = store.GetTagOpacities();
    opacities[MeshSelectorToolMenuHandler::kAllSurfaces] = store.GetGlobalOpacity();
    return opacities;
}
} // namespace

MeshSelectorToolMenuHandler::MeshSelectorToolMenuHandler(Tool* tool) : ToolMenuHandler(tool)
{
    m_itemTemplate.reset(GUILoader::GetInstance().LoadDOC(kItemFile));
}

MeshSelectorToolMenuHandler::~MeshSelectorToolMenuHandler() = default;

bool MeshSelectorToolMenuHandler::IsHand1() const
{
    return GetTool()->GetHandFlag();
}

VoxelProject* MeshSelectorToolMenuHandler::CurrentProject() const
{
    const Core* core = GetTool()->GetCore();
    return core ? core->GetCurrentProject() : nullptr;
}

GUIElement* MeshSelectorToolMenuHandler::Find(const char* name) const
{
    return m_menuRoot ? m_menuRoot->FindChild(name) : nullptr;
}

std::string MeshSelectorToolMenuHandler::FormatPercent(float percent)
{
    char text[64];
    std::snprintf(text, sizeof(text), "%.0f%%", double(percent));
    return text;
}

bool MeshSelectorToolMenuHandler::ParseInteger(const std::string& text, int& value)
{
    size_t start = !text.empty() && (text[0] == '-' || text[0] == '+') ? 1 : 0;
    if (text.size() <= start || text.size() - start > 9)
        return false;
    int result = 0;
    for (size_t i = start; i < text.size(); ++i)
    {
        if (text[i] < '0' || text[i] > '9')
            return false;
        result = result * 10 + (text[i] - '0');
    }
    value = text[0] == '-' ? -result : result;
    return true;
}

GUIElement* MeshSelectorToolMenuHandler::LoadMenu()
{
    m_menuRoot = GUILoader::GetInstance().LoadDOC(kMenuFile);
    if (!m_menuRoot)
        return nullptr;
    if (auto* rule = dynamic_cast<GUIRadioButton*>(Find("mesh_opacity_radio_button")))
        rule->SetItems(1, 2, ConfigManager::GetBoolVariable(kHighestRule) ? 1 : 0,
                       {"Use Lowest Tag Opacity", "Use Highest Tag Opacity"}, ColorVariable("AccentSolid"));
    if (CurrentProject())
        BuildTagList();
    return m_menuRoot;
}

void MeshSelectorToolMenuHandler::BuildTagList()
{
    auto* list = dynamic_cast<GUIScrollWindow*>(Find("mesh_tags_scrollwindow"));
    if (!list)
        return;
    list->ForEachChild([list](GUIElement* child) {
        if (child->GetName() != "item_root")
            return;
        child->UnregisterEvents();
        delete list->RemoveChild(child);
    });

    VoxelProject* project = CurrentProject();
    const std::shared_ptr<MeshManager> store = project ? project->GetMeshManager() : nullptr;
    if (!store)
        list->SetScrollingLength(0.0f);
    else
    {
        const std::map<std::string, float> opacities = OpacitiesOf(*store);
        const size_t count = opacities.size();
        size_t k = 1;
        for (const auto& [tag, opacity] : opacities)
        {
            if (!m_itemTemplate)
                break;
            GUIElement* item = m_itemTemplate->CloneTree();
            item->SetName("item_root");
            const bool all = tag == kAllSurfaces;
            SetLabelText(item->FindChild("tag_number"),
                         all ? std::string() : "(" + std::to_string(k) + "/" + std::to_string(count) + ")");
            SetLabelText(item->FindChild("tag_name"), tag);
            if (GUIElement* value = item->FindChild("opacity_value"))
            {
                SetLabelText(value, FormatPercent(opacity * 100.0f));
                value->SetName("opacity_value_" + tag);
            }
            if (auto* slider = dynamic_cast<GUISlider*>(item->FindChild("mesh_tag_opacity_slider")))
            {
                slider->SetValue(opacity * 100.0f);
                slider->SetArgument(tag);
            }
            if (!all)
            {
                item->SetLayoutAnchor(LayoutAnchor::Top, LayoutAnchor::Pt, float(k) * kItemSpacing);
                ++k;
            }
            list->AddChild(item);
        }
        list->SetDragThreshold(kDragThreshold);
        list->SetSnapInterval(kItemSpacing);
        list->SetScrollingLength(float(count) * kItemSpacing);
        if (const std::shared_ptr<MeshSet> set = project->GetMeshSetPtr())
            set->RefreshMeshOpacities();
    }

    const Core* core = GetTool()->GetCore();
    if (TQ::EventManager* events = core ? core->GetEventManager() : nullptr)
        m_menuRoot->RegisterEvents(events, IsHand1() ? kHand1Channel : kHand0Channel);
    if (GUIElement* tags = Find("mesh_tags_background"))
        tags->SetSoloChild("mesh_tags_scrollwindow", false, ColorVariable("FaintBackground"));
}

void MeshSelectorToolMenuHandler::RefreshTagOpacities()
{
    VoxelProject* project = CurrentProject();
    const std::shared_ptr<MeshManager> store = project ? project->GetMeshManager() : nullptr;
    if (!store)
        return;
    const std::map<std::string, float> opacities = OpacitiesOf(*store);
    if (GUIElement* list = Find("mesh_tags_scrollwindow"))
        list->ForEachChild([&](GUIElement* child) {
            GUIElement* item = child->FindChild("item_root");
            if (!item)
                return;
            auto* slider = dynamic_cast<GUISlider*>(item->FindChild("mesh_tag_opacity_slider"));
            const std::string tag = LabelText(item->FindChild("tag_name"));
            const auto found = opacities.find(tag);
            const float percent = (found != opacities.end() ? found->second : 0.0f) * 100.0f;
            if (slider)
                slider->SetValue(percent);
            SetLabelText(item->FindChild("opacity_value_" + tag), FormatPercent(percent));
        });
    RefreshMeshOpacities();
}

void MeshSelectorToolMenuHandler::RefreshMeshOpacities()
{
    VoxelProject* project = CurrentProject();
    if (const std::shared_ptr<MeshSet> set = project ? project->GetMeshSetPtr() : nullptr)
        set->RefreshMeshOpacities();
}

void MeshSelectorToolMenuHandler::RefreshSelectedKeyFrame()
{
    const std::shared_ptr<Toolchain> toolchain = GetTool()->GetToolchain().lock();
    if (IToolchainPlayback* playback = toolchain ? toolchain->GetServices().playback : nullptr)
        playback->RecordWorldStateKeyFrame();
}

void MeshSelectorToolMenuHandler::NotifyOtherHand()
{
    VoxelProject* project = CurrentProject();
    if (const std::shared_ptr<MeshManager> store = project ? project->GetMeshManager() : nullptr)
        store->SetTagOpacitiesDirty(IsHand1() ? kHand0Flag : kHand1Flag);
}

void MeshSelectorToolMenuHandler::Update(float /*seconds*/)
{
    VoxelProject* project = CurrentProject();
    if (!project)
    {
        if (!m_listCleared)
        {
            BuildTagList();
            m_listCleared = true;
        }
        return;
    }
    m_listCleared = false;
    const std::shared_ptr<MeshManager> store = project->GetMeshManager();
    if (!store)
        return;
    const uint16_t flags = store->GetTagOpacitiesDirty();
    const uint16_t mine = IsHand1() ? 0x00FF : 0xFF00;
    if ((flags & mine) == 0)
        return;
    RefreshTagOpacities();
    store->SetTagOpacitiesDirty(uint16_t(flags & ~mine));
}

void MeshSelectorToolMenuHandler::SetSeeThrough(const std::string& tag, bool on)
{
    const bool hand1 = IsHand1();
    const Core* core = GetTool()->GetCore();
    const MenuStateMachine* menus = core ? core->GetMenuStateMachine() : nullptr;
    // The hand's tool menu keeps only the area that holds this page.
    if (GUIElement* toolMenu = menus ? menus->GetToolMenuPanel(hand1) : nullptr)
        toolMenu->SetSoloChild(hand1 ? "UserContentRight" : "UserContentLeft", on, kTransparent);
    if (GUIElement* background = Find("mesh_selector_background"))
        background->SetSoloChild("mesh_tags_background", on, kTransparent);
    auto* list = dynamic_cast<GUIScrollWindow*>(Find("mesh_tags_scrollwindow"));
    if (list)
        list->SetLocked(on);
    if (GUIElement* tags = Find("mesh_tags_background"))
        tags->SetSoloChild("mesh_tags_scrollwindow", on, ColorVariable("FaintBackground"));
    if (list)
        list->ForEachChild([&](GUIElement* item) {
            item->SetVisible(!on || LabelText(item->FindChild("tag_name")) == tag);
        });

    if (on == s_seeThrough)
        return;
    s_seeThrough = on;
    VirtualDisplay* display = core ? core->GetVirtualDisplay() : nullptr;
    if (!display)
        return;
    const int ownView = hand1 ? VirtualDisplayViews::kToolMenuRight : VirtualDisplayViews::kToolMenuLeft;
    for (int view = 0; view < VirtualDisplayViews::kViewCount; ++view)
    {
        if (view == ownView)
            continue;
        if (on)
        {
            s_savedViewVisible[size_t(view)] = display->IsViewVisible(view);
            display->SetViewVisible(view, false);
        }
        else
            display->SetViewVisible(view, s_savedViewVisible[size_t(view)]);
    }
}

void MeshSelectorToolMenuHandler::OnSlider(const TQ::BasicEvents::GUIAction& event)
{
    VoxelProject* project = CurrentProject();
    const std::shared_ptr<MeshManager> store = project ? project->GetMeshManager() : nullptr;
    if (!store)
        return;
    const std::string& tag = event.argument;
    const bool dragging = event.inProgress;
    SetSeeThrough(tag, dragging);
    SetLabelText(Find(("opacity_value_" + tag).c_str()), FormatPercent(event.value1));
    if (tag == kAllSurfaces)
        store->SetGlobalOpacity(event.value1 * 0.01f);
    else
        // The database is written once, when the slider is let go.
        store->SetTagOpacity(tag, event.value1 * 0.01f, !dragging);
    RefreshMeshOpacities();
    if (!dragging)
    {
        NotifyOtherHand();
        RefreshSelectedKeyFrame();
    }
}

void MeshSelectorToolMenuHandler::OnPrecedence(const std::string& argument)
{
    int index = 0;
    if (!ParseInteger(argument, index))
        return;
    const bool highest = index > 0;
    ConfigManager::SetBoolVariable(kHighestRule, highest);
    ConfigManager::SaveConfig();
    if (ConfigManager::m_variableChangedCallback)
        ConfigManager::m_variableChangedCallback();
    const std::shared_ptr<Toolchain> toolchain = GetTool()->GetToolchain().lock();
    if (IToolchainSession* session = toolchain ? toolchain->GetServices().session : nullptr)
        session->UpdateUseHighestTagOpacity(highest);
    RefreshMeshOpacities();
    NotifyOtherHand();
}

void MeshSelectorToolMenuHandler::OnAllOpacities(const std::string& argument)
{
    VoxelProject* project = CurrentProject();
    const std::shared_ptr<MeshManager> store = project ? project->GetMeshManager() : nullptr;
    if (!store)
        return;
    const float opacity = argument == "0" ? 0.0f : 1.0f;
    store->SetGlobalOpacity(opacity);
    for (const auto& entry : store->GetTagOpacities())
        store->SetTagOpacity(entry.first, opacity, true);
    RefreshMeshOpacities();
    RefreshTagOpacities();
    RefreshSelectedKeyFrame();
}

void MeshSelectorToolMenuHandler::OnGUIAction(const TQ::BasicEvents::GUIAction& event)
{
    if (event.action == "mesh_tag_opacity")
        OnSlider(event);
    else if (event.action == "opacity_precedence")
        OnPrecedence(event.argument);
    else if (event.action == "wrist_selection_action")
        BuildTagList();
    else if (event.action == "opacities")
        OnAllOpacities(event.argument);
}
