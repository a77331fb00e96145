#include "menustates/mainmenu/MainMenuState.h"

#include "configsettings/ConfigManager.h"
#include "datalibraries/CardRestoreHost.h"
#include "datalibraries/VolumeLibrary.h"
#include "menustates/MenuHost.h"
#include "menustates/MenuStateMachine.h"
#include "menustates/mainmenu/MainMenuHost.h"
#include "platform/filedialog/FileDialog.h"
#include "projectfileio/ProjectCreation.h"
#include "tqframework/logging/Logging.h"
#include "tqframework/tqgui/GUIElement.h"
#include "tqframework/tqgui/GUILabel.h"
#include "tqframework/tqgui/GUILoader.h"
#include "tqframework/tqmaterials/Material.h"
#include "tqframework/tqtextengine/TextEngine.h"

#include <boost/filesystem/operations.hpp>

#include <utility>

namespace
{
constexpr int kConnected = 2;
constexpr float kSavedSeconds = 1.0f;
constexpr float kBothSavedSeconds = 2.0f;
constexpr float kSaveFailedSeconds = 2.0f;
constexpr float kOpenFailedSeconds = 2.0f;

void PaintElement(GUIElement* element, const char* variable)
{
    if (element)
        element->GetProxy().SetColor(GUILoader::GetInstance().GetColorVariable(variable));
}

std::string LabelText(GUIElement* element)
{
    auto* label = dynamic_cast<GUILabel*>(element);
    return label ? label->GetText() : std::string();
}

// The slot number as the view shows it: sized in its heading style in grid view.
void SetNumberText(GUIElement* element, const std::string& text)
{
    auto* label = dynamic_cast<GUILabel*>(element);
    if (!label)
        return;
    if (ConfigManager::GetBoolVariable("useProjectGridView"))
        label->SetTextAndSize(text, TextEngine::GetInstance().GetFontStyleIndex("Heading2"), true);
    else
        label->SetText(text, true);
}

TQ::MaterialInstancePtr MaterialOf(GUIElement* element)
{
    return element ? element->GetProxy().GetMaterialInstance() : nullptr;
}

TQ::TexturePtr FirstTexture(GUIElement* element)
{
    const TQ::MaterialInstancePtr instance = MaterialOf(element);
    return instance && !instance->GetTextures().empty() ? instance->GetTextures()[0] : nullptr;
}
} // namespace

void MainMenuState::OnProjectAction(const std::string& name)
{
    const VolumeLibrary* library = m_mainHost.GetVolumeLibrary();
    if (!library || !library->HasEntry(name))
        return;
    if (m_twoProjectMode)
    {
        SelectForSlot(name);
        return;
    }
    if (!GetHost().HasCurrentProject())
    {
        OpenProjects(name, "");
        return;
    }
    ShowSavePrompt([this, name]() { OpenProjects(name, ""); }, [this, name]() { SaveSettingsAndOpen(name); });
}

void MainMenuState::OnConfirmSelection()
{
    if (m_firstProject.empty() || m_secondProject.empty())
        return;
    if (!GetHost().HasCurrentProject())
    {
        OpenProjects(m_firstProject, m_secondProject);
        return;
    }
    // The slots are read when the user answers.
    ShowSavePrompt([this]() { OpenProjects(m_firstProject, m_secondProject); },
                   [this]() { SaveSettingsAndOpenBoth(); });
}

void MainMenuState::ShowSavePrompt(std::function<void()> withoutSaving, std::function<void()> withSaving)
{
    GetMachine().ShowPrompt("Before switching projects, if you'd like to save the visualization<n>settings, press "
                            "<b>Yes</b>.",
                            "Save visualization settings?", "Cancel", "No", "Yes", nullptr,
                            WhileAlive(std::move(withoutSaving)), WhileAlive(std::move(withSaving)), nullptr);
}

std::function<void()> MainMenuState::WhileAlive(std::function<void()> answer)
{
    std::weak_ptr<char> alive = m_alive;
    return [alive, answer = std::move(answer)]() {
        if (!alive.expired())
            answer();
    };
}

