// The ROI page's Surfaces, AutoSeg and Proof tabs.
#include "toolchain/components/roitool/RoiToolMenuHandler.h"
#include "toolchain/components/MenuElementEdits.h"
#include "toolchain/components/SettingSave.h"

#include "configsettings/ConfigManager.h"
#include "foundation/roimanager/ROIManager.h"
#include "foundation/voxels/maskproofing/MaskProofLogger.h"
#include "foundation/voxels/raster/Raster.h"
#include "projects/ITransformation.h"
#include "taskmanager/taskmanager.h"
#include "toolchain/Tool.h"
#include "toolchain/components/roitool/IRoiToolHost.h"
#include "toolchain/components/roitool/RoiToolLogic.h"
#include "toolchain/components/roitool/SupervoxelSegmentation.h"
#include "tqframework/logging/Logging.h"
#include "tqframework/tqfilesystem/FileSystem.h"
#include "tqframework/tqgui/GUIElement.h"
#include "tqframework/tqgui/GUILabel.h"
#include "tqframework/tqgui/GUISlider.h"
#include "utilities/SafeFileName.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace
{
using GUIAction = TQ::BasicEvents::GUIAction;

constexpr int kValueTextSize = 4;
constexpr int kProofMessageMs = 2000;
constexpr int kChannelBoxes = 4;
constexpr float kLargestSmoothness = 12.0f;
constexpr float kLargestDepth = 2.0f;
constexpr const char* kInvalidRoi = "[[[[[[[[[[[[[[Invalid ROI]]]]]]]]]]]]]]";
constexpr const char* kWaitingOnTasks = "[[[[[[[[[[[[[[Waiting on previous tasks.]]]]]]]]]]]]]]";
constexpr const char* kLabelLead = "<b><c#FFFFFF88>";
constexpr const char* kLabelEnd = "</c></b>";

void SetValueText(GUIElement* element, const std::string& text)
{
    if (auto* label = dynamic_cast<GUILabel*>(element))
        label->SetTextAndSize(text, kValueTextSize, true);
}

void SetShown(GUIElement* element, bool on)
{
    if (element)
        element->SetVisible(on);
}

void IgnoreNotFinite(const GUIAction& event)
{
    LogMessage(LogWarning, "The ROI menu ignores \"%s\" with a value that is not a number", event.action.c_str());
}

void StoreFloat(const char* name, float value)
{
    SetSettingAndSave(name, value);
}
} // namespace

int RoiToolMenuHandler::DisplayedDepthLevel(float depth, int pyramidHeight)
{
    return int(std::round(double(depth) * double(pyramidHeight) * 0.5 + 1.0));
}

int RoiToolMenuHandler::RequestedDepth(float depth, int pyramidHeight)
{
    return int(std::round(double(pyramidHeight) * double(depth) * 0.5));
}

std::string RoiToolMenuHandler::SessionTimeText(double seconds)
{
    const long long t = std::isfinite(seconds) && seconds > 0.0 ? std::llround(seconds) : 0;
    const long long s = t % 60, m = (t % 3600) / 60, h = t / 3600;
    if (m == 0 && h == 0)
        return std::to_string(s) + "s";
    const std::string minutes = std::to_string(m) + ":" + std::to_string(s);
    return h != 0 ? std::to_string(h) + ":" + minutes : minutes;
}

std::string RoiToolMenuHandler::ProofingLogName(const std::string& projectName, const std::string& dateTime)
{
    // Project names come from project files: the name stays one plain component
    // of the documents folder, without the ".." the log refuses.
    std::string name = SafeFileName(projectName);
    for (size_t i = 0; i + 1 < name.size(); ++i)
        if (name[i] == '.' && name[i + 1] == '.')
            name[i] = '_';
    return "MaskProofing_" + name + "_" + dateTime;
}

// --- Surfaces -------------------------------------------------------------------

