#include "menustates/mainmenu/MainMenuState.h"

#include "configsettings/ConfigManager.h"
#include "datalibraries/VolumeLibrary.h"
#include "menustates/MenuHost.h"
#include "menustates/MenuStateMachine.h"
#include "menustates/mainmenu/MainMenuHost.h"
#include "menustates/mainmenu/PendingPictures.h"
#include "taskmanager/taskmanager.h"
#include "tqframework/logging/Logging.h"
#include "tqframework/tqfilesystem/FileSystem.h"
#include "tqframework/tqgui/GUIElement.h"
#include "tqframework/tqgui/GUILabel.h"
#include "tqframework/tqgui/GUILoader.h"
#include "tqframework/tqgui/GUIScrollWindow.h"
#include "tqframework/tqgui/GUIWidget.h"
#include "tqframework/tqmaterials/Material.h"
#include "tqframework/tqtextengine/TextEngine.h"
#include "tqframework/tqtexture/TextureManager.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace
{
constexpr const char* kDocument = "MainMenu.xml";
constexpr const char* kButtonTemplate = "MainMenuButtonTemplate.xml";
constexpr const char* kAlphabetTemplate = "AlphabetButtonTemplate.xml";
constexpr const char* kXButtonTemplate = "XButtonTemplate.xml";
constexpr const char* kFilterTemplate = "FilterCheckBoxTemplate.xml";
// The keys of the alphabet bar take the style of the list's names, so that a single
// letter stands as tall in the window as a name does.
constexpr const char* kAlphabetStyle = "MediumLarge";
constexpr const char* kProjectThumbnail = "defaultProjectThumbnail.pvr";
constexpr const char* kFolderThumbnail = "folderClosed.pvr";
constexpr const char* kSyncedFolderThumbnail = "folderClosedSynced.pvr";
constexpr const char* kPresentationThumbnail = "zvGuy.pvr";
constexpr const char* kHiddenProject = "MouseLight.zvg";

constexpr const char* kGridVariable = "useProjectGridView";
constexpr const char* kPresentationsVariable = "showPresentationsInMainMenu";
constexpr const char* kKeywordsVariable = "exhibitModeKeywords";

// The voice grammar's state while the main menu is up.
constexpr int kMainMenuVoiceState = 1;
// A tile's name in grid view: whole while it fits under the tile, else cut with an
// ellipsis.
constexpr size_t kGridLabelLength = 20;
// The two columns of the alphabet bar, in percent of its width: the even keys and the odd ones.
constexpr float kAlphabetLeftColumn = 5.0f;
constexpr float kAlphabetRightColumn = 55.0f;

std::string GridLabel(const std::string& name)
{
    if (name.size() <= kGridLabelLength)
        return name;
    // Cut at a character's start, not inside a UTF-8 sequence.
    size_t end = kGridLabelLength - 1;
    while (end > 0 && (static_cast<unsigned char>(name[end]) & 0xC0) == 0x80)
        --end;
    return name.substr(0, end) + "\u2026";
}
// The grid's tile, its thumbnail frame and picture, in points.
constexpr float kGridButtonSide = 180.0f;
constexpr float kGridContainerSide = 175.0f;
constexpr float kGridThumbnailSide = 171.0f;
// Marks the alphabet's other letters in dark grey.
constexpr const char* kDimLetterStart = "<c#444444ff>";
constexpr const char* kDimLetterEnd = "</c>";

bool IsFinitePositive(float value)
{
    return std::isfinite(value) && value > 0.0f;
}

void SetText(GUIElement* element, const std::string& text, int32_t style)
{
    if (auto* label = dynamic_cast<GUILabel*>(element))
        label->SetTextAndSize(text, style, true);
}

void SetTextOnly(GUIElement* element, const std::string& text)
{
    if (auto* label = dynamic_cast<GUILabel*>(element))
        label->SetText(text, true);
}

void SetColor(GUIElement* element, const char* variable)
{
    if (element)
        element->GetProxy().SetColor(GUILoader::GetInstance().GetColorVariable(variable));
}

void SetVisible(GUIElement* element, bool visible)
{
    if (element)
        element->SetVisible(visible);
}

void ReplaceAnchors(GUIElement* element, std::initializer_list<LayoutAnchor> anchors)
{
    if (!element)
        return;
    element->ClearLayoutAnchors();
    for (const LayoutAnchor& anchor : anchors)
        element->AddLayoutAnchor(anchor.kind, anchor.mode, anchor.value);
}

void SetAnchors(GUIElement* element, std::initializer_list<LayoutAnchor> anchors)
{
    if (!element)
        return;
    for (const LayoutAnchor& anchor : anchors)
        element->SetLayoutAnchor(anchor.kind, anchor.mode, anchor.value);
}

const char* PlaceholderOf(MainMenuItemKind kind)
{
    switch (kind)
    {
    case MainMenuItemKind::Presentation: return kPresentationThumbnail;
    case MainMenuItemKind::Folder: return kFolderThumbnail;
    case MainMenuItemKind::SyncedFolder: return kSyncedFolderThumbnail;
    default: return kProjectThumbnail;
    }
}

// The tile's action; projects keep the one of the template's button.
const char* ActionOf(MainMenuItemKind kind)
{
    switch (kind)
    {
    case MainMenuItemKind::Presentation: return "presentation_action";
    case MainMenuItemKind::Folder:
    case MainMenuItemKind::SyncedFolder: return "folder_action";
    default: return nullptr;
    }
}

// Writes a boolean setting, saves and tells the setting's listeners.
void StoreSetting(const char* name, bool value)
{
    ConfigManager::SetBoolVariable(name, value);
    ConfigManager::SaveConfig();
    if (ConfigManager::m_variableChangedCallback)
        ConfigManager::m_variableChangedCallback();
}
} // namespace

