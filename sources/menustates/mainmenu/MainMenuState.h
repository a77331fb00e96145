#pragma once

#include "menustates/MenuState.h"
#include "menustates/mainmenu/MainMenuList.h"
#include "tqframework/tqgui/GUIEvents.h"
#include "tqframework/tqtexture/ThumbnailImage.h"

#include <boost/filesystem/path.hpp>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>

class IMainMenuHost;
class IRestoredProject;
class PendingPictures;

namespace TQ
{
class MaterialInstance;
}

// The floating menu in which the user chooses what to look at: the library's
// folders and projects, or the presentations, as tiles in a list or a grid with an
// alphabet bar beside them, and the way to the settings and help menus.
class MainMenuState : public MenuState, public TQ::EventReceiver<GUIHoverEvent>
{
public:
    static constexpr uint8_t kType = 1;
    // Points of one row in list view.
    static constexpr float kListRowHeight = 85.0f;
    // Points from the top to the first row in grid view.
    static constexpr float kGridTop = 50.0f;
    // Alphabet keys that have a button: "^", "#" and A to Z.
    static constexpr int kAlphabetButtons = 28;

    MainMenuState(MenuStateMachine* machine, IMainMenuHost& host);
    ~MainMenuState() override;

    void Enter() override;
    void Exit() override;
    void Update(float dt) override;
    bool IsMenuPanel() const override { return true; }
    uint8_t GetType() const override { return kType; }

    void OnGUIHover(const GUIHoverEvent& event);
    void EventReceiver_OnEvent(const GUIHoverEvent& event) override { OnGUIHover(event); }
    using MenuState::EventReceiver_OnEvent;

    void RebuildList();
    void UpdateLetterHighlight();
    void EnterFolder(const std::string& name);
    void GoToParentFolder();
    void OnLetter(const std::string& key);
    void ToggleGridView();
    void ToggleProjectsPresentations();
    void ToggleTwoProjectMode();

    // A click on a project tile: opens the project at once, after the save prompt
    // while one is open, or in two-project mode fills the active slot.
    void OnProjectAction(const std::string& name);
    // Opens the projects of both slots, once both are filled.
    void OnConfirmSelection();
    // The prompt's "Yes": saves the open projects' settings, then opens.
    void SaveSettingsAndOpen(const std::string& name);
    void SaveSettingsAndOpenBoth();
    // Publishes the names to the session and, outside one, opens the first project
    // and the second beside it (second may be empty) under the volume-action menu.
    void OpenProjects(const std::string& first, const std::string& second);
    // Lets the user find the moved file of a library entry again.
    void RelocateProject(const std::string& name);

    // Counts list rebuilds and exits of every main menu; a thumbnail made for an
    // older count is dropped. Frame thread only.
    static uint8_t GetMenuItemGeneration() { return s_menuItemGeneration; }
    // The time of each frame's drain of the background work that goes to making the
    // textures of tile pictures; the rest wait for the next frames.
    static constexpr std::chrono::microseconds kPictureBudget{2000};
    // Pictures decoded and waiting for their frame.
    size_t GetWaitingPictureCount() const;

    const boost::filesystem::path& GetCurrentFolder() const { return m_currentFolder; }
    bool IsSortDescending() const { return m_sortDescending; }
    bool IsListDirty() const { return m_listDirty; }
    bool IsTwoProjectMode() const { return m_twoProjectMode; }
    bool IsFirstSlotActive() const { return m_firstSlotActive; }
    bool IsSecondSlotActive() const { return m_secondSlotActive; }
    const std::string& GetFirstProject() const { return m_firstProject; }
    const std::string& GetSecondProject() const { return m_secondProject; }
    const std::map<std::string, float>& GetLetterPositions() const { return m_letterPositions; }
    float GetGridWidth() const { return m_gridWidth; }

    // The worker's half of a project thumbnail: text to checked pixels.
    static std::optional<TQ::ThumbnailImage> DecodeProjectThumbnail(const std::string& text);
    // The frame thread's half: the picture becomes texture 0 of the tile's
    // material, unless the list it was made for is gone.
    static void ApplyProjectThumbnail(const std::optional<TQ::ThumbnailImage>& image,
                                      const std::shared_ptr<TQ::MaterialInstance>& thumbnail, uint8_t generation);
    static void ApplyPresentationThumbnail(IMainMenuHost& host, const std::shared_ptr<TQ::MaterialInstance>& thumbnail,
                                           const std::string& path, uint8_t generation);

protected:
    std::string m_firstProject;
    std::string m_secondProject;

private:
    void BindActions();
    void FillFilterContainer();
    void ApplyViewSettings();
    std::vector<MainMenuListItem> CollectItems() const;
    struct TileLayout;
    void BuildTile(const MainMenuListItem& item, int index, TileLayout& layout);
    void StartThumbnailLoad(const MainMenuListItem& item, const std::shared_ptr<TQ::MaterialInstance>& thumbnail);
    void BuildAlphabet();
    // Makes the texture the tile picture's texture 0.
    static void SetPicture(const std::shared_ptr<TQ::MaterialInstance>& thumbnail, const TQ::TexturePtr& texture);
    void ShowSlotButtons(bool visible);
    // The list's heading: "Presentations" or "Projects".
    void ShowListTitle(bool presentations);
    // The prompt that offers to save the settings of the projects being left.
    void ShowSavePrompt(std::function<void()> withoutSaving, std::function<void()> withSaving);
    // Wraps an answer of the prompt so that it does nothing once this menu is gone.
    std::function<void()> WhileAlive(std::function<void()> answer);
    void SelectForSlot(const std::string& name);
    void SwapSlots();
    void ShowSlotNames();
    void ClearTile(const std::string& name);
    void HighlightTile(const std::string& name);
    // Opens one project file; false (after returning to the main menu) when it fails.
    bool OpenProjectFile(IRestoredProject& project, const std::string& path, bool attached);
    // The display's view 0 in points; zero without one.
    float ViewWidthPoints() const;
    float ViewHeightPoints() const;
    // An element of the state's document; a missing one is logged once.
    GUIElement* Element(const std::string& name);
    GUIElement* Child(GUIElement* parent, const std::string& name, const std::string& where);
    void ReportMissing(const std::string& what);

    IMainMenuHost& m_mainHost;
    boost::filesystem::path m_currentFolder;
    bool m_sortDescending = false;
    bool m_listDirty = false;
    bool m_twoProjectMode = false;
    bool m_firstSlotActive = false;
    bool m_secondSlotActive = false;
    std::map<std::string, float> m_letterPositions;
    float m_gridWidth = 0.0f;
    std::unique_ptr<GUIElement> m_buttonTemplate;
    std::unique_ptr<GUIElement> m_alphabetTemplate;
    std::unique_ptr<GUIElement> m_xButtonTemplate;
    std::set<std::string> m_reportedMissing;
    // The voice grammar's main-menu state is ours to pop.
    bool m_voiceStatePushed = false;
    // The last OpenProjects stopped at a file that did not open.
    bool m_openFailed = false;
    // Expires with the menu; the prompt's answers hold it weakly.
    std::shared_ptr<char> m_alive = std::make_shared<char>();
    // Tile pictures decoded in the background; their completions hold it weakly.
    std::shared_ptr<PendingPictures> m_pendingPictures;

    static uint8_t s_menuItemGeneration;
};
