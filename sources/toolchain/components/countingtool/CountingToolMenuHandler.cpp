#include "toolchain/components/countingtool/CountingToolMenuHandler.h"
#include "toolchain/components/MenuElementEdits.h"

#include "configsettings/ConfigManager.h"
#include "core/Core.h"
#include "foundation/countingpointmanager/CountProofreader.h"
#include "foundation/countingpointmanager/CountingPointManager.h"
#include "foundation/roimanager/ROIManager.h"
#include "projects/ITransformation.h"
#include "projects/voxelproject/VoxelProject.h"
#include "toolchain/Tool.h"
#include "toolchain/components/SettingSave.h"
#include "toolchain/components/countingtool/CountingToolFeedback.h"
#include "toolchain/components/countingtool/CountingToolLogic.h"
#include "toolchain/components/countingtool/CountingToolScene.h"
#include "tqframework/tqgui/GUIElement.h"
#include "tqframework/tqgui/GUILabel.h"
#include "tqframework/tqgui/GUILoader.h"
#include "tqframework/tqgui/GUIRadioButton.h"
#include "tqframework/tqgui/GUISlider.h"

#include <glm/geometric.hpp>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <vector>

namespace
{
const std::array<const char*, 3> kCountingTabButtons = {"manualTab", "automatedTab", "proofreadTab"};
const std::array<const char*, 3> kCountingTabContents = {"manualTabContent", "automatedTabContent", "proofreadTabContent"};
const std::array<const char*, 3> kCountingTabLabels = {"ManualLabel", "AutomatedLabel", "ProofreadLabel"};
const std::array<const char*, 3> kCountingTabTitles = {"Manual", "Automated", "Proofread"};
const std::array<const char*, CountingToolMenuHandler::kChannelNames> kChannelTitles = {"Ch. 1", "Ch. 2", "Ch. 3",
                                                                                     "Ch. 4"};
const glm::vec4 kPlainItemColor(-1.0f);
// The colour list: four items per column, filled column by column.
constexpr int kColorListRows = 4;
constexpr int kColorListColumns = 2;

void SelectListItem(GUIElement* element, int index)
{
    if (auto* radio = dynamic_cast<GUIRadioButton*>(element))
        radio->SetSelectedIndex(index);
}

std::string FormatNumber(const char* format, double value)
{
    char text[64];
    std::snprintf(text, sizeof(text), format, value);
    return text;
}

int OfferedChannels(int channels)
{
    return std::clamp(channels, 1, CountingToolMenuHandler::kChannelNames);
}
} // namespace

CountingToolMenuHandler::CountingToolMenuHandler(Tool* tool) : ToolMenuHandler(tool) {}

VoxelProject* CountingToolMenuHandler::CurrentProject() const
{
    const Core* core = GetTool()->GetCore();
    return core ? core->GetCurrentProject() : nullptr;
}

CountingPointManager* CountingToolMenuHandler::CurrentStore() const
{
    VoxelProject* project = CurrentProject();
    return project ? project->GetCountingPointManager().get() : nullptr;
}

CountProofreader* CountingToolMenuHandler::CurrentProofreader() const
{
    VoxelProject* project = CurrentProject();
    return project ? project->GetCountProofreader().get() : nullptr;
}

GUIElement* CountingToolMenuHandler::Find(const char* name) const
{
    return m_menuRoot ? m_menuRoot->FindChild(name) : nullptr;
}

void CountingToolMenuHandler::SetLabel(const char* name, const std::string& text)
{
    if (auto* label = dynamic_cast<GUILabel*>(Find(name)))
        label->SetTextAndSize(text, kLabelStyle, true);
}

float CountingToolMenuHandler::KernelSliderValue(float storedKernel, float diagonal)
{
    const float v = diagonal > 0.0f ? storedKernel / diagonal : storedKernel;
    if (!std::isfinite(v))
        return kKernelMax;
    return std::clamp(v, kKernelMin, kKernelMax);
}

float CountingToolMenuHandler::VoxelDiagonal(VoxelProject* project)
{
    if (!project)
        return 1.0f;
    ProjectIO::Project file = project->GetProjectFile();
    if (file.IsEmpty())
        return 1.0f;
    const glm::vec3 voxel = file.GetVoxelSize();
    const float diagonal = std::sqrt(voxel.x * voxel.x + voxel.y * voxel.y);
    return std::isfinite(diagonal) && diagonal > 0.0f ? diagonal : 1.0f;
}

