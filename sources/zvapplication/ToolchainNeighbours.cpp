#include "zvapplication/ToolchainNeighbours.h"

#include "toolchain/Toolchain.h"

#include "core/Core.h"
#include "core/CoreSharedAnswers.h"
#include "inworld/ConfettiManager.h"
#include "inworld/FlipMenu.h"
#include "inworld/Wristwatch.h"
#include "inworld/ImageArc.h"
#include "inworld/LabelTextureFactory.h"
#include "inworld/Tablet.h"
#include "keyframes/KeyFrameManager.h"
#include "menustates/MenuStateMachine.h"
#include "narration/player/NarrationPlayer.h"
#include "virtualdisplay/VirtualDisplay.h"

namespace
{
// The user's key frames; track 0 is the intro fly-through.
constexpr int32_t kWorldStateTrack = 1;
} // namespace

ToolchainServices ToolchainNeighbours::Services()
{
    ToolchainServices services;
    services.selection = this;
    services.virtualDisplay = this;
    services.playback = this;
    services.session = &m_session;
    services.labelTextures = m_core.GetLabelTextureFactory();
    services.exhibitMode = this;
    services.imageArc = this;
    services.tablet = this;
    services.radialPanels = this;
    services.geometrySharing = &m_geometrySharing;
    services.confetti = this;
    services.wrist = this;
    services.flipMenu = this;
    services.studio = &m_studio;
    services.podium = &m_podium;
    return services;
}

void ToolchainNeighbours::SelectTool(bool hand, const std::string& name)
{
    if (MenuStateMachine* menus = m_core.GetMenuStateMachine())
        menus->SelectTool(hand, name);
}

void ToolchainNeighbours::SetControllers(TQ::VR::IControllerPtr hand1, TQ::VR::IControllerPtr hand0)
{
    if (VirtualDisplay* display = m_core.GetVirtualDisplay())
        display->SetControllers(std::move(hand1), std::move(hand0));
}

int ToolchainNeighbours::GetNarrationState() const
{
    return CoreSharedAnswers(m_core).GetNarrationState();
}

bool ToolchainNeighbours::IsKeyFrameCapturing() const
{
    const KeyFrameManager* keyFrames = m_core.GetKeyFrameManager();
    return keyFrames && keyFrames->GetIsCapturing();
}

void ToolchainNeighbours::SetPlayIntroSequence(bool play)
{
    if (KeyFrameManager* keyFrames = m_core.GetKeyFrameManager())
        keyFrames->SetPlayIntroSequence(play);
}

void ToolchainNeighbours::PauseNarration()
{
    if (NarrationPlayer* player = m_core.GetNarrationPlayer())
        player->PausePlaying();
}

void ToolchainNeighbours::RecordWorldStateKeyFrame()
{
    KeyFrameManager* keyFrames = m_core.GetKeyFrameManager();
    if (!keyFrames || !keyFrames->GetAreKeyFramesActive())
        return;
    const KeyFrameSpan span = keyFrames->GetKeyFrameTime(kWorldStateTrack);
    const std::shared_ptr<ITrack> track = keyFrames->GetKeyFrameTrack(kWorldStateTrack);
    if (track && (span.start != -1 || span.hold != -1))
        track->AddKeyFrameWithState(span.start, span.hold, false);
}

bool ToolchainNeighbours::GetIsExhibitMode() const
{
    const ScreenSaver* screenSaver = m_core.GetScreenSaver();
    return screenSaver && screenSaver->GetIsExhibitMode();
}

void ToolchainNeighbours::ShootConfetti()
{
    if (ConfettiManager* confetti = m_core.GetConfettiManager())
        confetti->ShootConfetti();
}

void ToolchainDefaultTools::SelectDefaultTools()
{
    if (const std::shared_ptr<Toolchain> toolchain = m_toolchain.lock())
        toolchain->SelectDefaultTools();
}

void ToolchainNeighbours::SetPrimaryControllerPosition(const glm::vec3& position)
{
    if (ImageArc* arc = m_core.GetImageArc())
        arc->SetPrimaryControllerPosition(position);
}

void ToolchainNeighbours::SetSecondaryControllerPosition(const glm::vec3& position)
{
    if (ImageArc* arc = m_core.GetImageArc())
        arc->SetSecondaryControllerPosition(position);
}

void ToolchainNeighbours::SetPressHand(int hand)
{
    if (ImageArc* arc = m_core.GetImageArc())
        arc->SetPressHand(hand);
}

void ToolchainNeighbours::SetPressPosition(const glm::vec3& position)
{
    if (ImageArc* arc = m_core.GetImageArc())
        arc->SetPressPosition(position);
}

bool ToolchainNeighbours::GetIsEnabled() const
{
    const Tablet* tablet = m_core.GetTablet();
    return tablet && tablet->GetIsEnabled();
}

DisplayIntersection ToolchainNeighbours::GetIntersection(const TQ::VR::IControllerPtr& controller)
{
    const Tablet* tablet = m_core.GetTablet();
    return tablet ? tablet->GetIntersection(controller) : DisplayIntersection();
}

void ToolchainNeighbours::CursorDown(const DisplayIntersection& hit)
{
    if (Tablet* tablet = m_core.GetTablet())
        tablet->CursorDown(hit);
}

void ToolchainNeighbours::CursorUp(const DisplayIntersection& hit)
{
    if (Tablet* tablet = m_core.GetTablet())
        tablet->CursorUp(hit);
}

void ToolchainNeighbours::CursorMove(const DisplayIntersection& hit)
{
    if (Tablet* tablet = m_core.GetTablet())
        tablet->CursorMove(hit);
}

void ToolchainNeighbours::SetRadialMenuPanel(GUIElement* panel, bool hand)
{
    if (MenuStateMachine* menus = m_core.GetMenuStateMachine())
        menus->SetRadialMenuPanel(panel, hand);
}

void ToolchainNeighbours::ReleaseRadialMenuPanel(const GUIElement* panel)
{
    if (MenuStateMachine* menus = m_core.GetMenuStateMachine())
        menus->ReleaseRadialMenuPanel(panel);
}

void ToolchainNeighbours::PlaceOnWrist(const glm::mat4& wrist)
{
    Wristwatch* watch = m_core.GetWristwatch();
    if (!watch)
        return;
    watch->PlaceOnWrist(wrist);
    if (FlipMenu* menu = m_core.GetFlipMenu())
        menu->SetTransform(watch->GetTransform());
}

void ToolchainNeighbours::SetEnabled(bool enabled)
{
    if (FlipMenu* menu = m_core.GetFlipMenu())
        menu->SetEnabled(enabled);
}
