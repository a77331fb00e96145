#include "toolchain/components/roitool/RoiToolMenuHandler.h"
#include "toolchain/components/MenuElementEdits.h"
#include "toolchain/components/SettingSave.h"

#include "configsettings/ConfigManager.h"
#include "core/Core.h"
#include "foundation/pointtracemanager/IndexedColor.h"
#include "foundation/roimanager/ROIManager.h"
#include "statesync/StateRecords.h"
#include "toolchain/Tool.h"
#include "toolchain/components/roitool/IRoiToolHost.h"
#include "toolchain/components/roitool/RoiToolLogic.h"
#include "toolchain/components/roitool/RoiToolMath.h"
#include "toolchain/components/roitool/RoiToolScene.h"
#include "tqframework/logging/Logging.h"
#include "tqframework/tqgui/GUIElement.h"
#include "tqframework/tqgui/GUILabel.h"
#include "tqframework/tqgui/GUILoader.h"
#include "tqframework/tqgui/GUIRadioButton.h"
#include "tqframework/tqgui/GUIScrollWindow.h"
#include "tqframework/tqgui/GUISlider.h"
#include "tqframework/tqgui/GUIWidget.h"

#include <glm/mat4x4.hpp>

#include <algorithm>
#include <array>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>

bool RoiToolMenuHandler::s_supervoxelsRunning = false;

namespace
{
using GUIAction = TQ::BasicEvents::GUIAction;

struct RoiTabNames
{
    const char* button;
    const char* content;
    const char* label;
    const char* text;
};
const std::array<RoiTabNames, 4> kRoiTabs = {{
    {"generalTab", "generalTabContent", "GeneralLabel", "General"},
    {"meshesTab", "meshesTabContent", "MeshesLabel", "Surfaces"},
    {"segmentationTab", "segmentationTabContent", "SegmentationLabel", "AutoSeg"},
    {"2DSegTab", "2DSegTabContent", "2DSegLabel", "Proof"},
}};

const char* const kDilateChannelNames[] = {"Ch. 1", "Ch. 2", "Ch. 3", "Ch. 4"};
const std::vector<std::string> kDilateDirectionNames = {"YZ-planes", "XZ-planes", "XY-planes", "None"};
constexpr const char* kMenuSavingMessage = "Saving mask blocks, please wait and try again later.";
constexpr const char* kMenuLevelMessage = "Higher levels are prohibited due to the ROI's dimensions.";
constexpr int kMenuMessageMs = 3000;
// Layout anchor kind 4 (top) in mode 2 (points).
constexpr int kItemTopAnchor = 4;
constexpr int kItemPointsMode = 2;
constexpr int kMenuLevelTextSize = 4;
// Masks that an overlap region starts with go up to this id.
constexpr uint16_t kLargestOverlapMask = 16;
// A shared stroke whose flags carry this bit deletes the mask in its low byte.
constexpr uint32_t kDeletionFlag = 0x400;
constexpr int kLargestDeletedSharedId = 255;

void ShowOnly(GUIElement* element, bool on)
{
    if (element)
        element->SetVisible(on);
}

void EmptyList(GUIElement* container)
{
    if (!container)
        return;
    container->ForEachChild([](GUIElement* child) { child->UnregisterEvents(); });
    container->DeleteChildren();
}
} // namespace

RoiToolMenuHandler::RoiToolMenuHandler(Tool* tool) : ToolMenuHandler(tool)
{
    m_roiItemTemplate.reset(GUILoader::GetInstance().LoadDOC(kRoiItemFile));
    m_maskItemTemplate.reset(GUILoader::GetInstance().LoadDOC(kMaskItemFile));
}

RoiToolMenuHandler::~RoiToolMenuHandler() = default;

bool RoiToolMenuHandler::ParseId(const std::string& argument, int& id)
{
    if (argument.empty() || argument.size() > 11)
        return false;
    const size_t first = argument[0] == '-' ? 1 : 0;
    if (first == argument.size())
        return false;
    for (size_t i = first; i < argument.size(); ++i)
        if (argument[i] < '0' || argument[i] > '9')
            return false;
    errno = 0;
    const long value = std::strtol(argument.c_str(), nullptr, 10);
    if (errno != 0 || value < INT_MIN || value > INT_MAX)
        return false;
    id = int(value);
    return true;
}