std::string CountingToolMenuHandler::RegionCountText(int regions, int step, bool hasRegions)
{
    if (!hasRegions || regions < 1)
        return {};
    char text[64];
    std::snprintf(text, sizeof(text), "%d of %d regions", regions / std::max(1, step), regions);
    return text;
}

int CountingToolMenuHandler::ParseIndex(const std::string& argument)
{
    if (argument.empty() || argument.size() > 4)
        return -1;
    for (const char c : argument)
        if (c < '0' || c > '9')
            return -1;
    return std::stoi(argument);
}

GUIElement* CountingToolMenuHandler::LoadMenu()
{
    m_menuRoot = GUILoader::GetInstance().LoadDOC(kMenuFile);
    if (!m_menuRoot)
        return nullptr;

    const CountingToolScene* scene = GetTool()->GetComponent<CountingToolScene>();
    if (auto* colors = dynamic_cast<GUIRadioButton*>(Find("count_color_radio_button")))
        colors->SetItemsWithColors(kColorListRows, kColorListColumns, scene ? scene->GetColor() : 0, GetPaletteNames(),
                                   GetPaletteColors());

    VoxelProject* project = CurrentProject();
    const int channels = project ? OfferedChannels(project->GetChannelCount()) : 1;
    if (auto* list = dynamic_cast<GUIRadioButton*>(Find("auto_channel_radio_button")))
        list->SetItems(1, channels, std::clamp(ConfigManager::GetIntVariable("autoCountChn"), 0, channels - 1),
                       std::vector<std::string>(kChannelTitles.begin(), kChannelTitles.begin() + channels),
                       kPlainItemColor);
    if (auto* list = dynamic_cast<GUIRadioButton*>(Find("auto_res_radio_button")))
        list->SetItems(1, 2, ConfigManager::GetBoolVariable("autoCountUseLowRes") ? 0 : 1, {"Low", "High"},
                       kPlainItemColor);

    SetElementChecked(Find("auto_count_vr_option"), ConfigManager::GetBoolVariable("autoCountVROff"));
    SetElementChecked(Find("show_last_result_option"), ConfigManager::GetBoolVariable("showLastCountResult"));
    SetElementChecked(Find("region_overlap_option"), ConfigManager::GetBoolVariable("showProofRegionOvelap"));

    ResetTabs();
    SetLabel(kCountingTabLabels[size_t(m_tab)], std::string("<b>") + kCountingTabTitles[size_t(m_tab)] + "</b>");
    RefreshTab();

    if (const CountingPointManager* store = CurrentStore())
    {
        SetElementChecked(Find("show_counting_points_checkbox"), store->GetShowCount());
        SetElementChecked(Find("show_outsideROI_checkbox"), store->GetShowOutsideROI());
    }
    return m_menuRoot;
}

void CountingToolMenuHandler::ResetTabs()
{
    for (size_t i = 0; i < kCountingTabButtons.size(); ++i)
    {
        PaintWithColourVariable(Find(kCountingTabButtons[i]), "FaintBackground");
        ShowAndEnable(Find(kCountingTabContents[i]), false);
        SetLabel(kCountingTabLabels[i], kCountingTabTitles[i]);
    }
}

void CountingToolMenuHandler::SelectTab(int tab)
{
    ResetTabs();
    SetLabel(kCountingTabLabels[size_t(tab)], std::string("<b>") + kCountingTabTitles[size_t(tab)] + "</b>");
    m_tab = tab;
    RefreshTab();
}

void CountingToolMenuHandler::Update(float /*seconds*/)
{
    for (size_t i = 0; i < kCountingTabButtons.size(); ++i)
        PaintWithColourVariable(Find(kCountingTabButtons[i]), int(i) == m_tab ? "Background" : "Transparent");
    CountingPointManager* store = CurrentStore();
    if (!store)
        return;
    auto [hand1, hand0] = store->GetAreMenusDirty();
    bool& mine = GetTool()->GetHandFlag() ? hand1 : hand0;
    if (mine)
    {
        RefreshTab();
        mine = false;
    }
    store->SetAreMenusDirty({hand1, hand0});
}

void CountingToolMenuHandler::SetDirtyPair(std::pair<bool, bool> pair)
{
    if (CountingPointManager* store = CurrentStore())
        store->SetAreMenusDirty(pair);
}