// Where the tiles of one rebuild go.
struct MainMenuState::TileLayout
{
    bool grid = false;
    MainMenuGrid columns;
    float x = 0.0f;
    float y = 0.0f;
    int32_t labelStyle = -1;
    int32_t gridLabelStyle = -1;
    int32_t numberStyle = -1;
    TQ::Shader* thumbnailShader = nullptr;
    boost::filesystem::path hiddenPath;
};

uint8_t MainMenuState::s_menuItemGeneration = 0;

MainMenuState::MainMenuState(MenuStateMachine* machine, IMainMenuHost& host)
    : MenuState(machine), m_mainHost(host),
      m_pendingPictures(std::make_shared<PendingPictures>(TaskManager::GetInstance(), kPictureBudget))
{
}

MainMenuState::~MainMenuState()
{
    // A state deleted without Exit (the mirrored menu of a presenter) still
    // leaves no thumbnail on its way to tiles that are gone.
    ++s_menuItemGeneration;
    // Nor does it leave the voice grammar in the main menu's state.
    if (m_voiceStatePushed)
        GetMachine().GetProjectViewHost().PopVoiceState();
    m_actions.clear();
    if (TQ::EventManager* manager = GetEventManager())
        manager->RemoveReceiver(this);
}

void MainMenuState::Enter()
{
    TextureManager& textures = TextureManager::GetInstance();
    textures.GetTexture(kProjectThumbnail, false);
    textures.GetTexture(kFolderThumbnail, false);

    GUILoader& loader = GUILoader::GetInstance();
    m_document.reset(loader.LoadDOC(kDocument));
    if (!m_document)
        ReportMissing(kDocument);
    RegisterActionReceiver();
    if (TQ::EventManager* manager = GetEventManager())
        manager->AddReceiver<GUIHoverEvent>(this, TQ::EventManager::kDefaultMask);

    m_listDirty = true;
    m_currentFolder.clear();
    // Projects converted or opened by another process since the library was last read.
    if (VolumeLibrary* library = m_mainHost.GetVolumeLibrary())
        library->ReloadIfChangedOnDisk();

    m_buttonTemplate.reset(loader.LoadDOC(kButtonTemplate));
    m_alphabetTemplate.reset(loader.LoadDOC(kAlphabetTemplate));
    m_xButtonTemplate.reset(loader.LoadDOC(kXButtonTemplate));
    for (const auto& [element, file] : {std::pair{m_buttonTemplate.get(), kButtonTemplate},
                                        std::pair{m_alphabetTemplate.get(), kAlphabetTemplate},
                                        std::pair{m_xButtonTemplate.get(), kXButtonTemplate}})
        if (!element)
            ReportMissing(file);

    ShowSlotButtons(false);
    FillFilterContainer();
    m_sortDescending = false;
    ApplyViewSettings();
    if (!m_voiceStatePushed)
        GetMachine().GetProjectViewHost().PushVoiceState(kMainMenuVoiceState);
    m_voiceStatePushed = true;
    BindActions();
}

