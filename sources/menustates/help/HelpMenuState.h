#pragma once

#include "menustates/MenuState.h"

#include <array>
#include <cstdint>
#include <memory>

class GUIElement;
class IMenuHost;
class ITrainingPresentations;

// The help menu: a list of training topics, each playing a recorded training
// presentation, and the way to the online tutorials in the desktop browser.
class HelpMenuState : public MenuState
{
public:
    static constexpr uint8_t kType = 6;
    static constexpr float kTopicPitch = 85.0f;
    // The setting that holds the address of the online tutorials.
    static constexpr const char* kTutorialsAddressKey = "onlineTutorialsAddress";

    struct Topic
    {
        const char* title;
        const char* file;
    };
    static constexpr std::array<Topic, 6> kTopics = {{
        {"Introduction", "Introduction.zvp"},
        {"Basic Controls", "Basic Controls.zvp"},
        {"Menu Management", "Menu Management.zvp"},
        {"Visualization Menu", "Visualization Menu.zvp"},
        {"Tools and Tool Menus", "Tools and Tool Menus.zvp"},
        {"Delete Mode", "Delete Mode.zvp"},
    }};

    HelpMenuState(MenuStateMachine* machine, ITrainingPresentations& presentations);
    ~HelpMenuState() override;

    void Enter() override;
    uint8_t GetType() const override { return kType; }
    bool IsMenuPanel() const override { return true; }

    // Opens the configured tutorials page in the desktop browser and tells the user;
    // a page that cannot be opened is logged instead.
    static void OpenOnlineTutorials(IMenuHost& host);

private:
    void BuildTopics();
    void PlayTopic(const std::string& path);
    void AskForOnlineTutorials();

    ITrainingPresentations& m_presentations;
    std::unique_ptr<GUIElement> m_topicTemplate;
};
