#include "toolchain/components/cutplane/CutPlaneToolMenuHandler.h"
#include "toolchain/components/MenuElementEdits.h"

#include "configsettings/ConfigManager.h"
#include "core/Core.h"
#include "foundation/voxels/octree/OctreeDriver.h"
#include "projects/CutPlaneManager.h"
#include "projects/HeadSlabManager.h"
#include "projects/IProjectHost.h"
#include "projects/voxelproject/VoxelProject.h"
#include "toolchain/Tool.h"
#include "toolchain/Toolchain.h"
#include "toolchain/ToolchainServices.h"
#include "toolchain/components/cutplane/CutPlane.h"
#include "tqframework/tqgui/GUIElement.h"
#include "tqframework/tqgui/GUILabel.h"
#include "tqframework/tqgui/GUILoader.h"
#include "tqframework/tqgui/GUIScrollWindow.h"
#include "tqframework/tqgui/GUISlider.h"
#include "tqframework/tqgui/GUIWidget.h"

#include <glm/geometric.hpp>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

namespace
{
constexpr int kSettingsTab = 0;
constexpr int kCutsTab = 1;
constexpr int kUnitTextSize = 4;
constexpr float kRgbaToUnit = 0.003921569f;

std::string Format(const char* format, double value)
{
    char text[64];
    std::snprintf(text, sizeof(text), format, value);
    return text;
}

struct SlabRange
{
    float lo = 0.0f;
    float hi = 0.0f;
};

bool ReadSlabRange(VoxelProject& project, SlabRange& range)
{
    ProjectIO::Project file = project.GetProjectFile();
    if (file.IsEmpty())
        return false;
    const glm::vec3 voxel = file.GetVoxelSize();
    const glm::vec3 dims = file.GetProjectDimensions();
    range.lo = std::min({voxel.x, voxel.y, voxel.z});
    range.hi = 0.2f * glm::length(dims);
    return true;
}
} // namespace

CutPlaneToolMenuHandler::CutPlaneToolMenuHandler(Tool* tool) : ToolMenuHandler(tool)
{
    m_itemTemplate.reset(GUILoader::GetInstance().LoadDOC(kItemFile));
}

CutPlaneToolMenuHandler::~CutPlaneToolMenuHandler() = default;

bool CutPlaneToolMenuHandler::IsRightHand() const
{
    return GetTool()->GetHandFlag();
}

VoxelProject* CutPlaneToolMenuHandler::CurrentProject() const
{
    const Core* core = GetTool()->GetCore();
    return core ? core->GetCurrentProject() : nullptr;
}

CutPlane* CutPlaneToolMenuHandler::Logic() const
{
    return GetTool()->GetCutPlane();
}

GUIElement* CutPlaneToolMenuHandler::Find(const char* name) const
{
    return m_menuRoot ? m_menuRoot->FindChild(name) : nullptr;
}

std::string CutPlaneToolMenuHandler::DisplayUnit(const std::string& unit)
{
    // A project that names no unit stores "??", which reads as glyphs the font lacks:
    // such lengths say "units", as the ROI tool's do.
    if (unit.empty() || unit == "??")
        return "units";
    // The micro sign, U+00B5, in UTF-8 (the text engine reads UTF-8).
    return unit == "\xCE\xBCm" ? std::string("\xC2\xB5m") : unit;
}

int CutPlaneToolMenuHandler::ParseIndex(const std::string& argument)
{
    if (argument.empty() || argument.size() > 2)
        return -1;
    for (const char c : argument)
        if (c < '0' || c > '9')
            return -1;
    const int index = std::stoi(argument);
    return index < CutPlane::kPlaneSlots ? index : -1;
}

GUIElement* CutPlaneToolMenuHandler::LoadMenu()
{
    m_menuRoot = GUILoader::GetInstance().LoadDOC(kMenuFile);
    if (!m_menuRoot)
        return nullptr;
    ResetTabs();
    PaintWithColourVariable(Find("settingsTab"), "Background");
    ShowAndEnable(Find("settingsTabContent"), true);
    SetLabelText(Find("SettingsLabel"), "<b>Settings</b>");
    m_tab = kSettingsTab;
    RefreshMenu();
    return m_menuRoot;
}

