#include "menustates/densevoxelactionmenustate/DenseVoxelActionMenuState.h"

#include "menustates/MenuHost.h"
#include "menustates/MenuStateMachine.h"
#include "menustates/MenuVolumeProject.h"
#include "tqframework/logging/Logging.h"
#include "tqframework/tqgui/GUIElement.h"
#include "tqframework/tqgui/GUILabel.h"
#include "tqframework/tqgui/GUILoader.h"
#include "tqframework/tqgui/GUISlider.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr const char* kMenuDocument = "VolumeActionMenu.xml";
// RenderProxy keeps colours linear; this turns them back into the sRGB it takes.
constexpr float kInverseGamma = 1.0f / 2.2f;

glm::vec4 ToSrgb(const glm::vec4& linear)
{
    return {std::pow(linear.r, kInverseGamma), std::pow(linear.g, kInverseGamma), std::pow(linear.b, kInverseGamma),
            linear.a};
}

std::unique_ptr<GUIElement> LoadTemplate(const char* file)
{
    std::unique_ptr<GUIElement> root(GUILoader::GetInstance().LoadDOC(file));
    if (!root)
        LogMessage(LogError, "Missing file: %s", file);
    return root;
}
} // namespace

DenseVoxelActionMenuState::DenseVoxelActionMenuState(MenuStateMachine* machine) : MenuState(machine)
{
    m_dividerTemplate = LoadTemplate("DividerTemplate.xml");
    if (std::unique_ptr<GUIElement> palette = LoadTemplate("PaletteItemTemplate.xml"))
    {
        // Only the "Palette" item is kept; it is taken out of its file's root.
        if (palette->FindChild("Palette"))
            m_paletteItemTemplate.reset(palette->FindChild("Palette")->CloneTree());
        else
            LogMessage(LogError, "PaletteItemTemplate.xml has no element Palette");
    }
    m_sliderTemplate = LoadTemplate("SliderTemplate.xml");
    m_doubleSliderTemplate = LoadTemplate("DoubleSliderTemplate.xml");
    m_channelControlsTemplate = LoadTemplate("ChannelControls.xml");
}

DenseVoxelActionMenuState::~DenseVoxelActionMenuState()
{
    m_actions.clear();
    // A menu closed during a drag gives the hidden views back.
    if (IsSliderFocusOn())
        SetSliderFocus({}, false);
    // The labels belong to the document.
    m_valueLabels.clear();
    if (TQ::EventManager* manager = m_project ? GetEventManager() : nullptr)
    {
        manager->Detach<VoiceCmd::VoiceCommandEvent>(this);
        manager->Detach<TQ::BasicEvents::GUIAction>(this);
    }
}

IMenuVolumeProject* DenseVoxelActionMenuState::Project() const
{
    return GetHost().GetMenuVolumeProject();
}

GUIElement* DenseVoxelActionMenuState::Find(const std::string& name) const
{
    return m_document ? m_document->FindChild(name) : nullptr;
}

GUIElement* DenseVoxelActionMenuState::Required(const std::string& name) const
{
    GUIElement* element = Find(name);
    if (!element && m_document && m_reportedMissing.insert(name).second)
        LogMessage(LogError, "%s has no element %s", kMenuDocument, name.c_str());
    return element;
}

void DenseVoxelActionMenuState::Enter()
{
    m_project = Project();
    if (!m_project)
        return;
    m_alive = std::make_shared<bool>(true);
    // Grading surfaces has its own menu on top; this one waits underneath.
    if (m_project->IsMeshReviewMode())
        GetMachine().PushMeshReviewState();

    m_document.reset(GUILoader::GetInstance().LoadDOC(kMenuDocument));
    if (!m_document)
        LogMessage(LogError, "Missing file: %s", kMenuDocument);
    RegisterActionReceiver();
    if (m_covered)
        ListenOnCoveredChannel();
    if (TQ::EventManager* manager = GetEventManager())
        manager->AddReceiver<VoiceCmd::VoiceCommandEvent>(this, TQ::EventManager::kDefaultMask);

    PlaceFrameSliders();
    m_frameSliderHeld = false;

    // The template is copied for the render options; it takes no events of its own.
    if (Required("CheckBoxTemplate"))
    {
        m_checkBoxTemplate.reset(m_document->RemoveChildByName("CheckBoxTemplate"));
        if (m_checkBoxTemplate)
            m_checkBoxTemplate->UnregisterEvents();
    }
    if (GetHost().HasAttachedProject())
        if (GUIElement* background = Required("ThumbnailBackground"))
            background->GetProxy().SetColor(GUILoader::GetInstance().GetColorVariable("Accent"));

    UpdateFrameLabel(m_project->GetCurrentFrame(), true);
    UpdateAltFrameLabel(m_project->GetAltFrame(), true);
    RebuildChannelControls();
    SaveSliderColors();

    m_actions.clear();
    BindActions(m_project->GetFrameCount() > 1);
}

