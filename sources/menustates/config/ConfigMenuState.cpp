#include "menustates/config/ConfigMenuState.h"
#include "menustates/config/SettingsHost.h"

#include "menustates/MenuHost.h"
#include "menustates/MenuStateMachine.h"
#include "tqframework/logging/Logging.h"
#include "tqframework/tqgui/GUIElement.h"
#include "tqframework/tqgui/GUILabel.h"
#include "tqframework/tqgui/GUILoader.h"
#include "tqframework/tqgui/GUIScrollWindow.h"
#include "tqframework/tqgui/GUISlider.h"

#include <cstdio>
#include <limits>

namespace
{
struct TabInfo
{
    const char* button;
    const char* label;
    const char* plain;
    const char* selected;
    const char* document;
};

constexpr TabInfo kTabs[ConfigMenuState::kTabCount] = {
    {"button_generalTab", "GeneralLabel", "General", "<b>General</b>", "ConfigMenu_General.xml"},
    {"button_octreeTab", "OctreeLabel", "Rendering", "<b>Rendering</b>", "ConfigMenu_Octree.xml"},
    {"button_captureTab", "VideoLabel", "Video", "<b>Video</b>", "ConfigMenu_VideoCapture.xml"},
    {"button_audioTab", "AudioLabel", "Audio", "<b>Audio</b>", "ConfigMenu_Audio.xml"},
    {"button_controllerTab", "ControllerLabel", "Controller", "<b>Controller</b>", "ConfigMenu_Controller.xml"},
};

constexpr const char* kPage = "ScrollingList";
constexpr const char* kTabContent = "TabContent";
// The font style of the value labels next to sliders.
constexpr int kValueLabelStyle = 4;

void Colour(GUIElement* element, const char* variable)
{
    if (element)
        element->GetProxy().SetColor(GUILoader::GetInstance().GetColorVariable(variable));
}

void SetLabelText(GUIElement* element, const std::string& text)
{
    if (auto* label = dynamic_cast<GUILabel*>(element))
        label->SetText(text, true);
}
} // namespace

ConfigMenuState::ConfigMenuState(MenuStateMachine* machine, AudioScene* audio, ISettingsHost* settings)
    : MenuState(machine), m_audio(audio), m_neutralSettings(settings ? nullptr : std::make_unique<ISettingsHost>()),
      m_settings(settings ? settings : m_neutralSettings.get())
{
}

ConfigMenuState::~ConfigMenuState()
{
    // The page lent to the window belongs to its tab document: take it back before
    // either tree is deleted, so that each page is freed once.
    if (GUIElement* content = Element(kTabContent))
        content->UnregisterEvents();
    if (m_document)
        for (const std::unique_ptr<GUIElement>& tab : m_tabDocuments)
            if (GUIElement* page = tab ? tab->FindChild(kPage) : nullptr)
                m_document->RemoveChild(page);
}

void ConfigMenuState::Enter()
{
    RegisterActionReceiver();
    GUILoader& loader = GUILoader::GetInstance();
    m_document.reset(loader.LoadDOC("ConfigMenu.xml"));
    for (int tab = 0; tab < kTabCount; ++tab)
        m_tabDocuments[tab].reset(loader.LoadDOC(kTabs[tab].document));
    m_inputItemTemplate.reset(loader.LoadDOC("AudioInputListItem.xml"));
    m_outputItemTemplate.reset(loader.LoadDOC("AudioOutputListItem.xml"));
    if (!m_document)
        return;
    ClearTabSelection(true);
    GUIElement* button = Element(kTabs[kGeneralTab].button);
    Colour(button, "Background");
    if (button)
        SetLabelText(button->FindChild(kTabs[kGeneralTab].label), kTabs[kGeneralTab].selected);
    BindControls();
}

GUIElement* ConfigMenuState::Element(const char* name) const
{
    GUIElement* element = m_document ? m_document->FindChild(name) : nullptr;
    if (!element && m_document && m_reportedMissing.insert(name).second)
        LogMessage(LogError, "ConfigMenu.xml has no element \"%s\"", name);
    return element;
}

GUIElement* ConfigMenuState::TabElement(int tab, const char* name) const
{
    GUIElement* document = m_tabDocuments[tab].get();
    GUIElement* element = document ? document->FindChild(name) : nullptr;
    if (!element && document && m_reportedMissing.insert(std::string(kTabs[tab].document) + "/" + name).second)
        LogMessage(LogError, "%s has no element \"%s\"", kTabs[tab].document, name);
    return element;
}