void CutPlaneToolMenuHandler::ResetTabs()
{
    PaintWithColourVariable(Find("settingsTab"), "FaintBackground");
    PaintWithColourVariable(Find("cutsTab"), "FaintBackground");
    ShowAndEnable(Find("settingsTabContent"), false);
    ShowAndEnable(Find("cutsTabContent"), false);
    SetLabelText(Find("SettingsLabel"), "Settings");
    SetLabelText(Find("CutsLabel"), "Cuts");
}

void CutPlaneToolMenuHandler::SelectTab(int tab)
{
    ResetTabs();
    PaintWithColourVariable(Find(tab == kSettingsTab ? "settingsTab" : "cutsTab"), "Background");
    ShowAndEnable(Find(tab == kSettingsTab ? "settingsTabContent" : "cutsTabContent"), true);
    if (tab == kSettingsTab)
        SetLabelText(Find("SettingsLabel"), "<b>Settings</b>");
    else
        SetLabelText(Find("CutsLabel"), "<b>Cuts</b>");
    m_tab = tab;
    m_refreshRequested = true;
}

void CutPlaneToolMenuHandler::WriteHands(bool right, bool left)
{
    VoxelProject* project = CurrentProject();
    CutPlaneManager* cuts = project ? project->GetCutPlaneManager() : nullptr;
    if (cuts)
        cuts->SetActiveHands(uint16_t((left ? 1 : 0) | ((right ? 1 : 0) << 8)));
}

void CutPlaneToolMenuHandler::NotifyOtherHand()
{
    if (!CurrentProject())
        return;
    const bool right = IsRightHand();
    WriteHands(!right, right);
}

void CutPlaneToolMenuHandler::RequestRefresh(bool on)
{
    m_refreshRequested = on;
    if (CurrentProject())
        WriteHands(true, true);
}

void CutPlaneToolMenuHandler::SetShowPatchChecked(bool on)
{
    SetElementChecked(Find("show_patch_checkbox"), on);
}

void CutPlaneToolMenuHandler::SetSlabClippingChecked(bool on)
{
    SetElementChecked(Find("slab_clipping_checkbox"), on);
}

void CutPlaneToolMenuHandler::ShowSlabWidth(float width, const std::string& unit)
{
    if (auto* slider = dynamic_cast<GUISlider*>(Find("slab_width_slider")))
        slider->SetValue(width);
    if (auto* label = dynamic_cast<GUILabel*>(Find("slab_width_value")))
    {
        char text[96];
        std::snprintf(text, sizeof(text), "%.2f %s", double(width), DisplayUnit(unit).c_str());
        label->SetTextAndSize(text, kUnitTextSize, true);
    }
}

void CutPlaneToolMenuHandler::SetSlabWidth(float width)
{
    VoxelProject* project = CurrentProject();
    SlabRange range;
    if (!project || !ReadSlabRange(*project, range))
        return;
    width = std::min(std::max(width, range.lo), range.hi);
    ShowSlabWidth(width, project->GetProjectUnit());
    CutPlane::SaveFloat(CutPlane::HandKey("slabWidth", IsRightHand()).c_str(), width);
}

void CutPlaneToolMenuHandler::Update(float /*seconds*/)
{
    PaintWithColourVariable(Find("settingsTab"), m_tab == kSettingsTab ? "Background" : "Transparent");
    PaintWithColourVariable(Find("cutsTab"), m_tab == kCutsTab ? "Background" : "Transparent");

    VoxelProject* project = CurrentProject();
    if (!project)
    {
        if (!m_shownWithoutProject)
        {
            RefreshMenu();
            m_shownWithoutProject = true;
        }
        return;
    }
    const HeadSlabManager* slab = project->GetSlabManager();
    SetElementChecked(Find("head_slab_checkbox"),
                      slab && slab->GetEnabled() && slab->GetIsRightHand() == IsRightHand());
    m_shownWithoutProject = false;

    if (CutPlaneManager* cuts = project->GetCutPlaneManager())
    {
        auto [left, right] = cuts->GetActiveHands();
        if (IsRightHand() && right)
        {
            RefreshMenu();
            right = 0;
        }
        else if (!IsRightHand() && left)
        {
            RefreshMenu();
            left = 0;
        }
        cuts->SetActiveHands(uint16_t(left | (right << 8)));
    }

    if (m_refreshRequested)
    {
        RefreshMenu();
        m_refreshRequested = false;
    }
}

void CutPlaneToolMenuHandler::RefreshMenu()
{
    VoxelProject* project = CurrentProject();
    RefreshCuts(project);
    RefreshSettings(project);
}

