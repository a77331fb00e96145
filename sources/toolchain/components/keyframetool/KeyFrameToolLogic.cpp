#include "toolchain/components/keyframetool/KeyFrameToolLogic.h"

#include "core/Core.h"
#include "keyframes/ITrack.h"
#include "keyframes/KeyFrameManager.h"
#include "multiplayer/MultiplayerClient.h"
#include "projects/BaseProject.h"
#include "projects/voxelproject/VoxelProject.h"
#include "toolchain/RadialMenuTexts.h"
#include "toolchain/Tool.h"
#include "toolchain/components/keyframetool/KeyFrameToolMenuHandler.h"
#include "toolchain/components/radialmenu/RadialMenuComponent.h"
#include "tqframework/GLHelpers.h"
#include "tqframework/tqtexture/TextureManager.h"

#include <cmath>
#include <limits>

namespace
{
const char* const kKeyFrameIconFiles[] = {"show.pvr", "hide.pvr", "next_icon.pvr", "previous_icon.pvr",
                                          "captureButton.pvr"};
enum KeyFrameIcon : size_t
{
    kKeyFrameShowIcon,
    kKeyFrameHideIcon,
    kKeyFrameNextIcon,
    kKeyFramePreviousIcon,
    kKeyFrameCaptureIcon,
};
} // namespace

int32_t OffsetKeyFrameTime(int32_t time, int32_t step)
{
    // Past the end of the count the time stays put rather than wrapping round; a
    // step back past the start lands on it.
    const int64_t moved = int64_t(time) + step;
    if (moved < 0)
        return 0;
    return moved > std::numeric_limits<int32_t>::max() ? time : static_cast<int32_t>(moved);
}

KeyFrameToolLogic::KeyFrameToolLogic(Tool* tool) : ToolComponent(tool) {}

KeyFrameToolLogic::~KeyFrameToolLogic() = default;

KeyFrameManager* KeyFrameToolLogic::Manager() const
{
    const Core* core = GetTool()->GetCore();
    return core ? core->GetKeyFrameManager() : nullptr;
}

bool KeyFrameToolLogic::CanRecord() const
{
    const Core* core = GetTool()->GetCore();
    const KeyFrameManager* keyFrames = Manager();
    return keyFrames && core->GetProject() && !keyFrames->GetIsCapturing();
}

void KeyFrameToolLogic::RefreshMenu()
{
    if (auto* menu = GetTool()->GetComponent<KeyFrameToolMenuHandler>())
        menu->Refresh();
}

int32_t KeyFrameToolLogic::ScrubStep(bool forward, bool back, float& scrubTime)
{
    if (!(forward || back) || !(scrubTime > kScrubInterval))
        return 0;
    const auto intervals = static_cast<int32_t>(std::trunc(scrubTime / kScrubInterval));
    scrubTime -= float(intervals) * kScrubInterval;
    return (forward ? 1 : -1) * kStepMs * intervals;
}

void KeyFrameToolLogic::PrepareWorldState()
{
    Core* core = GetTool()->GetCore();
    Manager()->SetAreKeyFramesActive(true);
    if (VoxelProject* project = BaseProject::ToVoxelProject(core->GetProject()))
        project->ShareProjectSettings();
    if (VoxelProject* attached = core->GetAttachedProject())
        attached->ShareProjectSettings();
    if (MultiplayerClient* client = core->GetMultiplayerClient())
    {
        client->UpdateRotationCount(0);
        client->UpdateRotationDirection(glm::vec3(0.0f));
        client->UpdateRotationPoint(glm::vec3(0.0f));
    }
}

void KeyFrameToolLogic::RecordKeyFrame()
{
    KeyFrameManager& keyFrames = *Manager();
    if (const std::shared_ptr<ITrack> track = keyFrames.GetKeyFrameTrack(kUserTrack))
        track->AddKeyFrameWithState(keyFrames.GetTime(), 0, true);
    keyFrames.SetAreMenusDirty(true, true);
}

bool KeyFrameToolLogic::ButtonPressed(TQ::VR::IControllerPtr, TQ::VR::IControllerPtr,
                                      TQ::VR::IController::Button button)
{
    if (!CanRecord() || button != TQ::VR::IController::Trigger)
        return false;
    PrepareWorldState();
    RecordKeyFrame();
    RefreshMenu();
    return true;
}

