#include "menustates/help/HelpMenuState.h"

#include "configsettings/ConfigManager.h"
#include "menustates/MenuHost.h"
#include "menustates/MenuStateMachine.h"
#include "menustates/help/TrainingPresentations.h"
#include "platform/browser/DesktopBrowser.h"
#include "tqframework/logging/Logging.h"
#include "tqframework/tqgui/GUIElement.h"
#include "tqframework/tqgui/GUILabel.h"
#include "tqframework/tqgui/GUILoader.h"
#include "tqframework/tqgui/GUIScrollWindow.h"
#include "tqframework/tqgui/GUIWidget.h"

#include <boost/filesystem/path.hpp>

namespace
{
constexpr const char* kMenuFile = "HelpMenu.xml";
constexpr const char* kTopicFile = "HelpMenuButtonTemplate.xml";
constexpr const char* kTrainingFolder = "training/";
constexpr float kMissingTrainingSeconds = 4.0f;
} // namespace

HelpMenuState::HelpMenuState(MenuStateMachine* machine, ITrainingPresentations& presentations)
    : MenuState(machine), m_presentations(presentations),
      m_topicTemplate(GUILoader::GetInstance().LoadDOC(kTopicFile))
{
    if (!m_topicTemplate)
        LogMessage(LogError, "The template \"%s\" could not be loaded", kTopicFile);
}

HelpMenuState::~HelpMenuState()
{
    m_actions.clear();
}

void HelpMenuState::Enter()
{
    RegisterActionReceiver();
    m_document.reset(GUILoader::GetInstance().LoadDOC(kMenuFile));
    if (!m_document)
        LogMessage(LogError, "The menu \"%s\" could not be loaded", kMenuFile);
    else
        BuildTopics();

    BindAction("help_menu_action", [this](const TQ::BasicEvents::GUIAction& event) { PlayTopic(event.argument); });
    BindAction("help_exit", [this](const TQ::BasicEvents::GUIAction&) { GetMachine().PopState(); });
    BindAction("close_menu", [this](const TQ::BasicEvents::GUIAction&) {
        GetHost().HideVirtualDisplayView(MenuStateMachine::kMenuView);
    });
    BindAction("online_tutorials", [this](const TQ::BasicEvents::GUIAction&) { AskForOnlineTutorials(); });
}

void HelpMenuState::BuildTopics()
{
    auto* list = dynamic_cast<GUIScrollWindow*>(m_document->FindChild("ScrollList"));
    if (!list || !m_topicTemplate)
    {
        LogMessage(LogError, "The help menu lacks \"ScrollList\" or its topic template");
        return;
    }
    float top = 0.0f;
    for (const Topic& topic : kTopics)
    {
        std::unique_ptr<GUIElement> item(m_topicTemplate->CloneTree());
        // A loaded document fills its parent; the copy takes only the list's anchors.
        item->ClearLayoutAnchors();
        item->AddLayoutAnchor(LayoutAnchor::Left, LayoutAnchor::Abs, 0.0f);
        item->AddLayoutAnchor(LayoutAnchor::Top, LayoutAnchor::Pt, top);
        item->AddLayoutAnchor(LayoutAnchor::Right, LayoutAnchor::Abs, 0.0f);
        if (auto* label = dynamic_cast<GUILabel*>(item->FindChild("ButtonLabel")))
            label->SetText(topic.title, true);
        if (auto* button = dynamic_cast<GUIWidget*>(item->FindChild("Button")))
        {
            button->SetName(topic.title);
            button->SetArgument(std::string(kTrainingFolder) + topic.file);
        }
        list->AddChild(item.release());
        top += kTopicPitch;
    }
    list->SetScrollingLength(top);
    list->SetSnapInterval(kTopicPitch);
    if (TQ::EventManager* manager = GetEventManager())
        m_document->RegisterEvents(manager, MenuStateMachine::kMenuStateChannel);
}

void HelpMenuState::PlayTopic(const std::string& path)
{
    m_presentations.StopPlaying();
    GetHost().StopNarration();
    if (m_presentations.PlayPresentation(path))
        return;
    LogMessage(LogWarning, "The training presentation \"%s\" could not be played", path.c_str());
    // The user hears of it in the window, not only in the log.
    const std::string topic = boost::filesystem::path(path).stem().string();
    GetMachine().ShowMessage("The training \"" + topic + "\" is not installed", kMissingTrainingSeconds);
}

void HelpMenuState::AskForOnlineTutorials()
{
    // The answer runs after this click, when the menu may be gone: it keeps only
    // the host.
    IMenuHost* host = &GetHost();
    GetMachine().ShowPrompt("A browser window will be opened outside of VR.", "Open online tutorials?", "Cancel",
                            "Open", "", nullptr, [host] { OpenOnlineTutorials(*host); }, nullptr, nullptr);
}

void HelpMenuState::OpenOnlineTutorials(IMenuHost& host)
{
    const std::string address = ConfigManager::GetStringVariable(kTutorialsAddressKey);
    if (!TQ::Platform::DesktopBrowser::Get().OpenPage(address))
    {
        LogMessage(LogWarning, "The online tutorials at \"%s\" could not be opened", address.c_str());
        return;
    }
    host.ShowHudMessage("Browser window opened", 2000);
}
