#include "toolchain/components/narratortool/NarratorToolLogic.h"

#include "audio/AudioScene.h"
#include "core/Core.h"
#include "geometryrenderer/GeometryRenderer.h"
#include "inworld/Podium.h"
#include "inworld/LabelTextureFactory.h"
#include "keyframes/KeyFrameManager.h"
#include "menustates/MenuStateMachine.h"
#include "multiplayer/MultiplayerClient.h"
#include "narration/player/NarrationPlayer.h"
#include "presentations/player/PresentationManager.h"
#include "slides/Preview.h"
#include "toolchain/RadialMenuTexts.h"
#include "toolchain/Tool.h"
#include "toolchain/components/narratortool/NarrationRecordingName.h"
#include "toolchain/components/narratortool/NarratorToolMenuHandler.h"
#include "toolchain/components/radialmenu/RadialMenuComponent.h"
#include "tqframework/logging/Logging.h"
#include "tqframework/tqtextengine/TextEngine.h"
#include "tqframework/tqtexture/TextureManager.h"
#include "virtualdisplay/VirtualDisplay.h"
#include "vrselector/VRSelector.h"

#include <glm/mat4x4.hpp>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>

namespace
{
// Radial callback kinds: on the confirming release, and every frame while selected.
constexpr int kNarratorOnRelease = 2;
constexpr int kNarratorWhileSelected = 3;
constexpr float kNarratorFastForward = 3.0f;
constexpr float kNarratorMeterSpacing = 0.025f;
constexpr float kNarratorMeterBase = 0.001f;
constexpr float kNarratorMeterMax = 0.1f;
constexpr float kNarratorVertexSize = 0.01f;
constexpr float kNarratorLabelSize = 0.00025f;
const glm::ivec4 kNarratorMeterLow(200, 0, 0, 255);
const glm::ivec4 kNarratorMeterHigh(0, 200, 0, 255);
const glm::ivec4 kNarratorBlack(0, 0, 0, 255);
// The hand views of the virtual display: 11 for hand 1, 10 for hand 0.
constexpr int kNarratorHand1View = 11;
constexpr int kNarratorHand0View = 10;
// The podium's mode that shows the slide strip.
constexpr int kNarratorSlidesMode = 1;

// The flag of this hand in a pair: the first for hand 1.
bool& NarratorHandFlag(std::pair<bool, bool>& pair, bool hand1)
{
    return hand1 ? pair.first : pair.second;
}
} // namespace

NarratorToolLogic::NarratorToolLogic(Tool* tool) : ToolComponent(tool) {}

NarratorToolLogic::~NarratorToolLogic() = default;

NarratorToolMenuHandler* NarratorToolLogic::Menu() const
{
    return dynamic_cast<NarratorToolMenuHandler*>(GetTool()->GetMenuHandler());
}

void NarratorToolLogic::Init(const pugi::xml_node& /*element*/)
{
    TextureManager& textures = TextureManager::GetInstance();
    m_playPauseIcons = {textures.GetTexture("playIcon.pvr", false), textures.GetTexture("pauseIcon.pvr", false)};
    m_captureStopIcons = {textures.GetTexture("captureIcon.pvr", false), textures.GetTexture("stopIcon.pvr", false)};
    m_nextIcon = textures.GetTexture("next_icon.pvr", false);
    m_previousIcon = textures.GetTexture("previous_icon.pvr", false);
    m_onPlayPause = {[this] { Play(); }, [this] { Pause(); }};
    m_onRecordStop = {[this] { Record(); }, [this] { Stop(); }};
    m_onFastForward = [this] { FastForward(); };
    m_onNextSlide = [this] { NextSlide(); };
    m_onPreviousSlide = [this] { PreviousSlide(); };
    // The prompt answers run as later jobs: one that comes after the tool has gone
    // does nothing.
    std::weak_ptr<bool> alive = m_alive;
    m_onSave = [this, alive] {
        if (!alive.expired())
            Save();
    };
    m_onDiscard = [this, alive] {
        if (!alive.expired())
            Discard();
    };
    if (RadialMenuComponent* radial = GetTool()->GetRadialMenu())
    {
        radial->SetButtonIcon(RadialDirection::kRight, m_nextIcon);
        radial->SetButtonCallback(RadialDirection::kRight, kNarratorOnRelease, m_onNextSlide);
        radial->SetButtonText(RadialDirection::kRight, "Next Slide");
        radial->SetButtonIcon(RadialDirection::kLeft, m_previousIcon);
        radial->SetButtonCallback(RadialDirection::kLeft, kNarratorOnRelease, m_onPreviousSlide);
        radial->SetButtonText(RadialDirection::kLeft, "Previous Slide");
    }
}