void CountingToolMenuHandler::NotifyOtherHand()
{
    const bool hand1 = GetTool()->GetHandFlag();
    SetDirtyPair({!hand1, hand1});
}

void CountingToolMenuHandler::RefreshTab()
{
    PaintWithColourVariable(Find(kCountingTabButtons[size_t(m_tab)]), "Background");
    ShowAndEnable(Find(kCountingTabContents[size_t(m_tab)]), true);
    switch (m_tab)
    {
    case kManualTab:
        if (const CountingPointManager* store = CurrentStore())
        {
            SetElementChecked(Find("show_outsideROI_checkbox"), store->GetShowOutsideROI());
            SetElementChecked(Find("show_counting_points_checkbox"), store->GetShowCount());
        }
        break;
    case kAutomatedTab:
        RefreshAutomated();
        break;
    default:
        RefreshProofread();
        break;
    }
}

void CountingToolMenuHandler::RefreshAutomated()
{
    SelectListItem(Find("auto_channel_radio_button"), ConfigManager::GetIntVariable("autoCountChn"));
    SelectListItem(Find("auto_res_radio_button"), ConfigManager::GetBoolVariable("autoCountUseLowRes") ? 0 : 1);
    SetElementChecked(Find("auto_count_vr_option"), ConfigManager::GetBoolVariable("autoCountVROff"));
    SetElementChecked(Find("show_last_result_option"), ConfigManager::GetBoolVariable("showLastCountResult"));
    const float u = VoxelDiagonal(CurrentProject());
    const float v = KernelSliderValue(ConfigManager::GetFloatVariable("autoCountKernel"), u);
    SetSettingAndSave("autoCountKernel", v * u);
    SetLabel("kernel_value", std::to_string(int(v)));
    if (auto* slider = dynamic_cast<GUISlider*>(Find("auto_count_kernel_slider")))
        slider->SetValue(v);
}

void CountingToolMenuHandler::RefreshProofread()
{
    SetElementChecked(Find("region_overlap_option"), ConfigManager::GetBoolVariable("showProofRegionOvelap"));
    SetElementChecked(Find("all_proof_points_option"), ConfigManager::GetBoolVariable("showAllProofPoints"));
    int step = 1, k = 2, regions = 0, c = 0;
    float percent = 100.0f;
    bool has = false;
    if (const CountProofreader* proofreader = CurrentProofreader())
    {
        step = std::max(1, proofreader->GetRegionStep());
        k = proofreader->GetLastRegionKey();
        percent = proofreader->GetRegionPercent(step);
        has = proofreader->HasRegions();
        regions = proofreader->GetRegionCount();
        c = k - step;
    }
    if (auto* slider = dynamic_cast<GUISlider*>(Find("proofread_stride_slider")))
    {
        slider->SetRange(0.0f, float(std::max(1, k - 1)));
        slider->SetValue(k < 2 ? 1.0f : float(c));
    }
    SetLabel("proofread_stride_value", FormatNumber("%0.2f", double(percent)));
    SetLabel("region_count_Label", RegionCountText(regions, c < 1 ? regions : step, has));
    SetElementChecked(Find("show_proof_results_option"), false);
    UpdateProofreadButtons();
}

void CountingToolMenuHandler::UpdateProofreadButtons()
{
    const CountingPointManager* store = CurrentStore();
    if (!store)
        return;
    const CountProofreader* proofreader = CurrentProofreader();
    const bool proofreading = store->GetState() == 1;
    const auto enable = [this](const char* name, bool on) {
        GUIElement* button = Find(name);
        if (!button)
            return;
        button->SetActive(on);
        PaintWithColourVariable(button, on ? "Accent" : "InactiveLightGray");
    };
    enable("start_proofread", !proofreading && proofreader && proofreader->HasRegions());
    enable("calculate_subregions", !proofreading);
    enable("save_session", proofreading);
}