void KeyFrameToolLogic::CopyPreviousKeyFrame()
{
    if (!CanRecord())
        return;
    PrepareWorldState();
    Manager()->SetUsePrevCamera(true);
    RecordKeyFrame();
}

void KeyFrameToolLogic::ShowFramesButton(bool active)
{
    RadialMenuComponent* radial = GetTool()->GetRadialMenu();
    if (!radial)
        return;
    radial->SetButtonIcon(RadialDirection::kUp, m_icons[active ? kKeyFrameHideIcon : kKeyFrameShowIcon]);
    radial->SetButtonText(RadialDirection::kUp, active ? "Turn Off Frames" : "Turn On Frames");
}

void KeyFrameToolLogic::Init(const pugi::xml_node& /*element*/)
{
    if (TQ::GLEntryPointsLoaded())
        for (size_t i = 0; i < m_icons.size(); ++i)
            m_icons[i] = TextureManager::GetInstance().GetTexture(kKeyFrameIconFiles[i], false);
    RadialMenuComponent* radial = GetTool()->GetRadialMenu();
    KeyFrameManager* keyFrames = Manager();
    if (!radial || !keyFrames)
        return;
    m_framesShown = keyFrames->GetAreKeyFramesActive();
    ShowFramesButton(m_framesShown);
    radial->SetButtonCallback(RadialDirection::kUp, RadialMenuComponent::OnRelease, [this] {
        KeyFrameManager* manager = Manager();
        const bool active = !manager->GetAreKeyFramesActive();
        manager->SetAreKeyFramesActive(active);
        // Remembered as shown, so that a later switch from elsewhere is seen.
        m_framesShown = active;
        ShowFramesButton(active);
    });

    radial->SetButtonIcon(RadialDirection::kDown, m_icons[kKeyFrameCaptureIcon]);
    radial->SetButtonText(RadialDirection::kDown, "Copy Previous Keyframe");
    radial->SetButtonCallback(RadialDirection::kDown, RadialMenuComponent::OnRelease,
                              [this] { CopyPreviousKeyFrame(); });

    const auto stop = [this] { m_movingForward = m_movingBack = false; };
    radial->SetButtonIcon(RadialDirection::kRight, m_icons[kKeyFrameNextIcon]);
    radial->SetButtonText(RadialDirection::kRight, "Increase Place On Timeline");
    radial->SetButtonCallback(RadialDirection::kRight, RadialMenuComponent::OnSelect, [this] {
        m_movingForward = true;
        m_scrubTime = 0.0f;
    });
    radial->SetButtonCallback(RadialDirection::kRight, RadialMenuComponent::OnDeselect, stop);
    radial->SetButtonCallback(RadialDirection::kRight, RadialMenuComponent::OnRelease, stop);

    radial->SetButtonIcon(RadialDirection::kLeft, m_icons[kKeyFramePreviousIcon]);
    radial->SetButtonText(RadialDirection::kLeft, "Decrease Place On Timeline");
    radial->SetButtonCallback(RadialDirection::kLeft, RadialMenuComponent::OnSelect, [this] {
        m_movingBack = true;
        m_scrubTime = 0.0f;
    });
    radial->SetButtonCallback(RadialDirection::kLeft, RadialMenuComponent::OnDeselect, stop);
    radial->SetButtonCallback(RadialDirection::kLeft, RadialMenuComponent::OnRelease, stop);
}

void KeyFrameToolLogic::Update(float seconds)
{
    KeyFrameManager* keyFrames = Manager();
    if (!keyFrames)
        return;
    // The host, a peer or the other hand may have switched the key frames.
    if (m_framesShown != keyFrames->GetAreKeyFramesActive())
    {
        m_framesShown = !m_framesShown;
        ShowFramesButton(m_framesShown);
    }
    m_scrubTime += seconds;
    const int32_t step = ScrubStep(m_movingForward, m_movingBack, m_scrubTime);
    if (m_moveMode)
        keyFrames->SetTimeAndMoveKeyFrame(kUserTrack, OffsetKeyFrameTime(keyFrames->GetTime(), step));
    else
        keyFrames->SetTime(OffsetKeyFrameTime(keyFrames->GetTime(), step), false);
    if (step != 0)
        RefreshMenu();
}