std::string NarratorToolLogic::TimeText(int elapsed, int total)
{
    char text[128];
    std::snprintf(text, sizeof(text), kTimeFormat, elapsed / 60, elapsed % 60, total / 60, total % 60);
    return text;
}

std::array<float, NarratorToolLogic::kMeterBars> NarratorToolLogic::MeterHeights(int amplitude)
{
    const float a = float(std::max(amplitude, 1));
    std::array<float, kMeterBars> heights{};
    for (size_t i = 0; i < heights.size(); ++i)
        heights[i] = std::min(a * kMeterWeights[i] + kNarratorMeterBase, kNarratorMeterMax);
    return heights;
}

std::pair<int, int> NarratorToolLogic::ElapsedAndTotal() const
{
    const Core* core = GetTool()->GetCore();
    NarrationPlayer* player = core ? core->GetNarrationPlayer() : nullptr;
    if (!player)
        return {0, 0};
    const PresentationManager* presentations = core->GetPresentationManager();
    const std::string narration = player->GetPlayingNarrationName();
    if (presentations && presentations->GetState() == 1)
    {
        int elapsed = 0;
        if (!narration.empty())
            elapsed = int(player->GetElapsedSeconds() + double(presentations->GetElapsedPresentationTime(narration)));
        return {elapsed, presentations->GetCurrentPlayingPresentationDuration()};
    }
    return {int(player->GetElapsedSeconds()), player->GetRecordingDurationSeconds(narration)};
}

std::string NarratorToolLogic::RecordingName() const
{
    return NarrationRecordingName(GetTool()->GetCore());
}

void NarratorToolLogic::Play()
{
    const Core* core = GetTool()->GetCore();
    NarrationPlayer* player = core ? core->GetNarrationPlayer() : nullptr;
    if (!player)
        return;
    if (player->GetState() == NarrationPlayer::Paused)
    {
        player->ResumePlaying();
        return;
    }
    const NarratorToolMenuHandler* menu = Menu();
    const std::string name = menu ? menu->GetSelectedName() : std::string();
    if (menu && menu->IsSelectedPresentation())
    {
        if (PresentationManager* presentations = core->GetPresentationManager())
            presentations->PlayPresentation(name, 0);
    }
    else
        player->Play(name);
}

void NarratorToolLogic::Pause()
{
    const Core* core = GetTool()->GetCore();
    if (NarrationPlayer* player = core ? core->GetNarrationPlayer() : nullptr)
        player->PausePlaying();
}

void NarratorToolLogic::Record()
{
    const Core* core = GetTool()->GetCore();
    NarrationPlayer* player = core ? core->GetNarrationPlayer() : nullptr;
    if (!player)
        return;
    // Connected to a session, or paused in one: the session owns the stream.
    if (const MultiplayerClient* client = core->GetMultiplayerClient())
        if (client->GetState() == MultiplayerClient::Connected || client->GetState() == MultiplayerClient::Paused)
            return;
    player->RecordWithCountdown(RecordingName());
}

void NarratorToolLogic::Stop()
{
    const Core* core = GetTool()->GetCore();
    NarrationPlayer* player = core ? core->GetNarrationPlayer() : nullptr;
    if (!player)
        return;
    const int state = player->GetState();
    if (state == NarrationPlayer::Recording)
        player->StopRecording();
    else if (state == NarrationPlayer::Playing || state == NarrationPlayer::Paused)
    {
        player->StopPlaying();
        PresentationManager* presentations = core->GetPresentationManager();
        if (presentations && presentations->GetState() == 1)
            presentations->StopPlaying(false);
    }
}

void NarratorToolLogic::FastForward()
{
    const Core* core = GetTool()->GetCore();
    NarrationPlayer* player = core ? core->GetNarrationPlayer() : nullptr;
    const KeyFrameManager* keyFrames = core ? core->GetKeyFrameManager() : nullptr;
    if (!player || (keyFrames && keyFrames->GetIsCapturing()))
        return;
    player->SetNextTimeMultiplier(kNarratorFastForward);
    player->SetFastForwardPressed(true);
}

void NarratorToolLogic::StepSlide(bool next)
{
    const Core* core = GetTool()->GetCore();
    const NarrationPlayer* player = core ? core->GetNarrationPlayer() : nullptr;
    if (!player || player->GetState() == NarrationPlayer::Playing)
        return;
    // The slide strip becomes the podium's current preview first.
    if (Podium* podium = core->GetPodium(); podium && podium->GetMode() != kNarratorSlidesMode)
        podium->SetMode(kNarratorSlidesMode);
    if (Preview* preview = core->GetPreview())
    {
        if (next)
            preview->Next();
        else
            preview->Previous();
    }
}

void NarratorToolLogic::NextSlide()
{
    StepSlide(true);
}