std::string RoiToolMenuHandler::RoiName(int id)
{
    return id >= 1 ? "#" + std::to_string(id) : "OV#" + std::to_string(std::abs(static_cast<long long>(id)));
}

std::string RoiToolMenuHandler::MaskCountText(size_t masks)
{
    return "<b>This ROI contains<n>" + std::to_string(masks) + (masks == 1 ? " mask.</b>" : " masks.</b>");
}

RoiToolLogic* RoiToolMenuHandler::Logic() const
{
    return GetTool()->GetComponent<RoiToolLogic>();
}

IRoiToolHost* RoiToolMenuHandler::Project() const
{
    RoiToolLogic* logic = Logic();
    IRoiToolHost* host = logic ? &logic->GetHost() : nullptr;
    return host && host->HasProject() && host->GetRoi(false) ? host : nullptr;
}

GUIElement* RoiToolMenuHandler::Find(const char* name) const
{
    return m_menuRoot ? m_menuRoot->FindChild(name) : nullptr;
}

void RoiToolMenuHandler::OnToolReset()
{
    if (RoiToolLogic* logic = Logic())
        logic->ResetTool();
}

GUIElement* RoiToolMenuHandler::LoadMenu()
{
    if (RoiToolLogic* logic = Logic())
        logic->RefreshMaskVolumes(false, false);
    m_menuRoot = GUILoader::GetInstance().LoadDOC(kMenuFile);
    if (!m_menuRoot)
        return nullptr;
    const std::pair<const char*, float> sliders[] = {{"segmentCountSlider", 100.0f},
                                                     {"segmentCompactnessSlider", 0.1f},
                                                     {"mc_smoothness_slider", 0.0f},
                                                     {"mc_depth_slider", 0.0f}};
    for (const auto& [name, value] : sliders)
        if (auto* slider = dynamic_cast<GUISlider*>(Find(name)))
            slider->SetValue(value);
    SelectTab(General);
    m_rebuildRequested = false;
    BuildMenu();
    return m_menuRoot;
}

void RoiToolMenuHandler::ResetTabs()
{
    for (const RoiTabNames& tab : kRoiTabs)
    {
        PaintWithColourVariable(Find(tab.button), "FaintBackground");
        ShowAndEnable(Find(tab.content), false);
        SetLabelText(Find(tab.label), tab.text);
    }
}

void RoiToolMenuHandler::SelectTab(int tab)
{
    ResetTabs();
    const RoiTabNames& names = kRoiTabs[size_t(tab)];
    PaintWithColourVariable(Find(names.button), "Background");
    ShowAndEnable(Find(names.content), true);
    SetLabelText(Find(names.label), std::string("<b>") + names.text + "</b>");
    m_currentTab = tab;
    if (tab == Proof)
        SetLoggingButtons(IsProofingRunning(Project()));
    m_rebuildRequested = true;
}


void RoiToolMenuHandler::WriteDirtyPair(bool first, bool second)
{
    if (IRoiToolHost* project = Project())
        project->GetRoi(false)->SetAreMenusDirty({first, second});
}

void RoiToolMenuHandler::MarkMenusDirty()
{
    const bool hand = GetTool()->GetHandFlag();
    WriteDirtyPair(!hand, hand);
}

void RoiToolMenuHandler::OnGUIAction(const GUIAction& event)
{
    for (size_t tab = 0; tab < kRoiTabs.size(); ++tab)
        if (event.action == kRoiTabs[tab].button)
        {
            SelectTab(int(tab));
            return;
        }
    IRoiToolHost* project = Project();
    switch (m_currentTab)
    {
    case General:
        if (!HandleGeneralOption(event, project))
            HandleListAction(event, project);
        break;
    case Surfaces:
        HandleSurfacesAction(event, project);
        break;
    case AutoSeg:
        HandleAutoSegAction(event);
        break;
    case Proof:
        HandleProofAction(event, project);
        break;
    default:
        break;
    }
}