void MainMenuState::Exit()
{
    m_alive.reset();
    ++s_menuItemGeneration;
    if (m_voiceStatePushed)
        GetMachine().GetProjectViewHost().PopVoiceState();
    m_voiceStatePushed = false;
}

void MainMenuState::BindActions()
{
    m_actions.clear();
    BindAction("close_menu", [this](const auto&) { GetHost().HideVirtualDisplayView(MenuStateMachine::kMenuView); });
    BindAction("mm_config", [this](const auto&) {
        if (!m_mainHost.IsExhibitMode())
            GetMachine().PushConfigMenuState();
    });
    BindAction("mm_help", [this](const auto&) {
        if (!m_mainHost.IsExhibitMode())
            GetMachine().PushHelpMenuState();
    });
    BindAction("presentation_action",
               [this](const TQ::BasicEvents::GUIAction& event) { m_mainHost.PlayPresentation(event.argument); });
    BindAction("folder_action", [this](const TQ::BasicEvents::GUIAction& event) { EnterFolder(event.argument); });
    BindAction("previous_dir", [this](const auto&) { GoToParentFolder(); });
    BindAction("mm_refresh_scroll_items", [this](const auto&) { m_listDirty = true; });
    BindAction("sort_name", [this](const auto&) {
        m_sortDescending = !m_sortDescending;
        m_listDirty = true;
    });
    BindAction("icon_view", [this](const auto&) { ToggleGridView(); });
    BindAction("projects_presentations_switch", [this](const auto&) { ToggleProjectsPresentations(); });
    BindAction("select_multiple", [this](const auto&) { ToggleTwoProjectMode(); });
    BindAction("first_project", [this](const auto&) {
        m_firstSlotActive = true;
        m_secondSlotActive = false;
    });
    BindAction("second_project", [this](const auto&) {
        m_firstSlotActive = false;
        m_secondSlotActive = true;
    });
    BindAction("letter", [this](const TQ::BasicEvents::GUIAction& event) { OnLetter(event.argument); });
    BindAction("dense_voxel_action",
               [this](const TQ::BasicEvents::GUIAction& event) { OnProjectAction(event.argument); });
    BindAction("confirm_selection", [this](const auto&) { OnConfirmSelection(); });
    BindAction("bad_dense_voxel_path",
               [this](const TQ::BasicEvents::GUIAction& event) { RelocateProject(event.argument); });
}

void MainMenuState::FillFilterContainer()
{
    GUIElement* background = Element("Background");
    GUIElement* sorting = Child(background, "SortingButtons", kDocument);
    GUIElement* container = Child(sorting, "filterContainer", kDocument);
    std::unique_ptr<GUIElement> filter(GUILoader::GetInstance().LoadDOC(kFilterTemplate));
    if (!filter)
        ReportMissing(kFilterTemplate);
    if (!container || !filter)
        return;
    container->DeleteChildren();
    if (TQ::EventManager* manager = GetEventManager())
        filter->RegisterEvents(manager, MenuStateMachine::kMenuStateChannel);
    container->AddChild(filter.release());
}