void CountingToolMenuHandler::OnGUIAction(const TQ::BasicEvents::GUIAction& event)
{
    const std::string& action = event.action;
    for (int tab = 0; tab < int(kCountingTabButtons.size()); ++tab)
        if (action == kCountingTabButtons[size_t(tab)])
            SelectTab(tab);

    CountingPointManager* store = CurrentStore();
    if (!store)
        return;

    if (action == "select_count_color")
    {
        const int color = ParseIndex(event.argument);
        CountingToolScene* scene = GetTool()->GetComponent<CountingToolScene>();
        // Only the seven classes of the list; anything else is not a pick.
        if (scene && color >= 0 && color < CountingToolScene::kEraser)
            scene->SetColor(color);
        return;
    }
    if (action == "wrist_selection_action")
        return SetDirtyPair({true, true});
    if (action == "show_last_result")
    {
        SetSettingAndSave("showLastCountResult", event.checked);
        if (!event.checked)
            store->SetDrawLastTempPoints(false);
        return NotifyOtherHand();
    }

    switch (m_tab)
    {
    case kManualTab:
        HandleManual(action, event);
        break;
    case kAutomatedTab:
        HandleAutomated(action, event);
        break;
    default:
        HandleProofread(action, event);
        break;
    }
}

bool CountingToolMenuHandler::HandleManual(const std::string& action, const TQ::BasicEvents::GUIAction& event)
{
    CountingPointManager* store = CurrentStore();
    const bool hand1 = GetTool()->GetHandFlag();
    const auto otherHandSet = [&] {
        auto pair = store->GetAreMenusDirty();
        (hand1 ? pair.second : pair.first) = true;
        return pair;
    };
    if (action == "show_counting_points")
        store->SetShowCount(event.checked, otherHandSet());
    else if (action == "show_outsideROI")
        store->SetShowOutsideROI(event.checked, otherHandSet());
    else if (action == "create_roi_with_points")
        CreateRoiWithPoints(*CurrentProject());
    else
        return false;
    return true;
}

void CountingToolMenuHandler::CreateRoiWithPoints(VoxelProject& project)
{
    const std::shared_ptr<ROIManager> regions = project.GetROIManager();
    const std::shared_ptr<CountingPointManager> store = project.GetCountingPointManager();
    if (!regions || !store)
        return;
    if (regions->GetShowRoi())
    {
        // A locked region other than 0 keeps its own box.
        if (!regions->GetLocked() || regions->GetSelectedRoiID() <= 0)
        {
            const glm::vec3 lo = regions->GetMin();
            const glm::vec3 hi = regions->GetMax();
            regions->SelectRoiByID(0);
            regions->SetRoiBB(lo, hi, true);
            regions->SaveRoiMeta(false);
        }
    }
    else if (const ITransformation* t = project.GetTransformation())
    {
        const TransformationBox box = t->GetBoundingBox();
        regions->SelectRoiByID(0);
        regions->SetRoiBB(box.min, box.max, true);
        regions->SaveRoiMeta(false);
    }
    regions->SetLocked(true);
    regions->SetAreMenusDirty({true, true});
    if (IOverlapMask* mask = project.GetOverlapMask())
        store->CreateMaskRasterWithPoints(*mask);
    project.CreateHistogram();
}

bool CountingToolMenuHandler::HandleAutomated(const std::string& action, const TQ::BasicEvents::GUIAction& event)
{
    VoxelProject* project = CurrentProject();
    CountingPointManager* store = CurrentStore();
    const CountingToolScene* scene = GetTool()->GetComponent<CountingToolScene>();
    const int toolColor = scene ? scene->GetColor() : 0;
    if (action == "run_tiled")
    {
        store->SetAutoCountColor(toolColor == CountingToolScene::kEraser ? 0 : toolColor);
        project->TiledConvolution(true);
    }
    else if (action == "set_kernel_size")
    {
        const float v = std::isfinite(event.value1) ? event.value1 : kKernelMax;
        SetSettingAndSave("autoCountKernel", v * VoxelDiagonal(project));
        SetLabel("kernel_value", std::to_string(int(std::clamp(v, -1.0e6f, 1.0e6f))));
        NotifyOtherHand();
    }
    else if (action == "select_count_chn")
    {
        const int channel = ParseIndex(event.argument);
        if (channel < 0 || channel >= kChannelNames)
            return true;
        SelectListItem(Find("auto_channel_radio_button"), channel);
        SetSettingAndSave("autoCountChn", channel);
        NotifyOtherHand();
    }
    else if (action == "select_count_res")
    {
        const bool low = event.argument == "0";
        SetSettingAndSave("autoCountUseLowRes", low);
        SelectListItem(Find("auto_res_radio_button"), low ? 0 : 1);
        NotifyOtherHand();
    }
    else if (action == "auto_count_VRoff")
    {
        SetSettingAndSave("autoCountVROff", event.checked);
        NotifyOtherHand();
    }
    else if (action == "delete_all_points")
    {
        CountingToolLogic* logic = GetTool()->GetComponent<CountingToolLogic>();
        Core* core = GetTool()->GetCore();
        CoreCountingToolFeedback fallback(GetTool());
        ICountingToolFeedback& feedback = logic ? logic->GetFeedback() : fallback;
        feedback.AskQuestion("This cannot be undone.", "Delete all counting points?", "Cancel", "Delete", "", {},
                             [core] {
                                 VoxelProject* current = core ? core->GetCurrentProject() : nullptr;
                                 if (const auto points = current ? current->GetCountingPointManager() : nullptr)
                                     points->EraseAllPoints();
                             },
                             {});
    }
    else
        return false;
    return true;
}