bool RoiToolMenuHandler::HandleGeneralOption(const GUIAction& event, IRoiToolHost* project)
{
    const std::pair<const char*, const char*> switches[] = {{"show_dimensions", "roiShowDimensions"},
                                                            {"mask_blank", "maskBlank"},
                                                            {"erase_current", "eraseCurrentMask"},
                                                            {"dilate_current", "dilateCurrentMask"},
                                                            {"show_thresholded_masks", "showThresholdedMasks"}};
    for (const auto& [action, variable] : switches)
        if (event.action == action)
        {
            SetSettingAndSave(variable, event.checked);
            MarkMenusDirty();
            return true;
        }
    if (event.action == "show_data_size")
    {
        if (project)
        {
            project->GetRoi(false)->SetShowDataSize(event.checked);
            MarkMenusDirty();
        }
        return true;
    }
    if (event.action == "Brush")
    {
        SetBrush(event, project);
        return true;
    }
    if (event.action == "fix_res" || event.action == "set_max_block_level")
    {
        if (project)
            FixResolution(event, *project);
        return true;
    }
    if (event.action == "select_dilate_channel" || event.action == "select_dilate_direction")
    {
        int index = 0;
        if (!ParseId(event.argument, index) || index < 0)
        {
            LogMessage(LogWarning, "The ROI menu ignores \"%s\" with the argument \"%s\"", event.action.c_str(),
                       event.argument.c_str());
            return true;
        }
        if (event.action == "select_dilate_direction")
            SetSettingAndSave("dilateDirLock", index);
        else if (project)
            project->GetRoi(false)->SetMaskDilateChannel(index);
        else
            return true;
        m_rebuildRequested = true;
        MarkMenusDirty();
        return true;
    }
    return false;
}

void RoiToolMenuHandler::SetBrush(const GUIAction& event, IRoiToolHost* project)
{
    if (event.argument == "Sphere")
        SetSettingAndSave("ROIBrushType", 0);
    else if (event.argument == "Cube")
        SetSettingAndSave("ROIBrushType", 1);
    if (!project)
        return;
    if (event.argument == "Flat")
        project->SetFlatStroke(event.checked);
    project->GetRoi(false)->SetAreMenusDirty({true, true});
}

void RoiToolMenuHandler::FixResolution(const GUIAction& event, IRoiToolHost& project)
{
    ROIManager& roi = *project.GetRoi(false);
    if (!roi.GetEnableResizingForMaskOctree())
    {
        if (event.action == "fix_res")
        {
            project.SetResolutionMode(event.checked ? 1 : 0);
            if (event.checked)
                project.UpdateFixedLevel(project.GetFixedLevel(), true);
        }
        else if (std::isfinite(event.value1))
        {
            // The slider counts levels from 1.
            const int level = int(event.value1) - 1;
            project.UpdateFixedLevel(level, project.GetResolutionMode() == 1);
            if (project.GetFixedLevel() != level)
                project.ShowMessage(kMenuLevelMessage, kMenuMessageMs);
        }
    }
    m_rebuildRequested = true;
    MarkMenusDirty();
}

bool RoiToolMenuHandler::HandleListAction(const GUIAction& event, IRoiToolHost* project)
{
    const bool withId = event.action == "roi" || event.action == "mask";
    int id = 0;
    if (withId && !ParseId(event.argument, id))
    {
        LogMessage(LogWarning, "The ROI menu ignores \"%s\" with the argument \"%s\"", event.action.c_str(),
                   event.argument.c_str());
        return true;
    }
    if (event.action == "delete_item")
    {
        const std::string argument = event.argument;
        AskToConfirm("Delete ROI?", "Delete", [this, argument] { DeleteRoi(argument); });
        return true;
    }
    if (event.action == "delete_mask")
    {
        const std::string argument = event.argument;
        AskToConfirm("Delete mask?", "Delete", [this, argument] { DeleteMask(argument); });
        return true;
    }
    if (event.action == "trim_current_mask")
    {
        AskToConfirm("Trim current mask?", "Trim", [this] { TrimCurrentMask(); });
        return true;
    }
    if (!project)
        return withId || event.action == "save_new_roi" || event.action == "deselect_roi";
    if (event.action == "roi")
        SelectRoi(id, *project);
    else if (event.action == "mask")
    {
        if (id < 0 || id > 0xFFFF)
        {
            LogMessage(LogWarning, "The ROI menu ignores the mask \"%s\"", event.argument.c_str());
            return true;
        }
        project->SetMaskID(false, uint16_t(id), false);
        m_rebuildRequested = true;
        MarkMenusDirty();
    }
    else if (event.action == "save_new_roi")
        SaveNewRoi(*project);
    else if (event.action == "deselect_roi")
        DeselectRoi(*project);
    else
        return false;
    return true;
}