void NarratorToolLogic::PreviousSlide()
{
    StepSlide(false);
}

void NarratorToolLogic::Save()
{
    const Core* core = GetTool()->GetCore();
    NarrationPlayer* player = core ? core->GetNarrationPlayer() : nullptr;
    if (!player)
        return;
    player->SaveRecording();
    player->SetHidePrompt({true, true});
}

void NarratorToolLogic::Discard()
{
    const Core* core = GetTool()->GetCore();
    NarrationPlayer* player = core ? core->GetNarrationPlayer() : nullptr;
    if (!player)
        return;
    player->DiscardRecording();
    player->SetHidePrompt({true, true});
    if (NarratorToolMenuHandler* menu = Menu())
        menu->ClearSelection();
}

void NarratorToolLogic::UpdatePlayButton(bool show, bool play)
{
    RadialMenuComponent* radial = GetTool()->GetRadialMenu();
    if (!radial)
        return;
    const size_t k = play ? 0 : 1;
    radial->SetButtonIcon(RadialDirection::kUp, show ? m_playPauseIcons[k] : nullptr);
    radial->SetButtonCallback(RadialDirection::kUp, kNarratorOnRelease, show ? m_onPlayPause[k] : nullptr);
    radial->SetButtonText(RadialDirection::kUp, show ? (play ? "Play" : "Pause") : "");
}

void NarratorToolLogic::UpdateRecordButton(bool show, bool record)
{
    RadialMenuComponent* radial = GetTool()->GetRadialMenu();
    if (!radial)
        return;
    const size_t k = record ? 0 : 1;
    radial->SetButtonIcon(RadialDirection::kDown, show ? m_captureStopIcons[k] : nullptr);
    radial->SetButtonCallback(RadialDirection::kDown, kNarratorOnRelease, show ? m_onRecordStop[k] : nullptr);
    radial->SetButtonText(RadialDirection::kDown, show ? (record ? "Record" : "Stop") : "");
}

void NarratorToolLogic::UpdateSlideButtons()
{
    RadialMenuComponent* radial = GetTool()->GetRadialMenu();
    if (!radial)
        return;
    radial->SetButtonIcon(RadialDirection::kLeft, m_previousIcon);
    radial->SetButtonCallback(RadialDirection::kLeft, kNarratorOnRelease, m_onPreviousSlide);
    radial->SetButtonText(RadialDirection::kLeft, "Previous Slide");
    radial->SetButtonIcon(RadialDirection::kRight, m_nextIcon);
    radial->SetButtonCallback(RadialDirection::kRight, kNarratorOnRelease, m_onNextSlide);
    radial->SetButtonText(RadialDirection::kRight, "Next Slide");
}

void NarratorToolLogic::OnFastForward()
{
    RadialMenuComponent* radial = GetTool()->GetRadialMenu();
    if (!radial)
        return;
    radial->SetButtonIcon(RadialDirection::kLeft, nullptr);
    radial->SetButtonCallback(RadialDirection::kLeft, kNarratorWhileSelected, nullptr);
    radial->SetButtonText(RadialDirection::kLeft, "");
    radial->SetButtonIcon(RadialDirection::kRight, m_nextIcon);
    radial->SetButtonCallback(RadialDirection::kRight, kNarratorWhileSelected, m_onFastForward);
    radial->SetButtonText(RadialDirection::kRight, "Fast Forward");
}

void NarratorToolLogic::AskSaveNarration()
{
    const Core* core = GetTool()->GetCore();
    if (MenuStateMachine* menus = core ? core->GetMenuStateMachine() : nullptr)
        menus->ShowPrompt(kSaveQuestion, kSaveTitle, "Cancel", "Save", "", m_onDiscard, m_onSave, nullptr, nullptr);
}