void MainMenuState::ApplyViewSettings()
{
    const bool presentations = ConfigManager::GetBoolVariable(kPresentationsVariable);
    const bool grid = ConfigManager::GetBoolVariable(kGridVariable);
    if (GUIElement* box = Element("ButtonIconCheckBox"))
        box->SetChecked(grid);
    SetTextOnly(Element("ViewLabel"), grid ? "List view" : "Grid view");
    if (GUIElement* box = Element("ViewPresentationsSwitchCheckBox"))
        box->SetChecked(presentations);
    SetTextOnly(Element("ProjectsPresentationsLabel"), presentations ? "Projects" : "Presentations");
    ShowListTitle(presentations);
    GUIElement* twoProjects = Element("TwoVolumeSelectionCheckbox");
    if (twoProjects)
        twoProjects->SetActive(!presentations);
    if (presentations)
    {
        SetColor(twoProjects, "InactiveLightGray");
        SetColor(Element("ButtonSelectMultiple"), "InactiveLightGray");
    }
}

void MainMenuState::ShowSlotButtons(bool visible)
{
    for (const char* name : {"ConfirmButton", "FirstProjectButton", "SecondProjectButton"})
        SetVisible(Element(name), visible);
}

float MainMenuState::ViewWidthPoints() const
{
    const float dpi = GetHost().GetVirtualDisplayPixelDensity();
    const float width = static_cast<float>(GetHost().GetVirtualDisplaySurfaceSize(MenuStateMachine::kMenuView).x);
    return IsFinitePositive(dpi) ? width * 72.0f / dpi : width;
}

float MainMenuState::ViewHeightPoints() const
{
    const float dpi = GetHost().GetVirtualDisplayPixelDensity();
    const float height = static_cast<float>(GetHost().GetVirtualDisplaySurfaceSize(MenuStateMachine::kMenuView).y);
    return IsFinitePositive(dpi) ? height * 72.0f / dpi : height;
}

void MainMenuState::Update(float /*dt*/)
{
    if (ConfigManager::GetBoolVariable(kGridVariable))
    {
        const float width = ViewWidthPoints();
        if (width != m_gridWidth)
        {
            m_gridWidth = width;
            m_listDirty = true;
        }
    }
    if (m_listDirty)
    {
        RebuildList();
        m_listDirty = false;
    }
    UpdateLetterHighlight();
}

void MainMenuState::OnGUIHover(const GUIHoverEvent& event)
{
    if (!ConfigManager::GetBoolVariable(kGridVariable) || event.argument.empty() || !m_document)
        return;
    GUIElement* element = m_document->FindChild(event.argument);
    GUIElement* gray = element ? element->FindChild("Gray") : nullptr;
    if (!gray)
        return;
    SetVisible(element->FindChild("ButtonLabel"), event.hovered);
    gray->SetVisible(event.hovered);
}

void MainMenuState::ToggleGridView()
{
    const bool grid = !ConfigManager::GetBoolVariable(kGridVariable);
    StoreSetting(kGridVariable, grid);
    SetTextOnly(Element("ViewLabel"), grid ? "List view" : "Grid view");
    m_listDirty = true;
}

void MainMenuState::ToggleProjectsPresentations()
{
    const bool presentations = !ConfigManager::GetBoolVariable(kPresentationsVariable);
    StoreSetting(kPresentationsVariable, presentations);
    m_listDirty = true;
    GUIElement* twoProjects = Element("TwoVolumeSelectionCheckbox");
    if (presentations)
    {
        m_twoProjectMode = false;
        if (twoProjects)
            twoProjects->SetChecked(false);
        SetTextOnly(Element("TwoVolumeLabel"), "Open two projects");
        SetColor(twoProjects, "InactiveLightGray");
        SetColor(Element("ButtonSelectMultiple"), "InactiveLightGray");
        ShowSlotButtons(false);
    }
    else
    {
        SetColor(twoProjects, "White");
        SetColor(Element("ButtonSelectMultiple"), "Button");
    }
    SetTextOnly(Element("ProjectsPresentationsLabel"), presentations ? "Projects" : "Presentations");
    ShowListTitle(presentations);
}