void RoiToolMenuHandler::FlushMaskBlocks(IRoiToolHost& project)
{
    project.AppendMaskOctreeIndex(true);
    for (int block = project.GetNextMaskBlockToSave(); block != -1; block = project.GetNextMaskBlockToSave())
        project.GetRoi(false)->SaveMaskBlock(block, true);
}

namespace
{
bool HasRegion(const ROIManager& roi, int id)
{
    const ROIManager::RoiMetaList regions = roi.GetRoiList();
    return std::any_of(regions.begin(), regions.end(), [id](const ROIManager::RoiMeta& r) { return r.id == id; });
}
} // namespace

void RoiToolMenuHandler::SelectRoi(int id, IRoiToolHost& project)
{
    ROIManager& roi = *project.GetRoi(false);
    // An entry of a list shown before the region went away.
    if (!HasRegion(roi, id))
    {
        LogMessage(LogWarning, "The ROI menu ignores the region %d, which the project does not have", id);
        return;
    }
    project.DilateMasks(false);
    if (id == roi.GetSelectedRoiID())
        return;
    FlushMaskBlocks(project);
    if (project.GetIsSavingMaskBlock())
    {
        project.ShowMessage(kMenuSavingMessage, kMenuMessageMs);
        return;
    }
    project.ClearMaskNodes(false);
    if (id < 0)
    {
        project.SetMaskID(false, std::min(roi.GetMaskID(), kLargestOverlapMask), true);
        roi.SetMaskEditMode(RoiToolLogic::Paint);
        roi.SetAreMenusDirty({true, true});
    }
    roi.SelectRoiByID(id);
    project.ShareRoiBox(roi.GetMin(), roi.GetMax(), true, id < 0);
    project.UpdateMaxFixedLevelByRoi(roi.GetMin(), roi.GetMax());
    m_rebuildRequested = true;
    project.SendMenuAction("show_mask_octree", true, -999.9f);
    MarkMenusDirty();
}

void RoiToolMenuHandler::SaveNewRoi(IRoiToolHost& project)
{
    project.GetRoi(false)->SaveRoiMeta(false);
    if (auto* list = dynamic_cast<GUIScrollWindow*>(Find("roi_list_container")))
        list->SetOffset(list->GetContentLength());
    m_rebuildRequested = true;
    MarkMenusDirty();
}

void RoiToolMenuHandler::DeselectRoi(IRoiToolHost& project)
{
    if (project.GetIsSavingMaskBlock())
    {
        project.ShowMessage(kMenuSavingMessage, kMenuMessageMs);
        return;
    }
    project.DilateMasks(false);
    project.GetRoi(false)->SelectRoiByID(0);
    project.ClearRegionPlot();
    project.RefreshRestrictedTools();
    FlushMaskBlocks(project);
    project.ClearMaskNodes(false);
    m_rebuildRequested = true;
    project.SendMenuAction("show_mask_octree", false, -999.9f);
    MarkMenusDirty();
}

void RoiToolMenuHandler::AskToConfirm(const char* title, const char* second, std::function<void()> confirmed)
{
    RoiToolLogic* logic = Logic();
    if (!logic)
        return;
    logic->GetHost().ShowPrompt("This cannot be undone.", title, "Cancel", second, [] {}, std::move(confirmed));
}

void RoiToolMenuHandler::DeleteRoi(const std::string& argument)
{
    IRoiToolHost* project = Project();
    int id = 0;
    if (!project || !ParseId(argument, id))
        return;
    ROIManager& roi = *project->GetRoi(false);
    if (!HasRegion(roi, id))
    {
        LogMessage(LogWarning, "The ROI menu ignores the region %d, which the project does not have", id);
        return;
    }
    const int selected = roi.GetSelectedRoiID();
    roi.EraseROI(id, false);
    if (id == selected)
        roi.SelectRoiByID(0);
    BuildMenu();
    MarkMenusDirty();
    project->ClearRegionPlot();
}

