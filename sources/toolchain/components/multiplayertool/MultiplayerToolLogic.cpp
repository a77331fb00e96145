#include "toolchain/components/multiplayertool/MultiplayerToolLogic.h"

#include "core/Core.h"
#include "datalibraries/SupplementalLibrary.h"
#include "inworld/ConfettiManager.h"
#include "inworld/Podium.h"
#include "menustates/MenuStateMachine.h"
#include "multiplayer/MultiplayerClient.h"
#include "narration/player/NarrationPlayer.h"
#include "slides/Preview.h"
#include "slides/SupplementalFileManager.h"
#include "toolchain/RadialMenuTexts.h"
#include "toolchain/Tool.h"
#include "toolchain/components/radialmenu/RadialMenuComponent.h"
#include "tqframework/GLHelpers.h"
#include "tqframework/tqtexture/TextureManager.h"

namespace
{
constexpr int kMultiplayerToolConnected = 2;
constexpr int kMultiplayerToolSlidesMode = 1;
// Bit 1 of a button's state word: pressed.
constexpr int32_t kMultiplayerToolPressedBit = 2;
} // namespace

MultiplayerToolLogic::MultiplayerToolLogic(Tool* tool) : ToolComponent(tool)
{
    if (TQ::GLEntryPointsLoaded())
    {
        TextureManager& textures = TextureManager::GetInstance();
        m_confettiIcon = textures.GetTexture("confetti.pvr", false);
        m_nextIcon = textures.GetTexture("next_icon.pvr", false);
        m_previousIcon = textures.GetTexture("previous_icon.pvr", false);
        m_micOffIcon = textures.GetTexture("micOff.pvr", false);
        m_micOnIcon = textures.GetTexture("micOn.pvr", false);
    }
}

MultiplayerToolLogic::~MultiplayerToolLogic() = default;

void MultiplayerToolLogic::Init(const pugi::xml_node& /*element*/)
{
    RadialMenuComponent* radial = GetTool()->GetRadialMenu();
    if (!radial)
        return;
    radial->SetButtonIcon(RadialDirection::kRight, m_nextIcon);
    radial->SetButtonCallback(RadialDirection::kRight, RadialMenuComponent::OnRelease, [this] { OnNextSlide(); });
    radial->SetButtonText(RadialDirection::kRight, "Next Slide");
    radial->SetButtonIcon(RadialDirection::kLeft, m_previousIcon);
    radial->SetButtonCallback(RadialDirection::kLeft, RadialMenuComponent::OnRelease, [this] { OnPreviousSlide(); });
    radial->SetButtonText(RadialDirection::kLeft, "Previous Slide");
}

void MultiplayerToolLogic::SetPodiumMode(std::function<int()> getMode, std::function<void(int)> setMode)
{
    m_getPodiumMode = std::move(getMode);
    m_setPodiumMode = std::move(setMode);
}

bool MultiplayerToolLogic::IsRestricted() const
{
    const Core* core = GetTool()->GetCore();
    const MultiplayerClient* client = core ? core->GetMultiplayerClient() : nullptr;
    return !client || client->GetState() != kMultiplayerToolConnected;
}

std::string MultiplayerToolLogic::CurrentSlide() const
{
    const Core* core = GetTool()->GetCore();
    if (!core || !core->GetSupplementalFileManager() || !core->GetSupplementalLibrary())
        return {};
    const int index = core->GetSupplementalFileManager()->GetSlideIndex();
    const std::vector<boost::filesystem::path> files = core->GetSupplementalLibrary()->GetActiveFilesList();
    if (index < 0 || static_cast<size_t>(index) >= files.size())
        return {};
    return files[static_cast<size_t>(index)].string();
}