void MainMenuState::ShowListTitle(bool presentations)
{
    // The heading names what the list shows; a document without one has nothing to name.
    if (GUIElement* title = m_document ? m_document->FindChild("MainMenuTitle") : nullptr)
        SetTextOnly(title, presentations ? "Presentations" : "Projects");
}

void MainMenuState::ToggleTwoProjectMode()
{
    if (ConfigManager::GetBoolVariable(kPresentationsVariable))
        return;
    m_twoProjectMode = !m_twoProjectMode;
    m_listDirty = true;
    ShowSlotButtons(m_twoProjectMode);
    if (GUIElement* box = Element("TwoVolumeSelectionCheckbox"))
        box->SetChecked(m_twoProjectMode);
    SetTextOnly(Element("TwoVolumeLabel"), m_twoProjectMode ? "Open one project" : "Open two projects");
}

void MainMenuState::EnterFolder(const std::string& name)
{
    m_currentFolder /= name;
    SetTextOnly(Element("CurrentDirLabel"), m_currentFolder.string());
    m_listDirty = true;
}

void MainMenuState::GoToParentFolder()
{
    if (m_currentFolder.empty())
        return;
    m_currentFolder = m_currentFolder.parent_path();
    SetTextOnly(Element("CurrentDirLabel"), m_currentFolder.string());
    m_listDirty = true;
}

std::vector<MainMenuListItem> MainMenuState::CollectItems() const
{
    std::vector<MainMenuListItem> items;
    if (ConfigManager::GetBoolVariable(kPresentationsVariable))
    {
        for (const MainMenuPresentation& entry : m_mainHost.GetPresentations())
            items.push_back({MainMenuItemKind::Presentation, boost::filesystem::path(entry.fileName).stem().string(),
                             entry.fileName, false});
        return items;
    }
    const VolumeLibrary* library = m_mainHost.GetVolumeLibrary();
    if (!library)
        return items;
    MainMenuListFilter filter;
    filter.currentFolder = m_currentFolder.string();
    filter.exhibitMode = m_mainHost.IsExhibitMode();
    filter.keywords = SplitExhibitKeywords(ConfigManager::GetStringVariable(kKeywordsVariable));
    return CollectLibraryItems(*library, filter);
}