void RoiToolMenuHandler::FillSurfaces(IRoiToolHost* project, bool fixedResOn)
{
    SetElementChecked(Find("positive_mask_checkbox"), ConfigManager::GetBoolVariable("positiveMask"));
    SetElementChecked(Find("components_checkbox"), ConfigManager::GetBoolVariable("mcConnectedComponents"));
    SetElementChecked(Find("simpl_checkbox"), ConfigManager::GetBoolVariable("mcSimpl"));
    SetElementChecked(Find("seg_checkbox"), project && project->GetSegmentationMode());

    const float smoothness = ConfigManager::GetFloatVariable("mcSmoothness");
    if (auto* slider = dynamic_cast<GUISlider*>(Find("mc_smoothness_slider")))
        slider->SetValue(smoothness);
    SetValueText(Find("smoothness_selection_label"), std::to_string(std::isfinite(smoothness) ? int(smoothness) : 0));
    const float depth = ConfigManager::GetFloatVariable("mcDepth");
    auto* depthSlider = dynamic_cast<GUISlider*>(Find("mc_depth_slider"));
    if (depthSlider)
        depthSlider->SetValue(depth);
    ShowDepthLevel(depth, project);
    // With a fixed octree level the level decides the depth.
    SetShown(depthSlider, !fixedResOn);

    const int channels = project ? project->GetChannelCount() : 0;
    if (GUIElement* segmentation = Find("MC_Segmentation"))
        segmentation->SetActive(project && channels == 1);
    GUIElement* list = Find("MC_CheckboxList");
    if (project && channels > 1)
    {
        SetShown(Find("MC_Segmentation"), false);
        const int current = project->GetMeshChannel();
        for (size_t i = 0; list && i < list->GetChildCount(); ++i)
        {
            GUIElement* child = list->GetChild(i);
            const bool shown = int(i / 2) < channels;
            SetShown(child, shown);
            if (shown && i % 2 == 0)
                child->SetChecked(int(i) == 2 * current);
        }
    }
    else
    {
        SetShown(list, false);
        SetShown(Find("MC_Segmentation"), project != nullptr);
    }
}

void RoiToolMenuHandler::ShowDepthLevel(float depth, IRoiToolHost* project)
{
    const int level = DisplayedDepthLevel(depth, project ? project->GetPyramidHeight() : 0);
    SetValueText(Find("depth_selection_label"), std::to_string(level));
    SetShown(Find("precision_warning_text"), level > 2);
}

void RoiToolMenuHandler::HandleSurfacesAction(const GUIAction& event, IRoiToolHost* project)
{
    const std::string& action = event.action;
    if (action == "positive_mask" || action == "simplify_mesh")
    {
        SetSettingAndSave(action == "positive_mask" ? "positiveMask" : "mcSimpl", event.checked);
        MarkMenusDirty();
    }
    else if (action == "MC_Chn")
    {
        int channel = 0;
        if (!project)
            return;
        if (!ParseId(event.argument, channel) || channel < 0 || channel >= kChannelBoxes ||
            channel >= project->GetChannelCount())
        {
            LogMessage(LogWarning, "The ROI menu ignores the channel \"%s\"", event.argument.c_str());
            return;
        }
        GUIElement* list = Find("MC_CheckboxList");
        if (GUIElement* box = list ? list->GetChild(size_t(2 * project->GetMeshChannel())) : nullptr)
            box->SetChecked(false);
        project->SetMeshChannel(channel);
        if (GUIElement* box = list ? list->GetChild(size_t(2 * channel)) : nullptr)
            box->SetChecked(true);
        MarkMenusDirty();
    }
    else if (action == "mc_segmentations")
    {
        if (!project)
            return;
        project->SetSegmentationMode(event.checked);
        if (event.checked)
        {
            SetSettingAndSave("mcConnectedComponents", false);
            m_rebuildRequested = true;
        }
        MarkMenusDirty();
    }
    else if (action == "separate_components")
    {
        SetSettingAndSave("mcConnectedComponents", event.checked);
        if (event.checked && project && project->GetSegmentationMode())
        {
            project->SetSegmentationMode(false);
            m_rebuildRequested = true;
        }
        MarkMenusDirty();
    }
    else if (action == "mc_sliders")
        HandleSlider(event, project);
    else if (action == "create_mesh")
    {
        if (RoiToolLogic* logic = Logic())
            logic->GetHost().ShowPrompt("This might take a while.", "Create surfaces?", "Cancel", "Create", [] {},
                                        [this] { CreateSurfaces(); });
    }
    else if (action == "create_supervoxels")
    {
        if (RoiToolLogic* logic = Logic())
            logic->GetHost().ShowPrompt("This will overwrite existing masks.", "Create supervoxels?", "Cancel",
                                        "Create", [] {}, [this] { CreateSupervoxels(); });
    }
}