std::string MultiplayerToolLogic::CurrentCard() const
{
    const Core* core = GetTool()->GetCore();
    if (!core || !core->GetSupplementalFileManager() || !core->GetSupplementalLibrary())
        return {};
    const int index = core->GetSupplementalFileManager()->GetSlideIndex();
    const std::vector<boost::filesystem::path> files = core->GetSupplementalLibrary()->GetActiveFilesList();
    if (index < 0 || static_cast<size_t>(index) >= files.size())
        return {};
    const boost::filesystem::path& file = files[static_cast<size_t>(index)];
    return SupplementalLibrary::GetFileFormat(file) == SupplementalLibrary::ZVC ? file.string() : std::string();
}

bool MultiplayerToolLogic::ButtonPressed(TQ::VR::IControllerPtr /*controller*/, TQ::VR::IControllerPtr /*other*/,
                                         TQ::VR::IController::Button button)
{
    Core* core = GetTool()->GetCore();
    ConfettiManager* confetti = core ? core->GetConfettiManager() : nullptr;
    MultiplayerClient* client = core ? core->GetMultiplayerClient() : nullptr;
    switch (button)
    {
    case TQ::VR::IController::Trigger:
        if (confetti)
            confetti->SetController(GetTool()->GetController());
        return true;
    case TQ::VR::IController::Grip:
        if (confetti)
            confetti->SetController(nullptr);
        if (client && client->IsActiveState())
            client->UpdateConfetti({0.0, GetTool()->GetHandFlag()});
        return false;
    case TQ::VR::IController::Pad:
    {
        const std::string card = CurrentCard();
        if (!card.empty() && card != m_declinedCard)
        {
            m_isCardPromptDone = false;
            m_declinedCard.clear();
        }
        m_isMenuDirty = true;
        return true;
    }
    default:
        return false;
    }
}

bool MultiplayerToolLogic::ButtonReleased(TQ::VR::IControllerPtr /*controller*/, TQ::VR::IControllerPtr /*other*/,
                                          TQ::VR::IController::Button button)
{
    switch (button)
    {
    case TQ::VR::IController::Pad:
        if (!m_isCardPromptDone)
            return false;
        SetMuteButton();
        return true;
    case TQ::VR::IController::Trigger:
        StopAiming();
        return true;
    default:
        return false;
    }
}

void MultiplayerToolLogic::StopAiming()
{
    Core* core = GetTool()->GetCore();
    ConfettiManager* confetti = core ? core->GetConfettiManager() : nullptr;
    if (confetti && confetti->GetController() && confetti->GetController() == GetTool()->GetController())
        confetti->SetController(nullptr);
    MultiplayerClient* client = core ? core->GetMultiplayerClient() : nullptr;
    if (client && client->IsActiveState())
        client->UpdateConfetti({0.0, GetTool()->GetHandFlag()});
}

void MultiplayerToolLogic::Update(float /*seconds*/)
{
    Core* core = GetTool()->GetCore();
    ConfettiManager* confetti = core ? core->GetConfettiManager() : nullptr;
    const TQ::VR::IControllerPtr& controller = GetTool()->GetController();
    if (confetti && controller && confetti->GetController() == controller)
    {
        // A release the device never reported still ends the aiming.
        const std::vector<int32_t>& states = controller->GetButtonStates();
        const size_t trigger = static_cast<size_t>(TQ::VR::IController::Trigger);
        if (trigger >= states.size() || (states[trigger] & kMultiplayerToolPressedBit) == 0)
            confetti->SetController(nullptr);
    }
    if (m_isMenuDirty)
        UpdateRadialMenu();
}

void MultiplayerToolLogic::SetMuteButton()
{
    RadialMenuComponent* radial = GetTool()->GetRadialMenu();
    const Core* core = GetTool()->GetCore();
    const MultiplayerClient* client = core ? core->GetMultiplayerClient() : nullptr;
    if (!radial)
        return;
    const bool muted = client && client->GetIsMuted();
    radial->SetButtonText(RadialDirection::kDown, muted ? "Unmute" : "Mute");
    radial->SetButtonIcon(RadialDirection::kDown, muted ? m_micOnIcon : m_micOffIcon);
}