void MainMenuState::RebuildList()
{
    auto* scrollList = dynamic_cast<GUIScrollWindow*>(Element("ScrollList"));
    if (scrollList)
        scrollList->DeleteChildren();
    m_letterPositions.clear();

    std::vector<MainMenuListItem> items = CollectItems();
    SetVisible(Element("BackButton"), !m_currentFolder.empty());
    std::stable_sort(items.begin(), items.end(), [this](const MainMenuListItem& a, const MainMenuListItem& b) {
        return CompareListItems(m_sortDescending, a, b);
    });

    TileLayout layout;
    layout.grid = ConfigManager::GetBoolVariable(kGridVariable);
    if (layout.grid)
    {
        layout.columns = ComputeMainMenuGrid(ViewWidthPoints());
        layout.y = kGridTop;
    }
    const TextEngine& text = TextEngine::GetInstance();
    layout.labelStyle = text.GetFontStyleIndex("MediumLarge");
    layout.gridLabelStyle = text.GetFontStyleIndex("Medium");
    layout.numberStyle = text.GetFontStyleIndex("Heading2");
    if (GUIElement* thumbnail = Child(m_buttonTemplate.get(), "thumbnail", kButtonTemplate))
        if (const TQ::MaterialInstancePtr& instance = thumbnail->GetProxy().GetMaterialInstance())
            layout.thumbnailShader = instance->GetShader();

    ++s_menuItemGeneration;
    LogMessage(LogInfo, "menuItemGenerationID: %u : %u", unsigned(s_menuItemGeneration),
               unsigned(s_menuItemGeneration));
    layout.hiddenPath = TQ::FileSystem::GetAbsolutePath(kHiddenProject, TQ::Location::ProgramData);

    int index = 1;
    if (m_buttonTemplate && scrollList)
        for (const MainMenuListItem& item : items)
        {
            if (!layout.hiddenPath.empty() && boost::filesystem::path(item.path) == layout.hiddenPath)
                continue;
            // The library names a project by its file or, as a project opened by its
            // folder is stored, by its folder.
            if (item.IsProject() && !TQ::FileSystem::IsFile(item.path, TQ::Location::WorkingDir) &&
                !TQ::FileSystem::IsDirectory(item.path, TQ::Location::WorkingDir))
                continue;
            BuildTile(item, index, layout);
            ++index;
        }

    if (scrollList)
    {
        if (layout.grid)
        {
            const float dpi = GetHost().GetVirtualDisplayPixelDensity();
            const float heightPixels =
                static_cast<float>(GetHost().GetVirtualDisplaySurfaceSize(MenuStateMachine::kMenuView).y);
            const float visible =
                std::trunc((0.8f * heightPixels - 25.0f) * 72.0f / (IsFinitePositive(dpi) ? dpi : 72.0f));
            scrollList->SetScrollingLength(std::max(0.0f, layout.y + layout.columns.step - 0.5f * visible));
            scrollList->SetSnapInterval(std::numeric_limits<float>::min());
        }
        else
        {
            scrollList->SetScrollingLength(layout.y);
            scrollList->SetSnapInterval(kListRowHeight);
        }
    }
    if (m_document && GetEventManager())
        m_document->RegisterEvents(GetEventManager(), MenuStateMachine::kMenuStateChannel);
    BuildAlphabet();
    m_letterPositions.emplace("^", 0.0f);
}