void RoiToolMenuHandler::HandleSlider(const GUIAction& event, IRoiToolHost* project)
{
    const bool smoothness = event.argument == "mc_smoothness";
    const bool depth = event.argument == "mc_depth";
    if ((smoothness || depth) && !std::isfinite(event.value1))
    {
        IgnoreNotFinite(event);
        return;
    }
    if (smoothness)
    {
        const float value = std::round(std::clamp(event.value1, 0.0f, kLargestSmoothness));
        StoreFloat("mcSmoothness", value);
        SetValueText(Find("smoothness_selection_label"), std::to_string(int(value)));
    }
    else if (depth)
    {
        const float value = std::clamp(event.value1, 0.0f, kLargestDepth);
        StoreFloat("mcDepth", value);
        ShowDepthLevel(ConfigManager::GetFloatVariable("mcDepth"), project);
    }
    MarkMenusDirty();
}

void RoiToolMenuHandler::CreateSurfaces()
{
    IRoiToolHost* project = Project();
    if (!project)
        return;
    auto* smoothnessSlider = dynamic_cast<GUISlider*>(Find("mc_smoothness_slider"));
    auto* depthSlider = dynamic_cast<GUISlider*>(Find("mc_depth_slider"));
    const float smoothnessValue = smoothnessSlider ? smoothnessSlider->GetValue() : 0.0f;
    const float depthValue = depthSlider ? depthSlider->GetValue() : 0.0f;
    if (!std::isfinite(smoothnessValue) || !std::isfinite(depthValue))
    {
        LogMessage(LogWarning, "The ROI menu makes no surfaces: a slider value is not a number");
        return;
    }
    const float smoothness = std::round(smoothnessValue);
    const float depth = std::clamp(depthValue, 0.0f, kLargestDepth);
    StoreFloat("mcSmoothness", smoothness);
    StoreFloat("mcDepth", depth);
    MarkMenusDirty();

    ROIManager& roi = *project->GetRoi(false);
    if (!roi.IsRoiValid())
    {
        LogMessage(LogInfo, "%s", kInvalidRoi);
        return;
    }
    if (project->HasRunningMeshTasks())
    {
        LogMessage(LogInfo, "%s", kWaitingOnTasks);
        return;
    }
    if (!roi.GetLocked())
        return;
    project->SetMeshSmoothness(int(std::clamp(smoothness, -1.0e6f, 1.0e6f)));
    project->SetMeshDepth(RequestedDepth(depth, project->GetPyramidHeight()));
    if (project->GetSegmentationMode())
    {
        project->CreateMeshByIntensity();
        project->SetIntensityRequestPending(true);
    }
    else
        project->CreateMesh();
    project->RefreshRestrictedTools();
    roi.SetLocked(true);
    if (!roi.GetShowRoi())
    {
        // No box on show: the whole data set is meshed.
        if (ITransformation* transformation = project->GetTransformation())
        {
            const TransformationBox box = transformation->GetBoundingBox();
            roi.SetRoiBB(box.min, box.max, true);
        }
        roi.SetIsRoiDrawn(true);
        roi.SetPerformRoi(true);
    }
    RoiToolLogic::SetSurfaceCreationPending();
}