void RoiToolMenuHandler::DeleteMask(const std::string& argument)
{
    IRoiToolHost* project = Project();
    int id = 0;
    if (!project || !project->HasRenderer() || !ParseId(argument, id) || id < 0 || id > 0xFFFF)
        return;
    project->DeleteMask(uint16_t(id));
    if (project->IsSharingActive())
    {
        // Peers read the id from the low byte: a larger id would delete another mask there.
        if (id > kLargestDeletedSharedId)
        {
            if (m_unsharedDeletions.insert(id).second)
                LogMessage(LogWarning, "The deletion of mask %d is not shared: peers take mask ids up to %d", id,
                           kLargestDeletedSharedId);
        }
        else
        {
            StateSync::MaskStroke stroke;
            const glm::mat4 identity(1.0f);
            std::memcpy(stroke.transform, &identity[0][0], sizeof(stroke.transform));
            stroke.transform[15] = 0.0f;
            stroke.flags = kDeletionFlag + uint32_t(id);
            project->SendMaskStroke(stroke);
        }
    }
    project->CreateHistogram();
    project->CalculateColoc();
    project->SetCountVolume(true);
}

void RoiToolMenuHandler::TrimCurrentMask()
{
    if (IRoiToolHost* project = Project())
        project->SetCullMask(true);
}

void RoiToolMenuHandler::Update(float /*seconds*/)
{
    for (size_t tab = 0; tab < kRoiTabs.size(); ++tab)
        PaintWithColourVariable(Find(kRoiTabs[tab].button), int(tab) == m_currentTab ? "Background" : "Transparent");
    IRoiToolHost* project = Project();
    if (!project)
    {
        if (!m_noProjectViewBuilt)
        {
            m_meshCountShown = false;
            BuildMenu();
            m_noProjectViewBuilt = true;
        }
        return;
    }
    m_noProjectViewBuilt = false;
    ROIManager& roi = *project->GetRoi(false);
    std::pair<bool, bool> dirty = roi.GetAreMenusDirty();
    GUIElement* launch = Find("launch_countdown_button");
    if (launch)
    {
        launch->SetActive(roi.GetLocked());
        PaintWithColourVariable(launch, roi.GetLocked() ? "Accent" : "InactiveLightGray");
    }
    const bool hand = GetTool()->GetHandFlag();
    if (dirty.first && hand)
    {
        BuildMenu();
        dirty.first = false;
        roi.SetAreMenusDirty(dirty);
    }
    else if (dirty.second && !hand)
    {
        BuildMenu();
        dirty.second = false;
        roi.SetAreMenusDirty(dirty);
    }
    if (m_rebuildRequested)
    {
        BuildMenu();
        m_rebuildRequested = false;
    }
    else if (project->GetSegmentationMode())
        UpdateMeshCountLabel(*project);
    if (m_currentTab == Proof)
        UpdateSessionPanel(*project);
}

void RoiToolMenuHandler::BuildMenu()
{
    ++m_buildCount;
    IRoiToolHost* project = Project();
    ROIManager* roi = project ? project->GetRoi(false) : nullptr;
    const bool preview = project && project->HasRenderer() && project->IsMaskPreviewMode();
    const bool locked = roi && roi->GetLocked();
    const bool previewLocked = preview && locked;
    const bool fixedResOffered = preview && locked && !roi->GetEnableResizingForMaskOctree();
    const bool fixedResOn = project && project->GetIsLevelFixed() && preview;
    const int channels = project ? std::clamp(project->GetChannelCount(), 1, 4) : 1;
    const int dilateChannel = roi ? roi->GetMaskDilateChannel() : 0;

    if (auto* list = dynamic_cast<GUIRadioButton*>(Find("mask_dilate_channel_radio_button")))
        list->SetItems(1, channels, dilateChannel,
                       std::vector<std::string>(std::begin(kDilateChannelNames), std::begin(kDilateChannelNames) + channels),
                       glm::vec4(-1.0f));
    if (auto* list = dynamic_cast<GUIRadioButton*>(Find("mask_dilate_direction_radio_button")))
        list->SetItems(1, 4, ConfigManager::GetIntVariable("dilateDirLock"), kDilateDirectionNames, glm::vec4(-1.0f));
    ShowOnly(Find("dilate_mask_options"), false);
    if (auto* scene = dynamic_cast<RoiToolScene*>(GetTool()->GetScene()))
        scene->RequestTabletRedraw(true, true);
    EmptyList(Find("roi_list_container"));
    EmptyList(Find("mask_list_container"));

    const int brush = ConfigManager::GetIntVariable("ROIBrushType");
    PaintWithColourVariable(Find("sphere_icon"), brush == 0 ? "Accent" : "White");
    PaintWithColourVariable(Find("cube_icon"), brush == 1 ? "Accent" : "White");
    PaintWithColourVariable(Find("flat_icon"), project && project->GetFlatStroke() ? "Accent" : "White");
    ShowOnly(Find("supervoxelLoadingIcon"), s_supervoxelsRunning);
    ShowOnly(Find("MC_CheckboxList"), project != nullptr);
    ShowOnly(Find("MC_Segmentation"), project != nullptr);

    if (m_currentTab == Surfaces)
        FillSurfaces(project, fixedResOn);
    if (m_currentTab == Proof)
        SetLoggingButtons(IsProofingRunning(project));
    if (m_currentTab == General || m_currentTab == AutoSeg)
        FillGeneral(project, previewLocked, fixedResOffered, fixedResOn);
}