void DenseVoxelActionMenuState::Exit()
{
    // Answers of a prompt this menu asked no longer reach it.
    m_alive.reset();
}

void DenseVoxelActionMenuState::PlaceFrameSliders()
{
    if (auto* rate = dynamic_cast<GUISlider*>(Required("FrameHzSlider")))
    {
        // Half a step below the last index, so that truncating any value gives a valid
        // index; without rates the slider stays at 0.
        const int rates = m_project->GetFrameHzIndexEnd();
        rate->SetRange(0.0f, rates > 0 ? static_cast<float>(rates) - 0.5f : 0.0f);
        rate->SetValue(static_cast<float>(m_project->GetFrameHzIndex()));
    }
    const float lastFrame = static_cast<float>(std::max(m_project->GetFrameCount() - 1, 0));
    m_frameSlider = dynamic_cast<GUISlider*>(Required("FrameSlider"));
    m_frameLabel = dynamic_cast<GUILabel*>(Find("Framelabel"));
    m_altFrameSlider = dynamic_cast<GUISlider*>(Required("AltFrameSlider"));
    m_altFrameLabel = dynamic_cast<GUILabel*>(Find("AltFrameLabel"));
    for (GUISlider* slider : {m_frameSlider, m_altFrameSlider})
        if (slider)
            slider->SetRange(0.0f, lastFrame);
}

void DenseVoxelActionMenuState::SaveSliderColors()
{
    const std::pair<const char*, glm::vec4*> panels[] = {
        {"Background", &m_backgroundColor}, {"SliderPanel", &m_sliderPanelColor}, {"SliderBox", &m_sliderBoxColor}};
    for (const auto& [name, color] : panels)
        if (GUIElement* panel = Required(name))
            *color = ToSrgb(panel->GetProxy().GetColor());
}

void DenseVoxelActionMenuState::ListenOnAllChannels()
{
    if (TQ::EventManager* manager = GetEventManager())
        manager->AddReceiver<TQ::BasicEvents::GUIAction>(this, TQ::EventManager::kDefaultMask);
}

void DenseVoxelActionMenuState::ListenOnCoveredChannel()
{
    if (TQ::EventManager* manager = GetEventManager())
    {
        manager->Detach<TQ::BasicEvents::GUIAction>(this);
        manager->AddReceiver<TQ::BasicEvents::GUIAction>(this, kCoveredChannelMask);
    }
}

void DenseVoxelActionMenuState::Pause()
{
    m_covered = true;
    // Entered without a project: it listens on nothing.
    if (!m_project)
        return;
    if (m_document)
        m_document->UnregisterEvents();
    // Not paused: the tool menus that send on channel 32 still drive it.
    ListenOnCoveredChannel();
}

void DenseVoxelActionMenuState::Resume()
{
    m_covered = false;
    if (!m_project)
        return;
    MenuState::Resume();
    ListenOnAllChannels();
    m_rebuildPending = true;
}

void DenseVoxelActionMenuState::EventReceiver_OnEvent(const VoiceCmd::VoiceCommandEvent& event)
{
    if (event.kind != kCloseMenuCommand)
        return;
    TQ::EventManager* manager = GetEventManager();
    if (manager)
        manager->Detach<VoiceCmd::VoiceCommandEvent>(this);
    GetMachine().PopState();
    // The other receivers get the command too. Inside the dispatch that brought it,
    // that dispatch carries it on to each of them; sending it again would deliver it twice.
    if (manager && manager->GetReceivers<VoiceCmd::VoiceCommandEvent>().m_dispatchDepth == 0)
        manager->SendEvent(event);
}

void DenseVoxelActionMenuState::Update(float)
{
    if (!m_project || !Project())
        return;
    if (m_rebuildPending)
    {
        m_rebuildPending = false;
        RebuildChannelControls();
    }
    else if (m_project->AreMovieControlsDirty())
    {
        m_project->SetAreMovieControlsDirty(false);
        UpdatePlaybackControls();
    }
    // The label follows the thumb while the user drags it.
    if (!m_frameSliderHeld)
        UpdateFrameLabel(m_project->GetCurrentFrame(), true);
    UpdateRenderModeCheckBoxes();
    UpdateChannelButtons();
}