void RoiToolMenuHandler::UpdateMeshCountLabel(IRoiToolHost& project)
{
    const bool running = project.HasRunningMeshTasks();
    if (!m_meshCountShown && running)
    {
        SetLabelText(Find("mc_seg_count_label"),
                     std::to_string(project.GetIntensityCount()) + " meshes will be created.");
        m_meshCountShown = true;
    }
    else if (m_meshCountShown && !running)
    {
        SetLabelText(Find("mc_seg_count_label"), "");
        m_meshCountShown = false;
    }
}

// --- AutoSeg ----------------------------------------------------------------------

void RoiToolMenuHandler::HandleAutoSegAction(const GUIAction& event)
{
    const bool compactness = event.action == "compactness";
    if (!compactness && event.action != "segmentCount")
        return;
    if (!std::isfinite(event.value1))
    {
        IgnoreNotFinite(event);
        return;
    }
    char text[64];
    std::snprintf(text, sizeof(text), compactness ? "%.3f" : "%.0f", double(event.value1));
    SetValueText(Find(compactness ? "segmentCompactnessValue" : "segmentCountValue"), text);
}

void RoiToolMenuHandler::CreateSupervoxels()
{
    RoiToolLogic* logic = Logic();
    IRoiToolHost* project = Project();
    if (!logic || !project)
        return;
    IRoiToolHost::SupervoxelRegion region;
    if (!project->ReadSupervoxelRegion(region))
        return;
    auto* compactnessSlider = dynamic_cast<GUISlider*>(Find("segmentCompactnessSlider"));
    auto* countSlider = dynamic_cast<GUISlider*>(Find("segmentCountSlider"));
    const float compactness = compactnessSlider ? compactnessSlider->GetValue() : 0.1f;
    const float count = countSlider ? countSlider->GetValue() : 100.0f;
    if (!std::isfinite(compactness) || !std::isfinite(count) || !std::isfinite(region.window.x) ||
        !std::isfinite(region.window.y))
    {
        LogMessage(LogWarning, "The ROI menu makes no supervoxels: a value is not a number");
        return;
    }

    s_supervoxelsRunning = true;
    SetShown(Find("supervoxelLoadingIcon"), true);
    MarkMenusDirty();

    auto input = std::make_shared<SupervoxelInput>();
    bool any = false;
    if (region.image)
        input->mask = SupervoxelSegmentation::BuildThresholdMask(*region.image, region.channels, region.window, any);
    if (!any)
    {
        s_supervoxelsRunning = false;
        BuildMenu();
        MarkMenusDirty();
        return;
    }
    input->image = std::move(*region.image);
    input->voxelSize = region.voxelSize;
    input->compactness = compactness;
    input->segmentCount = uint32_t(std::clamp(count, 0.0f, 4.0e9f));

    std::shared_ptr<IRoiToolHost> host = logic->GetSharedHost();
    const void* key = project->GetProjectKey();
    const bool hand = GetTool()->GetHandFlag();
    std::weak_ptr<RoiToolMenuHandler*> requester = m_self;
    TaskManager::GetInstance().PushBack(new Task([input, host, key, hand, requester](Task::OnComplete& complete) {
        // The worker touches only the moved-in rasters; whether the project is still
        // there is decided on the frame thread.
        auto result = std::make_shared<Raster>(SupervoxelSegmentation::Segment(*input));
        complete = [host, key, hand, result, requester] { FinishSupervoxels(host, key, hand, *result, requester); };
    }));
}