void NarratorToolLogic::Draw(float seconds)
{
    const Core* core = GetTool()->GetCore();
    const TQ::VR::IControllerPtr& controller = GetTool()->GetController();
    GeometryRenderer* renderer = core ? core->GetGeometryRenderer() : nullptr;
    NarrationPlayer* player = core ? core->GetNarrationPlayer() : nullptr;
    if (!renderer || !controller || !player)
        return;
    const glm::vec3 tip = GetControllerTip(controller);
    const glm::mat4 orientation = GetControllerWorldOrientation(controller);
    const glm::vec3 x(orientation[0]);
    const glm::vec3 y(orientation[1]);
    const glm::vec3 z(orientation[2]);

    const MultiplayerClient* client = core->GetMultiplayerClient();
    if (!client || !client->GetIsMuted())
    {
        const AudioScene* scene = core->GetAudioScene();
        const std::array<float, kMeterBars> heights = MeterHeights(scene ? scene->GetCaptureAmplitude() : 0);
        for (int i = 0; i < kMeterBars; ++i)
        {
            const glm::vec3 base = tip + x * (kNarratorMeterSpacing * float(i - 2));
            renderer->AddVertex(base, kNarratorVertexSize, kNarratorMeterLow);
            renderer->AddVertex(base - z * heights[size_t(i)], kNarratorVertexSize, kNarratorMeterHigh);
            renderer->CommitLines();
        }
    }

    const int state = player->GetState();
    const VRSelector* selector = core->GetVRSelector();
    const VirtualDisplay* display = core->GetVirtualDisplay();
    const int view = GetTool()->GetHandFlag() ? kNarratorHand1View : kNarratorHand0View;
    if (selector && selector->ShouldUseVirtualDisplay() && display && display->IsViewVisible(view) &&
        (state == NarrationPlayer::Playing || state == NarrationPlayer::Paused))
    {
        const std::pair<int, int> times = ElapsedAndTotal();
        m_lastTimeText = TimeText(times.first, times.second);
        TextEngine& text = TextEngine::GetInstance();
        const int32_t style = text.GetFontStyleIndex("Large");
        const glm::ivec4 white(255, 255, 255, 255);
        glm::ivec2 size = text.MeasureString(m_lastTimeText, white, style);
        std::shared_ptr<TQ::Texture> texture;
        if (LabelTextureFactory* labels = core->GetLabelTextureFactory())
            texture = labels->GetLabelTexture(m_lastTimeText, glm::vec4(white), glm::vec4(kNarratorBlack), style, size,
                                              true);
        renderer->AddVertex(tip + y * 0.075f + z * 0.01f, kNarratorLabelSize, kNarratorBlack);
        renderer->SetTexture(texture, size, size / 2);
        renderer->CommitBillboards();
    }

    if (state == NarrationPlayer::Recording)
    {
        m_blinkTime += seconds;
        if (std::isnan(m_blinkTime) || m_blinkTime >= std::numeric_limits<float>::max())
            m_blinkTime = 0.0f;
        const int red = int(std::fabs(std::sin(m_blinkTime)) * 255.0f);
        renderer->AddVertex(tip - x * 0.1f - z * 0.005f, kNarratorVertexSize, glm::ivec4(red, 0, 0, 255));
        renderer->CommitPoints();
    }
}

void NarratorToolLogic::TakeHidePrompt()
{
    const Core* core = GetTool()->GetCore();
    NarrationPlayer* player = core ? core->GetNarrationPlayer() : nullptr;
    if (!player || !GetTool()->GetController())
        return;
    const bool hand1 = GetTool()->GetHandFlag();
    std::pair<bool, bool> hide = player->GetHidePrompt();
    bool& mine = NarratorHandFlag(hide, hand1);
    if (mine)
        if (VirtualDisplay* display = core->GetVirtualDisplay())
            display->SetViewVisible(hand1 ? kNarratorHand1View : kNarratorHand0View, false);
    mine = false;
    player->SetHidePrompt(hide);
}

void NarratorToolLogic::Update(float seconds)
{
    const Core* core = GetTool()->GetCore();
    NarrationPlayer* player = core ? core->GetNarrationPlayer() : nullptr;
    if (!player)
        return;
    const KeyFrameManager* keyFrames = core->GetKeyFrameManager();
    if (!keyFrames || !keyFrames->GetIsCapturing())
        Draw(seconds);

    UpdatePlayButton(true, true);
    UpdateRecordButton(true, true);
    TakeHidePrompt();

    const int state = player->GetState();
    switch (state)
    {
    case NarrationPlayer::Idle:
    {
        const NarratorToolMenuHandler* menu = Menu();
        UpdatePlayButton(menu && !menu->GetSelectedName().empty(), true);
        UpdateSlideButtons();
        break;
    }
    case NarrationPlayer::Recording:
        UpdateRecordButton(true, false);
        UpdatePlayButton(false, false);
        UpdateSlideButtons();
        break;
    case NarrationPlayer::Playing:
        UpdateRecordButton(true, false);
        UpdatePlayButton(true, false);
        OnFastForward();
        break;
    case NarrationPlayer::Paused:
        UpdateRecordButton(true, false);
        UpdatePlayButton(true, true);
        UpdateSlideButtons();
        break;
    case NarrationPlayer::Recorded:
        if (m_previousState != NarrationPlayer::Recorded)
            if (RadialMenuComponent* radial = GetTool()->GetRadialMenu())
                radial->SetOpen(GetTool()->GetHandFlag());
        AskSaveNarration();
        break;
    default:
        LogMessage(LogError, "Unhandled state in NarrationToolLogic::Update()");
        ZVLOG_LOCATION();
        break;
    }
    m_previousState = player->GetState();
}