void CutPlaneToolMenuHandler::RefreshCuts(VoxelProject* project)
{
    GUIElement* container = Find("cut_list_container");
    if (container)
    {
        container->ForEachChild([](GUIElement* child) { child->UnregisterEvents(); });
        container->DeleteChildren();
    }
    SetElementChecked(Find("show_all_checkbox"), ConfigManager::GetBoolVariable("showAllPlanes"));
    if (!project || !container || !m_itemTemplate)
        return;

    const Core* core = GetTool()->GetCore();
    TQ::EventManager* events = core ? core->GetEventManager() : nullptr;
    const uint64_t channel = IsRightHand() ? kHand1Channel : kHand0Channel;
    OctreeDriver& octree = project->GetOctree();
    const auto planes = octree.GetCutPlaneList();
    const int selected = octree.GetCutplaneIndex();
    const CutPlaneManager* colours = project->GetCutPlaneManager();
    for (int i = 0; i < int(planes.size()); ++i)
    {
        if (planes[size_t(i)] == glm::vec4(0.0f))
            continue;
        GUIElement* item = m_itemTemplate->CloneTree();
        item->SetLayoutAnchor(LayoutAnchor::Top, LayoutAnchor::Pt, float(i) * kItemSpacing);
        const std::string index = std::to_string(i);
        GUIElement* root = item->FindChild("item_root");
        SetWidgetArgument(root, index);
        SetLabelText(item->FindChild("item_name"), "<b>#" + index + "</b>");
        SetWidgetArgument(item->FindChild("delete_item"), index);
        if (GUIElement* swatch = item->FindChild("item_color"); swatch && colours)
            swatch->GetProxy().SetColor(colours->GetColor(i) * kRgbaToUnit);
        if (i == selected)
            PaintWithColourVariable(root, "Background");
        if (root)
            root->SetName("item_root_" + index);
        if (events)
            item->RegisterEvents(events, channel);
        container->AddChild(item);
    }
    if (auto* scroll = dynamic_cast<GUIScrollWindow*>(container))
    {
        scroll->SetScrollingLength(float(planes.size()) * kItemSpacing);
        scroll->SetSnapInterval(kItemSpacing);
    }
}

void CutPlaneToolMenuHandler::RefreshSettings(VoxelProject* project)
{
    const bool right = IsRightHand();
    SetElementChecked(Find("slab_clipping_checkbox"),
                      ConfigManager::GetBoolVariable(CutPlane::HandKey("useSlabClipping", right).c_str()));
    SlabRange range;
    if (project && ReadSlabRange(*project, range))
    {
        const std::string key = CutPlane::HandKey("slabWidth", right);
        const float stored = ConfigManager::GetFloatVariable(key.c_str());
        const float width = std::min(std::max(stored, range.lo), range.hi);
        if (width != stored)
            CutPlane::SaveFloat(key.c_str(), width);
        if (auto* slider = dynamic_cast<GUISlider*>(Find("slab_width_slider")))
            slider->SetRange(range.lo, range.hi);
        ShowSlabWidth(width, project->GetProjectUnit());
    }
    SetElementChecked(Find("show_patch_checkbox"),
                      ConfigManager::GetBoolVariable(CutPlane::HandKey("showPatch", right).c_str()));
    SetElementChecked(Find("orthogonal_patch_checkbox"),
                      project && project->GetOctree().GetIsOrthogonalPatchesEnabled());
    const float patch = ConfigManager::GetFloatVariable(CutPlane::HandKey("slicePatchSize", right).c_str());
    if (auto* slider = dynamic_cast<GUISlider*>(Find("patch_size_slider")))
        slider->SetValue(patch);
    SetLabelText(Find("patch_size_value"), Format("%.3f", double(patch)));
    const float angle = ConfigManager::GetFloatVariable("cutplaneAngleOffset");
    if (auto* slider = dynamic_cast<GUISlider*>(Find("cutplane_angle_offset_slider")))
        slider->SetValue(angle);
    SetLabelText(Find("cutplane_angle_offset_value"), std::to_string(int(angle)));
    const bool snap = ConfigManager::GetBoolVariable("snapToAxis");
    SetElementChecked(Find("snap_to_axis_checkbox"), snap);
    if (CutPlane* logic = Logic())
        logic->SetSnapToAxis(snap);
}