void ConfigMenuState::SetLabel(const char* name, const std::string& text) const
{
    SetLabelText(Element(name), text);
}

void ConfigMenuState::ClearTabSelection(bool resetLabels)
{
    for (const TabInfo& tab : kTabs)
        Colour(Element(tab.button), "Transparent");
    if (resetLabels)
        for (const TabInfo& tab : kTabs)
            SetLabel(tab.label, tab.plain);
}

void ConfigMenuState::SelectTab(int tab)
{
    ClearTabSelection(true);
    GUIElement* button = Element(kTabs[tab].button);
    Colour(button, "Background");
    if (button)
        SetLabelText(button->FindChild(kTabs[tab].label), kTabs[tab].selected);
    m_currentTab = tab;
    BindControls();
}

void ConfigMenuState::BindControls()
{
    m_actions.clear();
    if (!m_document)
        return;
    GUIElement* content = Element(kTabContent);
    if (content)
    {
        content->UnregisterEvents();
        // Not deleted: the page belongs to its tab document.
        content->RemoveChildByName(kPage);
        if (GUIElement* page = TabElement(m_currentTab, kPage))
            content->AddChild(page);
        if (m_currentTab == kAudioTab)
        {
            m_inputListDirty = true;
            m_outputListDirty = true;
        }
        if (TQ::EventManager* manager = GetEventManager())
            content->RegisterEvents(manager, MenuStateMachine::kMenuStateChannel);
        // The page scrolls freely, without snapping.
        if (auto* page = dynamic_cast<GUIScrollWindow*>(m_document->FindChild(kPage)))
            page->SetSnapInterval(std::numeric_limits<float>::min());
    }

    BindAction("close_menu", [this](const TQ::BasicEvents::GUIAction&) {
        GetHost().HideVirtualDisplayView(MenuStateMachine::kMenuView);
    });
    for (int tab = 0; tab < kTabCount; ++tab)
        BindAction(kTabs[tab].button, [this, tab](const TQ::BasicEvents::GUIAction& action) {
            // The application asks an open Rendering page to show values changed elsewhere.
            if (tab == kRenderingTab && action.argument == "refresh" && m_currentTab != kRenderingTab)
                return;
            SelectTab(tab);
        });
    // The frame's own form of that notice names the tab button in its argument.
    BindAction("refresh", [this](const TQ::BasicEvents::GUIAction& action) {
        if (action.argument == kTabs[kRenderingTab].button && m_currentTab == kRenderingTab)
            SelectTab(kRenderingTab);
    });
    switch (m_currentTab)
    {
    case kGeneralTab:
        BindGeneralControls();
        break;
    case kRenderingTab:
        BindRenderingControls();
        break;
    case kVideoTab:
        BindVideoControls();
        BindVideoCaptureControls();
        break;
    case kAudioTab:
        BindToggle({"check_useSpatialAudio", "useSpatialAudio", "useSpatialAudio"});
        BindAudioControls();
        break;
    case kControllerTab:
        BindControllerControls();
        break;
    default:
        break;
    }
}

void ConfigMenuState::Update(float dt)
{
    if (!m_document)
        return;
    ClearTabSelection(false);
    Colour(Element(kTabs[m_currentTab].button), "Background");
    if (m_currentTab == kGeneralTab)
        FollowSharedMeshCut();
    else if (m_currentTab == kAudioTab)
        CheckAudioDevices(dt);
}

void ConfigMenuState::FollowSharedMeshCut()
{
    IMenuHost& host = GetHost();
    const bool drivenByOthers = host.GetClientState() == 2 || host.GetNarrationPlayerState() == 2;
    if (!drivenByOthers || !host.HasWorldStateChanged())
        return;
    const float distance = host.GetSharedMeshCutDistance();
    if (GUIElement* box = Element("check_cutMesh"))
        box->SetChecked(host.GetSharedCutMeshes());
    if (auto* label = dynamic_cast<GUILabel*>(Element("surfaceCutOffset_label")))
    {
        char text[64];
        std::snprintf(text, sizeof(text), "%.1f", static_cast<double>(distance));
        label->SetTextAndSize(text, kValueLabelStyle, true);
    }
    if (auto* slider = dynamic_cast<GUISlider*>(Element("CutSurfaceOffsetSlider")))
        slider->SetValue(distance);
}

bool ConfigMenuState::IsCapturing() const
{
    return GetHost().IsKeyFrameCapturing();
}