void RoiToolMenuHandler::FillGeneral(IRoiToolHost* project, bool previewLocked, bool fixedResOffered,
                                     bool fixedResOn)
{
    const std::pair<const char*, const char*> boxes[] = {{"dimensions_checkbox", "roiShowDimensions"},
                                                         {"mask_blank_checkbox", "maskBlank"},
                                                         {"erase_current_checkbox", "eraseCurrentMask"},
                                                         {"dilate_current_checkbox", "dilateCurrentMask"},
                                                         {"show_thresholded_masks_checkbox", "showThresholdedMasks"}};
    for (const auto& [box, variable] : boxes)
        SetElementChecked(Find(box), ConfigManager::GetBoolVariable(variable));
    GUIElement* fixBox = Find("fixed_res_checkbox");
    ShowAndEnable(fixBox, fixedResOffered);
    SetElementChecked(fixBox, fixedResOn);
    ShowOnly(Find("fix_res_label"), fixedResOffered);
    auto* slider = dynamic_cast<GUISlider*>(Find("maxBlockLevelSlider"));
    ShowAndEnable(slider, fixedResOffered);
    if (project)
    {
        if (slider)
        {
            slider->SetRange(1.0f, float(project->GetPyramidHeight() + 1) + 0.5f);
            const float current = float(project->GetFixedLevel() + 1);
            if (slider->GetValue() < current || slider->GetValue() >= current + 1.0f)
                slider->SetValue(current);
        }
        if (auto* label = dynamic_cast<GUILabel*>(Find("maxLevelValue")))
            label->SetTextAndSize(std::to_string(project->GetFixedLevel() + 1), kMenuLevelTextSize, true);
    }
    FillLists(project, previewLocked);
}

void RoiToolMenuHandler::FillLists(IRoiToolHost* project, bool previewLocked)
{
    ROIManager* roi = project ? project->GetRoi(false) : nullptr;
    if (roi)
    {
        GUIElement* save = Find("roi_save_button");
        const bool saveOff = !roi->GetLocked() || roi->GetSelectedRoiID() != 0 || roi->GetEnableResizingForMaskOctree();
        if (save)
            save->SetActive(!saveOff);
        PaintWithColourVariable(save, saveOff ? "InactiveLightGray" : "Accent");
        FillRoiList(*project);
    }
    ShowOnly(Find("mask_count_text"), false);
    ShowAndEnable(Find("trim_mask_button"), false);
    GUIElement* reset = Find("roi_reset_button");
    const auto resetOn = [reset] {
        if (reset)
            reset->SetActive(true);
        PaintWithColourVariable(reset, "Accent");
    };
    const int selected = roi ? roi->GetSelectedRoiID() : 0;
    if (roi && selected < 0)
    {
        resetOn();
        std::vector<uint16_t> ids = project->GetMaskedTags();
        if (std::find(ids.begin(), ids.end(), roi->GetMaskID()) == ids.end())
            ids.push_back(roi->GetMaskID());
        std::sort(ids.begin(), ids.end());
        FillMaskList(*project, ids);
        ShowOnly(Find("mask_list_label"), true);
        ShowOnly(Find("mask_list_background"), true);
        ShowAndEnable(Find("trim_mask_button"), true);
    }
    else if (roi && (selected > 0 || previewLocked))
    {
        resetOn();
        GUIElement* count = Find("mask_count_text");
        ShowOnly(count, true);
        SetLabelText(count, MaskCountText(project->GetMaskedTags().size()));
        ShowOnly(Find("mask_list_label"), false);
        ShowOnly(Find("mask_list_background"), false);
        ShowAndEnable(Find("trim_mask_button"), !roi->GetEnableResizingForMaskOctree());
    }
    else if (roi && project->GetMaskModified())
    {
        if (reset)
            reset->SetActive(true);
        if (roi->GetMaskEditMode() != RoiToolLogic::Dilate)
            ShowAndEnable(Find("trim_mask_button"), true);
    }
    else
    {
        if (reset)
            reset->SetActive(false);
        PaintWithColourVariable(reset, "InactiveLightGray");
        ShowOnly(Find("mask_list_label"), false);
        ShowOnly(Find("mask_list_background"), false);
    }
}

