#pragma once

#include "toolchain/ToolComponent.h"

#include <functional>
#include <memory>
#include <string>

namespace TQ
{
class Texture;
}

// The logic of the multiplayer tool: the radial menu steps through the active slides
// (asking first whether to launch the project of a card slide), mutes the microphone
// and fires party mode; the trigger aims confetti while held. The tool is usable
// only while joined to a session. Frame thread only.
class MultiplayerToolLogic : public ToolComponent
{
public:
    static constexpr const char* kCardPromptText =
        "Are you sure you want to launch the project associated with this card?";
    static constexpr const char* kCardPromptTitle = "Launch project?";

    explicit MultiplayerToolLogic(Tool* tool);
    ~MultiplayerToolLogic() override;

    bool ButtonPressed(TQ::VR::IControllerPtr controller, TQ::VR::IControllerPtr other,
                       TQ::VR::IController::Button button) override;
    bool ButtonReleased(TQ::VR::IControllerPtr controller, TQ::VR::IControllerPtr other,
                        TQ::VR::IController::Button button) override;
    // Sets the slide steps of the radial menu's left and right buttons.
    void Init(const pugi::xml_node& element) override;
    void Update(float seconds) override;
    bool IsHidden() const override { return false; }
    bool IsRestricted() const override;

    // The normal up and down buttons, or the card prompt for a card slide.
    void UpdateRadialMenu();

    // The radial buttons' actions and the prompt's answers.
    void OnNextSlide();
    void OnPreviousSlide();
    void OnToggleMute();
    void OnPartyMode();
    void OnCardPromptCancel();
    void OnCardPromptLaunch();

    // The podium's mode (1 shows the slides); unset, the slide steps switch Core's
    // podium.
    void SetPodiumMode(std::function<int()> getMode, std::function<void(int)> setMode);

    bool IsCardPromptDone() const { return m_isCardPromptDone; }
    bool IsMenuDirty() const { return m_isMenuDirty; }
    const std::string& GetDeclinedCard() const { return m_declinedCard; }

private:
    // The current slide's path in the active list; empty when no slide is current.
    std::string CurrentSlide() const;
    // The same when that slide is a card, else empty.
    std::string CurrentCard() const;
    void StepSlide(bool next);
    void SetNormalButtons();
    void SetMuteButton();
    void StopAiming();

    bool m_isCardPromptDone = true;
    bool m_isMenuDirty = true;
    std::string m_declinedCard;
    std::function<int()> m_getPodiumMode;
    std::function<void(int)> m_setPodiumMode;
    std::shared_ptr<TQ::Texture> m_confettiIcon;
    std::shared_ptr<TQ::Texture> m_nextIcon;
    std::shared_ptr<TQ::Texture> m_previousIcon;
    std::shared_ptr<TQ::Texture> m_micOffIcon;
    std::shared_ptr<TQ::Texture> m_micOnIcon;
    // Prompt answers arriving after the tool has gone find this expired.
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};