void MainMenuState::BuildTile(const MainMenuListItem& item, int index, TileLayout& layout)
{
    std::unique_ptr<GUIElement> tile(m_buttonTemplate->CloneTree());
    GUIElement* button = Child(tile.get(), "Button", kButtonTemplate);
    GUIElement* thumbnail = Child(tile.get(), "thumbnail", kButtonTemplate);
    GUIElement* container = Child(tile.get(), "thumbnailContainer", kButtonTemplate);
    GUIElement* label = Child(tile.get(), "ButtonLabel", kButtonTemplate);
    GUIElement* number = Child(tile.get(), "Number", kButtonTemplate);
    GUIElement* lock = Child(tile.get(), "lock", kButtonTemplate);
    GUIElement* gray = Child(tile.get(), "Gray", kButtonTemplate);

    // Each tile draws its own picture, so it gets a material instance of its own.
    TQ::MaterialInstancePtr instance;
    if (thumbnail && layout.thumbnailShader)
        if (TQ::MaterialPtr material =
                TQ::MaterialLibrary::GetInstance().CreateMaterial("AutoGenerated Material", layout.thumbnailShader))
        {
            instance = material->CreateInstance("AutoGenerated Material");
            thumbnail->GetProxy().SetMaterialInstance(instance);
        }

    if (!item.IsFolder())
        if (const std::optional<std::string> key = LetterKey(item.name))
            m_letterPositions.emplace(*key, layout.y);

    const TQ::TexturePtr placeholder = TextureManager::GetInstance().GetTexture(PlaceholderOf(item.kind), false);
    if (const char* action = ActionOf(item.kind))
        if (auto* widget = dynamic_cast<GUIWidget*>(button))
            widget->SetAction(action);
    if (m_firstProject.empty())
        if (GUIElement* icon = Element("FirstProjectIcon"))
            SetPicture(icon->GetProxy().GetMaterialInstance(), placeholder);
    if (m_secondProject.empty())
        if (GUIElement* icon = Element("SecondProjectIcon"))
            SetPicture(icon->GetProxy().GetMaterialInstance(), placeholder);
    if (instance)
    {
        StartThumbnailLoad(item, instance);
        SetPicture(instance, placeholder);
    }
    SetVisible(lock, item.locked);

    ReplaceAnchors(tile.get(), {{LayoutAnchor::Left, LayoutAnchor::Abs, 0.0f},
                                {LayoutAnchor::Top, LayoutAnchor::Pt, layout.y},
                                {LayoutAnchor::Right, LayoutAnchor::Abs, 0.0f}});
    if (button)
        button->SetName(item.name);
    SetVisible(number, false);

    if (!layout.grid)
    {
        SetText(label, item.name, layout.labelStyle);
        layout.y += kListRowHeight;
    }
    else
    {
        SetAnchors(thumbnail, {{LayoutAnchor::Width, LayoutAnchor::Pt, kGridThumbnailSide},
                               {LayoutAnchor::Height, LayoutAnchor::Pt, kGridThumbnailSide},
                               {LayoutAnchor::Left, LayoutAnchor::Pt, 2.0f}});
        ReplaceAnchors(container, {{LayoutAnchor::Width, LayoutAnchor::Pt, kGridContainerSide},
                                   {LayoutAnchor::Height, LayoutAnchor::Pt, kGridContainerSide},
                                   {LayoutAnchor::Left, LayoutAnchor::Pt, 5.0f},
                                   {LayoutAnchor::Bottom, LayoutAnchor::Pt, 5.0f}});
        ReplaceAnchors(button, {{LayoutAnchor::Width, LayoutAnchor::Pt, kGridButtonSide},
                                {LayoutAnchor::Height, LayoutAnchor::Pt, kGridButtonSide},
                                {LayoutAnchor::Top, LayoutAnchor::Pt, 0.0f},
                                {LayoutAnchor::Left, LayoutAnchor::Pt, layout.x}});
        SetAnchors(label,
                   {{LayoutAnchor::Left, LayoutAnchor::Pt, 0.0f}, {LayoutAnchor::Bottom, LayoutAnchor::Pt, -35.0f}});
        if (auto* text = dynamic_cast<GUILabel*>(label))
        {
            text->SetAlignment(TextEngine::LEFT | TextEngine::BOTTOM);
            text->SetTextAndSize(GridLabel(item.name), layout.gridLabelStyle, true);
        }
        SetAnchors(lock, {{LayoutAnchor::Left, LayoutAnchor::Pt, 2.0f}});
        ReplaceAnchors(number, {{LayoutAnchor::Width, LayoutAnchor::Pt, 50.0f},
                                {LayoutAnchor::Height, LayoutAnchor::Pt, 15.0f},
                                {LayoutAnchor::Left, LayoutAnchor::Rel, 5.0f},
                                {LayoutAnchor::Top, LayoutAnchor::Rel, 2.0f}});
        layout.x += layout.columns.step;
        if (index % layout.columns.columns == 0)
        {
            layout.x = 0.0f;
            layout.y += layout.columns.step;
        }
    }

    const bool first = item.name == m_firstProject;
    if (m_twoProjectMode && (first || item.name == m_secondProject))
    {
        SetColor(container, "Accent");
        SetVisible(number, true);
        const std::string slot = first ? "1" : "2";
        if (layout.grid)
            SetText(number, slot, layout.numberStyle);
        else
        {
            SetTextOnly(number, slot);
            SetColor(gray, "Accent");
        }
    }

    if (auto* widget = dynamic_cast<GUIWidget*>(button))
        widget->SetArgument(item.name);
    if (GUIElement* scrollList = Element("ScrollList"))
        scrollList->AddChild(tile.release());
}