void CutPlaneToolMenuHandler::DeleteCut(int t)
{
    VoxelProject* project = CurrentProject();
    if (!project)
        return;
    if (CutPlaneManager* colours = project->GetCutPlaneManager())
        colours->MoveColorToBack(t);
    OctreeDriver& octree = project->GetOctree();
    const int selected = octree.GetCutplaneIndex();
    octree.RemoveCutplane(t);
    const auto planes = octree.GetCutPlaneList();
    if (IProjectHost* host = project->GetHost())
        if (IProjectSharing* sharing = host->GetSharing())
            sharing->UpdateCutplanes(project->GetIsAttached(), std::vector<glm::vec4>(planes.begin(), planes.end()));
    if (CutPlane* logic = Logic())
        logic->RefreshSelectedKeyFrame();
    if (t == selected)
        octree.SelectCutplaneIndex(0);
    RefreshMenu();
    NotifyOtherHand();
}

void CutPlaneToolMenuHandler::OnGUIAction(const TQ::BasicEvents::GUIAction& event)
{
    const std::string& action = event.action;
    if (action == "settingsTab")
        return SelectTab(kSettingsTab);
    if (action == "cutsTab")
        return SelectTab(kCutsTab);

    const bool right = IsRightHand();
    VoxelProject* project = CurrentProject();
    const auto refreshAndNotify = [&] {
        m_refreshRequested = true;
        if (project)
            NotifyOtherHand();
    };

    if (m_tab == kSettingsTab)
    {
        if (action == "slab_clipping")
        {
            CutPlane::SaveBool(CutPlane::HandKey("useSlabClipping", right).c_str(), event.checked);
            if (CutPlane* logic = Logic())
                logic->SetSlabButton(event.checked);
        }
        else if (action == "head_slab")
        {
            if (HeadSlabManager* slab = project ? project->GetSlabManager() : nullptr)
            {
                slab->SetEnabled(event.checked);
                slab->SetIsRightHand(right);
            }
        }
        else if (action == "slab_width")
        {
            if (project)
            {
                CutPlane::SaveFloat(CutPlane::HandKey("slabWidth", right).c_str(), event.value1);
                ShowSlabWidth(event.value1, project->GetProjectUnit());
            }
        }
        else if (action == "data_patch")
            CutPlane::SaveBool(CutPlane::HandKey("showPatch", right).c_str(), event.checked);
        else if (action == "orthogonal_patches")
        {
            if (project)
            {
                project->GetOctree().EnableOrthogonalPatches(event.checked);
                refreshAndNotify();
            }
        }
        else if (action == "cut_patch_size")
        {
            CutPlane::SaveFloat(CutPlane::HandKey("slicePatchSize", right).c_str(), event.value1);
            SetLabelText(Find("patch_size_value"), Format("%.3f", double(event.value1)));
        }
        else if (action == "snap_to_axis")
        {
            CutPlane::SaveBool("snapToAxis", event.checked);
            refreshAndNotify();
        }
        else if (action == "cutplane_angle_offset")
        {
            if (!std::isfinite(event.value1))
                return;
            const int angle = int(std::lround(event.value1));
            CutPlane::SaveFloat("cutplaneAngleOffset", float(angle));
            const std::shared_ptr<Toolchain> toolchain = GetTool()->GetToolchain().lock();
            if (IToolchainSession* session = toolchain ? toolchain->GetServices().session : nullptr)
                session->UpdateCutplaneAngleOffset(float(angle));
            SetLabelText(Find("cutplane_angle_offset_value"), std::to_string(angle));
            if (CutPlaneManager* cuts = project ? project->GetCutPlaneManager() : nullptr)
            {
                auto [left, rightByte] = cuts->GetActiveHands();
                if (right)
                    left = 1;
                else
                    rightByte = 1;
                cuts->SetActiveHands(uint16_t(left | (rightByte << 8)));
            }
        }
        return;
    }

    // The cuts tab.
    if (action == "select_cut")
    {
        const int index = ParseIndex(event.argument);
        if (project && index >= 0)
        {
            project->GetOctree().SelectCutplaneIndex(index);
            refreshAndNotify();
        }
    }
    else if (action == "delete_cut_item")
    {
        const int index = ParseIndex(event.argument);
        if (index >= 0)
            DeleteCut(index);
    }
    else if (action == "show_all")
    {
        CutPlane::SaveBool("showAllPlanes", event.checked);
        if (CutPlane* logic = Logic())
            logic->SetShowAllPlanes(event.checked);
        refreshAndNotify();
    }
}