void CountingToolMenuHandler::ShowStride(int sliderValue, int step)
{
    const CountProofreader* proofreader = CurrentProofreader();
    if (!proofreader)
        return;
    SetLabel("proofread_stride_value", FormatNumber("%0.2f", double(proofreader->GetRegionPercent(step))));
    SetLabel("region_count_Label",
             RegionCountText(proofreader->GetRegionCount(), step, proofreader->HasRegions()));
    if (auto* slider = dynamic_cast<GUISlider*>(Find("proofread_stride_slider")))
        slider->SetValue(float(sliderValue));
}

bool CountingToolMenuHandler::HandleProofread(const std::string& action, const TQ::BasicEvents::GUIAction& event)
{
    CountingPointManager* store = CurrentStore();
    CountProofreader* proofreader = CurrentProofreader();
    const CountingToolScene* scene = GetTool()->GetComponent<CountingToolScene>();
    const int toolColor = scene ? scene->GetColor() : 0;
    if (action == "start_proofread")
    {
        store->SetAutoCountColor(toolColor == CountingToolScene::kEraser ? 0 : toolColor);
        store->StartProofreading();
    }
    else if (action == "setup_proofread")
    {
        store->SetupProofreading();
        if (!proofreader)
            return true;
        const int k = proofreader->GetLastRegionKey();
        proofreader->SetRegionStep(1);
        const int top = std::max(1, k - 1);
        if (auto* slider = dynamic_cast<GUISlider*>(Find("proofread_stride_slider")))
        {
            slider->SetRange(0.0f, float(top));
            slider->SetValue(float(top));
        }
        SetLabel("proofread_stride_value", FormatNumber("%0.2f", 100.0));
        const int regions = proofreader->GetRegionCount();
        SetLabel("region_count_Label", RegionCountText(regions, 1, proofreader->HasRegions()));
        UpdateProofreadButtons();
    }
    else if (action == "set_proofread_stride")
    {
        if (!proofreader)
            return true;
        const int k = proofreader->GetLastRegionKey();
        int s = 0;
        // The slider cannot change the step during a session.
        if (store->GetState() == 1)
            s = k - proofreader->GetRegionStep();
        else if (std::isfinite(event.value1))
            s = int(std::clamp(event.value1, -1.0e6f, 1.0e6f));
        else
            return true;
        const int step = std::max(1, k - s);
        proofreader->SetRegionStep(step);
        ShowStride(s, step);
        NotifyOtherHand();
    }
    else if (action == "show_region_overlap")
    {
        SetSettingAndSave("showProofRegionOvelap", event.checked);
        NotifyOtherHand();
    }
    else if (action == "show_all_proof_points")
    {
        SetSettingAndSave("showAllProofPoints", event.checked);
        NotifyOtherHand();
    }
    else if (action == "show_proof_output")
    {
        store->SetShowLastProofOutput(event.checked);
        NotifyOtherHand();
    }
    else if (action == "save_session")
    {
        store->StopProofreading();
        UpdateProofreadButtons();
    }
    else if (action == "resume_session")
    {
        store->ResumeProofreading();
        if (proofreader)
        {
            const int step = std::max(1, proofreader->GetRegionStep());
            const int k = proofreader->GetLastRegionKey();
            if (auto* slider = dynamic_cast<GUISlider*>(Find("proofread_stride_slider")))
            {
                slider->SetRange(0.0f, float(k - 1));
                slider->SetValue(float(k - step));
            }
            SetLabel("proofread_stride_value", FormatNumber("%0.2f", double(proofreader->GetRegionPercent(step))));
        }
        UpdateProofreadButtons();
    }
    else
        return false;
    return true;
}