void MainMenuState::BuildAlphabet()
{
    GUIElement* content = Element("AlphabetContent");
    if (!content)
        return;
    content->DeleteChildren();
    if (!m_alphabetTemplate)
        return;
    const int32_t style = TextEngine::GetInstance().GetFontStyleIndex(kAlphabetStyle);
    constexpr float kTopPercent = 69.0f / 49.0f;
    auto add = [&](const std::string& key, float left, float top) {
        GUIElement* copy = m_alphabetTemplate->CloneTree();
        content->AddChild(copy);
        SetText(Child(copy, "ButtonLabel", kAlphabetTemplate), kDimLetterStart + key + kDimLetterEnd, style);
        GUIElement* button = Child(copy, "Button", kAlphabetTemplate);
        if (auto* widget = dynamic_cast<GUIWidget*>(button))
            widget->SetArgument(key);
        if (!button)
            return;
        button->SetName(key);
        button->SetLayoutAnchor(LayoutAnchor::Left, LayoutAnchor::Rel, left);
        button->SetLayoutAnchor(LayoutAnchor::Top, LayoutAnchor::Rel, top);
    };
    add("^", kAlphabetLeftColumn, kTopPercent);
    add("#", kAlphabetRightColumn, kTopPercent);
    for (int i = 0; i < kAlphabetButtons - 2; ++i)
    {
        const int row = i / 2 + 1;
        add(std::string(1, static_cast<char>('A' + i)), i % 2 == 0 ? kAlphabetLeftColumn : kAlphabetRightColumn,
            35.0f * static_cast<float>(row) * 0.20408164f + 0.40816328f + 1.0f);
    }
    if (GetEventManager())
        content->RegisterEvents(GetEventManager(), MenuStateMachine::kMenuStateChannel);
}

void MainMenuState::OnLetter(const std::string& key)
{
    auto* scrollList = dynamic_cast<GUIScrollWindow*>(Element("ScrollList"));
    if (!scrollList)
        return;
    const float height = ViewHeightPoints();
    const std::optional<std::string> target = FindLetterTarget(m_letterPositions, key);
    const float position = target ? m_letterPositions.at(*target) : 0.0f;
    scrollList->SetOffset(IsFinitePositive(height) ? 2.0f * position / height : 0.0f);
}

void MainMenuState::UpdateLetterHighlight()
{
    if (!m_document)
        return;
    auto* scrollList = dynamic_cast<GUIScrollWindow*>(m_document->FindChild("ScrollList"));
    const float g = scrollList ? scrollList->GetOffset() * ViewHeightPoints() / 2.0f : 0.0f;
    const std::optional<std::string> chosen = FindHighlightedLetter(m_letterPositions, g, m_sortDescending);
    const int32_t style = TextEngine::GetInstance().GetFontStyleIndex(kAlphabetStyle);
    for (const auto& entry : m_letterPositions)
        if (GUIElement* button = m_document->FindChild(entry.first))
            SetText(button->FindChild("ButtonLabel"), kDimLetterStart + entry.first + kDimLetterEnd, style);
    if (chosen)
        if (GUIElement* button = m_document->FindChild(*chosen))
            SetText(button->FindChild("ButtonLabel"), *chosen, style);
}

GUIElement* MainMenuState::Element(const std::string& name)
{
    if (!m_document)
        return nullptr;
    GUIElement* element = m_document->FindChild(name);
    if (!element)
        ReportMissing(std::string(kDocument) + ": " + name);
    return element;
}

GUIElement* MainMenuState::Child(GUIElement* parent, const std::string& name, const std::string& where)
{
    if (!parent)
        return nullptr;
    GUIElement* element = parent->FindChild(name);
    if (!element)
        ReportMissing(where + ": " + name);
    return element;
}

void MainMenuState::ReportMissing(const std::string& what)
{
    if (m_reportedMissing.insert(what).second)
        LogMessage(LogWarning, "The main menu lacks %s", what.c_str());
}