// The saved message comes after the opening: the prompt shows one message at a
// time, and a file that did not open has the one to show.
void MainMenuState::SaveSettingsAndOpen(const std::string& name)
{
    // A failed write keeps the open projects, whose settings are still there.
    if (!GetHost().SaveProjectSettings())
    {
        GetMachine().ShowMessage("The settings could not be saved", kSaveFailedSeconds);
        return;
    }
    GetHost().ClearCaptureReceiver();
    OpenProjects(name, "");
    if (!m_openFailed)
        GetMachine().ShowMessage("Settings saved", kSavedSeconds);
}

void MainMenuState::SaveSettingsAndOpenBoth()
{
    if (!GetHost().SaveProjectSettings())
    {
        GetMachine().ShowMessage("The settings could not be saved", kSaveFailedSeconds);
        return;
    }
    OpenProjects(m_firstProject, m_secondProject);
    if (!m_openFailed)
        GetMachine().ShowMessage("Settings Saved", kBothSavedSeconds);
}

void MainMenuState::OpenProjects(const std::string& first, const std::string& second)
{
    // Copies: the answers of a prompt pass the slots themselves.
    const std::string firstName = first;
    const std::string secondName = second;
    m_openFailed = false;
    m_mainHost.SetIsRestoringSharedCard(true);
    m_mainHost.UpdateOpenedProject(firstName);
    if (!secondName.empty())
        m_mainHost.UpdateAttachedProject(secondName);
    // In a session the shared state opens the projects on every peer, this one too.
    if (GetHost().GetClientState() == kConnected)
        return;

    MenuStateMachine& machine = GetMachine();
    machine.PushProjectViewState();
    if (!machine.IsProjectViewOnTop())
        return;
    const VolumeLibrary* library = m_mainHost.GetVolumeLibrary();
    IRestoredProject* project = m_mainHost.GetCurrentProject();
    if (!library || !project)
        return;

    project->SetProjectName(firstName);
    if (!OpenProjectFile(*project, library->GetEntry(firstName).path, false))
        return;
    project->ShareProjectSettings();
    const int channels = project->GetChannelCount();
    machine.ReapplyTools(channels);
    project->LoadFirstFrame();
    project->FadeBoundingBox();

    if (!secondName.empty())
        if (IRestoredProject* attached = m_mainHost.CreateAttachedProject())
        {
            attached->SetProjectName(secondName);
            if (!OpenProjectFile(*attached, library->GetEntry(secondName).path, true))
                return;
            attached->ShareProjectSettings();
            machine.ReapplyTools(channels);
            attached->ResetPositionInRoom();
            attached->LoadFirstFrame();
            attached->FadeBoundingBox();
        }

    machine.PushVolumeActionState();
    m_mainHost.HideMenuView();
}

bool MainMenuState::OpenProjectFile(IRestoredProject& project, const std::string& path, bool attached)
{
    if (project.OpenProjectFile(path, attached, true))
        return true;
    m_openFailed = true;
    LogMessage(LogError, "Could not open the project file %s", path.c_str());
    // Back to this menu: leaving the project view closes the projects.
    MenuStateMachine& machine = GetMachine();
    if (machine.IsProjectViewOnTop())
        machine.PopState();
    machine.ShowMessage("Could not open the project.", kOpenFailedSeconds);
    return false;
}

void MainMenuState::RelocateProject(const std::string& name)
{
    VolumeLibrary* library = m_mainHost.GetVolumeLibrary();
    if (!library || !library->HasEntry(name))
        return;
    VolumeLibrary::LibraryEntry entry = library->GetEntry(name);
    boost::system::error_code error;
    const boost::filesystem::path workingDir = boost::filesystem::current_path(error);
    std::string chosen;
    const bool picked = TQ::Platform::OpenProjectFileDialog(chosen);
    if (!workingDir.empty())
        boost::filesystem::current_path(workingDir, error);
    if (!picked)
        return;
    if (!ProjectIO::IsAProjectFile(chosen))
    {
        LogMessage(LogWarning, "%s is no project file; %s keeps its path", chosen.c_str(), name.c_str());
        return;
    }
    entry.path = chosen;
    library->PutEntry(entry, "", true);
    m_listDirty = true;
}