void MultiplayerToolLogic::SetNormalButtons()
{
    RadialMenuComponent* radial = GetTool()->GetRadialMenu();
    if (!radial)
        return;
    radial->SetButtonCallback(RadialDirection::kUp, RadialMenuComponent::OnRelease, [this] { OnPartyMode(); });
    radial->SetButtonIcon(RadialDirection::kUp, m_confettiIcon);
    radial->SetButtonText(RadialDirection::kUp, "Party Mode");
    radial->SetButtonCallback(RadialDirection::kDown, RadialMenuComponent::OnRelease, [this] { OnToggleMute(); });
    SetMuteButton();
}

void MultiplayerToolLogic::UpdateRadialMenu()
{
    const std::string card = CurrentCard();
    Core* core = GetTool()->GetCore();
    MenuStateMachine* menus = core ? core->GetMenuStateMachine() : nullptr;
    if (card.empty() || m_isCardPromptDone || !menus)
    {
        SetNormalButtons();
        m_isCardPromptDone = true;
    }
    else
    {
        std::weak_ptr<bool> alive = m_alive;
        menus->ShowPrompt(
            kCardPromptText, kCardPromptTitle, "Cancel", "Launch", "",
            [this, alive] {
                if (!alive.expired())
                    OnCardPromptCancel();
            },
            [this, alive] {
                if (!alive.expired())
                    OnCardPromptLaunch();
            },
            {}, nullptr);
    }
    m_isMenuDirty = false;
}

void MultiplayerToolLogic::StepSlide(bool next)
{
    const Core* core = GetTool()->GetCore();
    if (m_getPodiumMode && m_setPodiumMode)
    {
        if (m_getPodiumMode() != kMultiplayerToolSlidesMode)
            m_setPodiumMode(kMultiplayerToolSlidesMode);
    }
    else if (Podium* podium = core ? core->GetPodium() : nullptr; podium && podium->GetMode() != kMultiplayerToolSlidesMode)
        podium->SetMode(kMultiplayerToolSlidesMode);
    if (Preview* preview = core ? core->GetPreview() : nullptr)
    {
        if (next)
            preview->Next();
        else
            preview->Previous();
    }
    m_declinedCard.clear();
    m_isMenuDirty = true;
    m_isCardPromptDone = false;
}

void MultiplayerToolLogic::OnNextSlide()
{
    StepSlide(true);
}

void MultiplayerToolLogic::OnPreviousSlide()
{
    StepSlide(false);
}

void MultiplayerToolLogic::OnToggleMute()
{
    Core* core = GetTool()->GetCore();
    MultiplayerClient* client = core ? core->GetMultiplayerClient() : nullptr;
    if (!client)
        return;
    client->SetIsMuted(!client->GetIsMuted());
    client->SetAreMenusDirty({true, true});
}

void MultiplayerToolLogic::OnPartyMode()
{
    Core* core = GetTool()->GetCore();
    MultiplayerClient* client = core ? core->GetMultiplayerClient() : nullptr;
    ConfettiManager* confetti = core ? core->GetConfettiManager() : nullptr;
    if (client && client->IsActiveState())
    {
        client->UpdatePartyMode(client->GetTime());
        const NarrationPlayer* player = core->GetNarrationPlayer();
        if (player && player->GetState() == NarrationPlayer::Recording && confetti)
            confetti->ShootConfetti();
        return;
    }
    if (confetti)
        confetti->ShootConfetti();
}

void MultiplayerToolLogic::OnCardPromptCancel()
{
    m_isMenuDirty = true;
    m_isCardPromptDone = true;
    m_declinedCard = CurrentSlide();
}

void MultiplayerToolLogic::OnCardPromptLaunch()
{
    m_isMenuDirty = true;
    m_declinedCard.clear();
    const std::string card = CurrentCard();
    const Core* core = GetTool()->GetCore();
    if (card.empty() || !core || !core->GetSupplementalFileManager())
        return;
    core->GetSupplementalFileManager()->LaunchZVC(card);
    m_isCardPromptDone = false;
}