void RoiToolMenuHandler::FillRoiList(IRoiToolHost& project)
{
    GUIElement* container = Find("roi_list_container");
    if (!container || !m_roiItemTemplate)
        return;
    const Core* core = GetTool()->GetCore();
    TQ::EventManager* events = core ? core->GetEventManager() : nullptr;
    const uint64_t channel = GetTool()->GetHandFlag() ? kHand1Channel : kHand0Channel;
    const ROIManager& roi = *project.GetRoi(false);
    const ROIManager::RoiMetaList regions = roi.GetRoiList();
    for (size_t i = 0; i < regions.size(); ++i)
    {
        const int id = regions[i].id;
        const std::string text = std::to_string(id);
        GUIElement* item = m_roiItemTemplate->CloneTree();
        item->SetLayoutAnchor(kItemTopAnchor, kItemPointsMode, float(i) * kItemSpacing);
        GUIElement* root = item->FindChild("item_root");
        SetWidgetArgument(root, text);
        PaintWithColourVariable(root, id == roi.GetSelectedRoiID() ? "Background" : "Transparent");
        if (root)
            root->SetName("item_root_" + text);
        SetLabelText(item->FindChild("item_name"), "<b>" + RoiName(id) + "</b>");
        SetWidgetArgument(item->FindChild("delete_item"), text);
        if (events)
            item->RegisterEvents(events, channel);
        container->AddChild(item);
    }
    if (auto* scroll = dynamic_cast<GUIScrollWindow*>(container))
    {
        scroll->SetScrollingLength(float(regions.size()) * kItemSpacing);
        scroll->SetSnapInterval(kItemSpacing);
    }
}

void RoiToolMenuHandler::FillMaskList(IRoiToolHost& project, std::vector<uint16_t> ids)
{
    GUIElement* container = Find("mask_list_container");
    if (!container || !m_maskItemTemplate)
        return;
    const Core* core = GetTool()->GetCore();
    TQ::EventManager* events = core ? core->GetEventManager() : nullptr;
    const uint64_t channel = GetTool()->GetHandFlag() ? kHand1Channel : kHand0Channel;
    const uint16_t current = project.GetRoi(false)->GetMaskID();
    for (size_t i = 0; i < ids.size(); ++i)
    {
        const uint16_t id = ids[i];
        const std::string text = std::to_string(id);
        GUIElement* item = m_maskItemTemplate->CloneTree();
        item->SetLayoutAnchor(kItemTopAnchor, kItemPointsMode, float(i) * kItemSpacing);
        GUIElement* root = item->FindChild("mask_root");
        SetWidgetArgument(root, text);
        if (id == current)
            PaintWithColourVariable(root, "Background");
        if (root)
            root->SetName("mask_root_" + text);
        SetLabelText(item->FindChild("mask_name"), "<b>#" + text + "</b>");
        SetWidgetArgument(item->FindChild("delete_mask"), text);
        if (GUIElement* swatch = item->FindChild("mask_color"))
            swatch->GetProxy().SetColor(
                glm::vec4(GetIndexedColor(RoiToolMath::CycleColourIndex(int(id), 16)) / 255.0f, 1.0f));
        if (events)
            item->RegisterEvents(events, channel);
        container->AddChild(item);
    }
    if (auto* scroll = dynamic_cast<GUIScrollWindow*>(container))
    {
        scroll->SetScrollingLength(float(ids.size()) * kItemSpacing);
        scroll->SetSnapInterval(kItemSpacing);
    }
}