void MainMenuState::SelectForSlot(const std::string& name)
{
    bool secondStep = true;
    if (m_firstProject.empty() || m_firstSlotActive)
    {
        secondStep = false;
        if (name == m_secondProject)
        {
            if (m_firstSlotActive && m_document && m_document->FindChild(m_firstProject))
            {
                SwapSlots();
                m_firstSlotActive = false;
                m_secondSlotActive = true;
            }
            else
                secondStep = true;
        }
        else
        {
            if (!m_firstProject.empty())
                ClearTile(m_firstProject);
            m_firstProject = name;
            m_firstSlotActive = false;
            m_secondSlotActive = true;
        }
    }
    if (secondStep && (m_secondProject.empty() || m_secondSlotActive))
    {
        if (name == m_firstProject)
        {
            if (m_secondSlotActive && m_document && m_document->FindChild(m_secondProject))
            {
                SwapSlots();
                m_secondSlotActive = false;
                m_firstSlotActive = true;
            }
        }
        else
        {
            if (!m_secondProject.empty())
                ClearTile(m_secondProject);
            m_secondProject = name;
            m_secondSlotActive = false;
            m_firstSlotActive = true;
        }
    }
    HighlightTile(name);
    ShowSlotNames();
}

void MainMenuState::ShowSlotNames()
{
    // Each slot button names the project it holds; an empty slot its number.
    const std::pair<const char*, const std::string*> slots[] = {{"FirstProjectLabel", &m_firstProject},
                                                                 {"SecondProjectLabel", &m_secondProject}};
    const char* numbers[] = {"1", "2"};
    for (size_t i = 0; i < 2; ++i)
        if (auto* label = dynamic_cast<GUILabel*>(Element(slots[i].first)))
            label->SetText(slots[i].second->empty() ? numbers[i] : *slots[i].second, true);
}

void MainMenuState::SwapSlots()
{
    std::swap(m_firstProject, m_secondProject);
    GUIElement* first = m_document ? m_document->FindChild(m_firstProject) : nullptr;
    GUIElement* second = m_document ? m_document->FindChild(m_secondProject) : nullptr;
    GUIElement* firstNumber = first ? first->FindChild("Number") : nullptr;
    GUIElement* secondNumber = second ? second->FindChild("Number") : nullptr;
    const std::string firstText = LabelText(firstNumber);
    SetNumberText(firstNumber, LabelText(secondNumber));
    SetNumberText(secondNumber, firstText);
    const TQ::MaterialInstancePtr firstIcon = MaterialOf(Element("FirstProjectIcon"));
    const TQ::MaterialInstancePtr secondIcon = MaterialOf(Element("SecondProjectIcon"));
    if (firstIcon && secondIcon && !firstIcon->GetTextures().empty() && !secondIcon->GetTextures().empty())
        std::swap(firstIcon->GetTextures()[0], secondIcon->GetTextures()[0]);
}

void MainMenuState::ClearTile(const std::string& name)
{
    GUIElement* tile = m_document ? m_document->FindChild(name) : nullptr;
    if (!tile)
        return;
    PaintElement(tile->FindChild("thumbnailContainer"), "TransparentGray");
    if (GUIElement* number = tile->FindChild("Number"))
        number->SetVisible(false);
}

void MainMenuState::HighlightTile(const std::string& name)
{
    GUIElement* tile = m_document && !name.empty() ? m_document->FindChild(name) : nullptr;
    if (!tile || (name != m_firstProject && name != m_secondProject))
        return;
    PaintElement(tile->FindChild("thumbnailContainer"), "Accent");
    GUIElement* number = tile->FindChild("Number");
    if (number)
        number->SetVisible(true);
    const bool first = name == m_firstProject;
    SetNumberText(number, first ? "1" : "2");
    SetPicture(MaterialOf(Element(first ? "FirstProjectIcon" : "SecondProjectIcon")),
               FirstTexture(tile->FindChild("thumbnail")));
}