void RoiToolMenuHandler::FinishSupervoxels(const std::shared_ptr<IRoiToolHost>& host, const void* projectKey,
                                           bool hand, const Raster& result,
                                           const std::weak_ptr<RoiToolMenuHandler*>& requester)
{
    // The request ends here whatever became of the project or its region.
    s_supervoxelsRunning = false;
    if (const std::shared_ptr<RoiToolMenuHandler*> menu = requester.lock())
        SetShown((*menu)->Find("supervoxelLoadingIcon"), false);
    if (!host || !host->HasProject())
        return;
    ROIManager* roi = host->GetRoi(false);
    if (host->GetProjectKey() == projectKey && roi && roi->GetLocked())
        host->ApplyOverlapMask(projectKey, result);
    if (roi)
        roi->SetAreMenusDirty({!hand, hand});
}

// --- Proof ------------------------------------------------------------------------

bool RoiToolMenuHandler::IsProofingRunning(IRoiToolHost* project)
{
    const std::shared_ptr<MaskProofLogger> logger = project ? project->GetMaskProofLogger() : nullptr;
    return logger && logger->IsSessionRunning();
}

uint16_t RoiToolMenuHandler::ProofingMaskCount(IRoiToolHost& project)
{
    return project.HasMaskOctreeFile() ? project.GetMaskIDCount() : uint16_t(0);
}

void RoiToolMenuHandler::SetLoggingButtons(bool running)
{
    const char* pressable = "AccentDark";
    const char* inactive = "InactiveButton";
    GUIElement* start = Find("start_logging_button");
    GUIElement* stop = Find("stop_logging_button");
    if (start)
        start->SetActive(!running);
    PaintWithColourVariable(start, running ? inactive : pressable);
    if (stop)
        stop->SetActive(running);
    PaintWithColourVariable(stop, running ? pressable : inactive);
}

void RoiToolMenuHandler::HandleProofAction(const GUIAction& event, IRoiToolHost* project)
{
    if (event.action == "start_logging")
    {
        RoiToolLogic* logic = Logic();
        if (!project)
        {
            if (logic)
                logic->GetHost().ShowMessage("No project open. Aborting.", kProofMessageMs);
            return;
        }
        const std::shared_ptr<MaskProofLogger> logger = project->GetMaskProofLogger();
        if (!logger)
        {
            LogMessage(LogError, "No proofing session starts: the project's renderer is gone");
            return;
        }
        const uint16_t count = ProofingMaskCount(*project);
        const std::string name = ProofingLogName(project->GetProjectName(), TQ::FileSystem::GenDateTimeSecStr());
        if (logger->BeginSession(name, count))
            project->ShowMessage("Proofing session started.", kProofMessageMs);
        // A start the log refused (it says why) leaves the buttons as the session is.
        SetLoggingButtons(logger->IsSessionRunning());
    }
    else if (event.action == "stop_logging")
    {
        const std::shared_ptr<MaskProofLogger> logger = project ? project->GetMaskProofLogger() : nullptr;
        if (!logger)
            return;
        if (logger->EndSession(ProofingMaskCount(*project)))
            project->ShowMessage("Proofing session finished.", kProofMessageMs);
        SetLoggingButtons(false);
        SetLabelText(Find("total_additions_label"), std::string(kLabelLead) + "Total Additions: " + kLabelEnd +
                                                        std::to_string(logger->GetTotalAdditions()));
    }
}

void RoiToolMenuHandler::UpdateSessionPanel(IRoiToolHost& project)
{
    const std::shared_ptr<MaskProofLogger> logger = project.GetMaskProofLogger();
    if (!logger || !logger->IsSessionRunning())
        return;
    const std::string lead = kLabelLead;
    SetLabelText(Find("session_time_label"),
                 lead + "Session Time: " + kLabelEnd + SessionTimeText(logger->GetElapsedSeconds()));
    SetLabelText(Find("merge_count_label"),
                 lead + "Merge Count: " + kLabelEnd + std::to_string(logger->GetMergeCount()));
    SetLabelText(Find("deletion_count_label"),
                 lead + "Deletions Count: " + kLabelEnd + std::to_string(logger->GetDeleteCount()));
}
