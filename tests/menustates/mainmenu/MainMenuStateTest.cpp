#include "support/FakeMenuHost.h"
#include "support/LogCapture.h"
#include "support/ScopedEnvironmentVariable.h"
#include "support/TempDir.h"
#include "support/gl/AssetMenus.h"
#include "support/gl/GLTest.h"
#include "support/gl/ResourceFolder.h"

#include "configsettings/ConfigManager.h"
#include "datalibraries/VolumeLibrary.h"
#include "menustates/MenuStateMachine.h"
#include "menustates/mainmenu/MainMenuHost.h"
#include "menustates/mainmenu/MainMenuState.h"
#include "misc/Base64.h"
#include "taskmanager/taskmanager.h"
#include "tqframework/tqfilesystem/FileSystem.h"
#include "tqframework/tqgui/GUIElement.h"
#include "tqframework/tqgui/GUILabel.h"
#include "tqframework/tqgui/GUILoader.h"
#include "tqframework/tqgui/GUIScrollWindow.h"
#include "tqframework/tqgui/GUIWidget.h"
#include "tqframework/tqmaterials/Material.h"
#include "tqframework/tqtexture/TextureManager.h"

#include <boost/filesystem/operations.hpp>
#include <gtest/gtest.h>

#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb/stb_image_write.h>

#include <algorithm>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace
{
namespace fs = boost::filesystem;

// The volume library and the presentation and screen-saver answers the menu reads.
class FakeMainMenuHost : public IMainMenuHost
{
public:
    VolumeLibrary* GetVolumeLibrary() override { return &library; }
    bool IsExhibitMode() const override { return exhibitMode; }
    std::vector<MainMenuPresentation> GetPresentations() const override { return presentations; }
    void PlayPresentation(const std::string& name) override { played.push_back(name); }

    VolumeLibrary library;
    bool exhibitMode = false;
    std::vector<MainMenuPresentation> presentations;
    std::vector<std::string> played;
};

// A main menu whose two-project slots a test can fill, as opening projects does.
class SlotMainMenuState : public MainMenuState
{
public:
    using MainMenuState::MainMenuState;
    void SetSlots(const std::string& first, const std::string& second)
    {
        m_firstProject = first;
        m_secondProject = second;
    }
};

// Some other menu of the stack.
class HelpLikeMenu : public MenuState
{
public:
    using MenuState::MenuState;
    void Enter() override {}
    uint8_t GetType() const override { return MenuStateMachine::kHelpType; }
};

// A square PNG as the library stores thumbnails: base64 text. The 2 x 2 one has
// a red, a green, a blue and a white pixel; larger ones a gradient.
std::string PngThumbnail(int side = 2)
{
    std::vector<unsigned char> pixels = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 255};
    if (side != 2)
    {
        pixels.assign(size_t(side) * size_t(side) * 4, 255);
        for (size_t i = 0; i < pixels.size(); i += 4)
        {
            pixels[i] = static_cast<unsigned char>(i / 4 % size_t(side));
            pixels[i + 1] = static_cast<unsigned char>(i / 4 / size_t(side));
        }
    }
    std::string png;
    stbi_write_png_to_func(
        [](void* context, void* data, int size) {
            static_cast<std::string*>(context)->append(static_cast<char*>(data), size);
        },
        &png, side, side, 4, pixels.data(), side * 4);
    return Base64Encode(reinterpret_cast<const unsigned char*>(png.data()), unsigned(png.size()));
}

class MainMenuStateTest : public ZvTest::GLTest
{
protected:
    void SetUp() override
    {
        GLTest::SetUp();
        ZvTest::UseAssetMenus(ZV_ASSETS_DIR);
        ConfigManager::SetBoolVariable("useProjectGridView", false);
        ConfigManager::SetBoolVariable("showPresentationsInMainMenu", false);
        ConfigManager::SetStringVariable("exhibitModeKeywords", "");
        m_host.surfaceSize = {1000, 800};
        m_host.pixelDensity = 72.0f;
        m_host.menuFactory = [this](uint8_t type, MenuStateMachine& machine) -> std::unique_ptr<MenuState> {
            m_requested.push_back(type);
            if (type == MainMenuState::kType)
                return std::make_unique<SlotMainMenuState>(&machine, m_main);
            return nullptr;
        };
        m_machine.Init();
    }
    void TearDown() override
    {
        m_machine.ClearStates();
        DrainThumbnails();
        GUILoader::GetInstance().SetSearchPath("");
        GLTest::TearDown();
    }

    // A project whose file exists, in the library folder given by its display path.
    void AddProject(const std::string& name, const std::string& displayPath = "", const std::string& notes = "",
                    const std::string& thumbnail = "")
    {
        VolumeLibrary::LibraryEntry entry;
        entry.name = name;
        entry.path = (m_dir.Path() / "projects" / (name + ".zvg")).string();
        entry.displayPath = displayPath;
        entry.notes = notes;
        entry.thumbnail = thumbnail;
        fs::create_directories(m_dir.Path() / "projects");
        std::ofstream(entry.path) << "project";
        m_main.library.PutEntry(entry, "", false);
    }

    SlotMainMenuState* Open()
    {
        m_machine.PushEmptyState();
        auto* state = static_cast<SlotMainMenuState*>(m_machine.PushMainMenuState());
        if (state)
            state->Update(0.0f);
        return state;
    }
    static void Send(MainMenuState& state, const std::string& action, const std::string& argument = "")
    {
        TQ::BasicEvents::GUIAction event;
        event.action = action;
        event.argument = argument;
        state.EventReceiver_OnEvent(event);
    }
    // Sends an action and lets the menu catch up, as the next frame does.
    static void Click(MainMenuState& state, const std::string& action, const std::string& argument = "")
    {
        Send(state, action, argument);
        state.Update(0.0f);
    }
    static GUIElement* Find(MainMenuState& state, const std::string& name)
    {
        return state.GetDocument()->FindChild(name);
    }
    static std::vector<GUIElement*> Tiles(MainMenuState& state)
    {
        std::vector<GUIElement*> tiles;
        Find(state, "ScrollList")->ForEachChild([&tiles](GUIElement* tile) { tiles.push_back(tile); });
        return tiles;
    }
    // The names of the tiles in list order (each tile's button carries its item's name).
    static std::vector<std::string> Names(MainMenuState& state)
    {
        std::vector<std::string> names;
        for (GUIElement* tile : Tiles(state))
            names.push_back(tile->GetChild(0)->GetName());
        return names;
    }
    static float Anchor(GUIElement* element, int kind)
    {
        for (const LayoutAnchor& anchor : element->GetLayoutAnchors())
            if (anchor.kind == kind)
                return anchor.value;
        return NAN;
    }
    static std::string Text(GUIElement* element)
    {
        auto* label = dynamic_cast<GUILabel*>(element);
        return label ? label->GetText() : "<no label>";
    }
    static TQ::TexturePtr Picture(GUIElement* tile)
    {
        const TQ::MaterialInstancePtr& instance = tile->FindChild("thumbnail")->GetProxy().GetMaterialInstance();
        return instance && !instance->GetTextures().empty() ? instance->GetTextures()[0] : nullptr;
    }
    // The pictures' background work, then the frames' drains until no decoded
    // picture of the menu on top waits.
    void DrainThumbnails()
    {
        TaskManager::GetInstance().WaitUntilIdle();
        TaskManager::GetInstance().RunMainThreadJobs();
        auto* menu = dynamic_cast<MainMenuState*>(m_machine.GetTopState());
        for (int frame = 0; menu && menu->GetWaitingPictureCount() > 0 && frame < 1000; ++frame)
            TaskManager::GetInstance().RunMainThreadJobs();
    }
    // Tiles whose picture is no longer the placeholder.
    static int PicturesShown(MainMenuState& state, const TQ::TexturePtr& placeholder)
    {
        int shown = 0;
        for (GUIElement* tile : Tiles(state))
            shown += Picture(tile) && Picture(tile) != placeholder ? 1 : 0;
        return shown;
    }

    ZvTest::TempDir m_dir;
    ZvTest::ScopedEnvironmentVariable m_state{"XDG_STATE_HOME", (m_dir.Path() / "state").string()};
    ZvTest::ScopedEnvironmentVariable m_data{"XDG_DATA_HOME", (m_dir.Path() / "data").string()};
    ZvTest::ScopedEnvironmentVariable m_config{"XDG_CONFIG_HOME", (m_dir.Path() / "config").string()};
    FakeMainMenuHost m_main;
    ZvTest::FakeMenuHost m_host;
    MenuStateMachine m_machine{m_host, m_host};
    std::vector<uint8_t> m_requested;
};

TEST_F(MainMenuStateTest, SortsFoldersFirstAndEveryEnterStartsFromAToZAtTheTop)
{
    for (const char* name : {"beta", "Alpha", "10x"})
        AddProject(name);
    m_main.library.AddFolder("zeta", false, false);
    AddProject("deep", "zeta");
    MainMenuState* state = Open();
    ASSERT_NE(state, nullptr);
    EXPECT_EQ(state->GetType(), 1);
    EXPECT_EQ(Names(*state), (std::vector<std::string>{"zeta", "10x", "Alpha", "beta"}));
    Click(*state, "sort_name");
    EXPECT_EQ(Names(*state), (std::vector<std::string>{"zeta", "beta", "Alpha", "10x"}));
    Click(*state, "sort_name");
    EXPECT_EQ(Names(*state), (std::vector<std::string>{"zeta", "10x", "Alpha", "beta"}));

    Click(*state, "sort_name");
    Click(*state, "folder_action", "zeta");
    EXPECT_EQ(Names(*state), (std::vector<std::string>{"deep"}));
    m_machine.PopState();
    EXPECT_NE(std::find(m_host.log.begin(), m_host.log.end(), "PopVoice"), m_host.log.end());
    state = static_cast<MainMenuState*>(m_machine.PushMainMenuState());
    state->Update(0.0f);
    EXPECT_FALSE(state->IsSortDescending());
    EXPECT_TRUE(state->GetCurrentFolder().empty());
    EXPECT_EQ(Names(*state), (std::vector<std::string>{"zeta", "10x", "Alpha", "beta"}));
    EXPECT_NE(std::find(m_host.log.begin(), m_host.log.end(), "PushVoice 1"), m_host.log.end());
}

TEST_F(MainMenuStateTest, FoldersOpenAndCloseWithTheBackButtonShownOnlyInside)
{
    for (const char* folder : {"A", "A/B", "C"})
        m_main.library.AddFolder(folder, false, false);
    AddProject("top");
    AddProject("inside", "A");
    AddProject("deeper", "A/B");
    MainMenuState* state = Open();
    EXPECT_EQ(Names(*state), (std::vector<std::string>{"A", "C", "top"}));
    EXPECT_FALSE(Find(*state, "BackButton")->IsVisible());

    const uint8_t generation = MainMenuState::GetMenuItemGeneration();
    Click(*state, "previous_dir");
    EXPECT_EQ(MainMenuState::GetMenuItemGeneration(), generation) << "nothing to leave at the top";

    Click(*state, "folder_action", "A");
    EXPECT_EQ(Names(*state), (std::vector<std::string>{"B", "inside"}));
    EXPECT_TRUE(Find(*state, "BackButton")->IsVisible());
    EXPECT_EQ(Text(Find(*state, "CurrentDirLabel")), "A");
    auto* folder = dynamic_cast<GUIWidget*>(Tiles(*state)[0]->GetChild(0));
    EXPECT_EQ(folder->GetAction(), "folder_action");
    EXPECT_EQ(folder->GetArgument(), "B");

    Click(*state, "folder_action", "B");
    EXPECT_EQ(Names(*state), (std::vector<std::string>{"deeper"}));
    Click(*state, "previous_dir");
    Click(*state, "previous_dir");
    EXPECT_EQ(Names(*state), (std::vector<std::string>{"A", "C", "top"}));
    EXPECT_FALSE(Find(*state, "BackButton")->IsVisible());
}

TEST_F(MainMenuStateTest, ExhibitModeListsFoldersAndTheProjectsWhoseNotesCarryAKeyword)
{
    m_main.library.AddFolder("F", false, false);
    AddProject("brainProject", "", "Brain atlas");
    AddProject("mouseProject", "", "mouse");
    // Neither a project whose file is gone nor the hidden program-data project is listed.
    VolumeLibrary::LibraryEntry gone;
    gone.name = "gone";
    gone.path = (m_dir.Path() / "nothing.zvg").string();
    m_main.library.PutEntry(gone, "", false);
    const fs::path hidden = TQ::FileSystem::GetAbsolutePath("MouseLight.zvg", TQ::Location::ProgramData);
    fs::create_directories(hidden.parent_path());
    std::ofstream(hidden.string()) << "project";
    VolumeLibrary::LibraryEntry mouseLight;
    mouseLight.name = "MouseLight";
    mouseLight.path = hidden.string();
    m_main.library.PutEntry(mouseLight, "", false);

    m_main.exhibitMode = true;
    const struct
    {
        const char* keywords;
        std::vector<std::string> names;
    } cases[] = {
        {"", {"F", "brainProject", "mouseProject"}},
        {",,", {"F", "brainProject", "mouseProject"}},
        {"Brain", {"F", "brainProject"}},
        {"brain", {"F"}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.keywords);
        ConfigManager::SetStringVariable("exhibitModeKeywords", c.keywords);
        m_machine.ClearStates();
        MainMenuState* state = Open();
        EXPECT_EQ(Names(*state), c.names);
    }
    m_main.exhibitMode = false;
    m_machine.ClearStates();
    EXPECT_EQ(Names(*Open()), (std::vector<std::string>{"F", "brainProject", "mouseProject"}));
}

// A fresh configuration lists the library's projects under "Projects": those named by
// their file and those named by their folder (as opening a project's folder stores
// it); an entry whose file or folder is gone is left out.
TEST_F(MainMenuStateTest, AFreshConfigurationListsProjectFilesAndProjectFolders)
{
    {
        ZvTest::LogCapture quiet;
        ConfigManager::ResetVariable("showPresentationsInMainMenu");
    }
    AddProject("fileProject");
    const fs::path folder = m_dir.Path() / "projects" / "Ball";
    fs::create_directories(folder);
    std::ofstream((folder / "Ball.zvg").string()) << "project";
    for (const auto& [name, path] : {std::pair{"Ball", folder}, std::pair{"goneFolder", m_dir.Path() / "gone"}})
    {
        VolumeLibrary::LibraryEntry entry;
        entry.name = name;
        entry.path = path.string();
        m_main.library.PutEntry(entry, "", false);
    }

    MainMenuState* state = Open();
    EXPECT_EQ(Names(*state), (std::vector<std::string>{"Ball", "fileProject"}));
    EXPECT_EQ(Text(Find(*state, "MainMenuTitle")), "Projects");
    EXPECT_EQ(Text(Find(*state, "ProjectsPresentationsLabel")), "Presentations");

    // The heading follows the switch to the presentations.
    Click(*state, "projects_presentations_switch");
    EXPECT_EQ(Text(Find(*state, "MainMenuTitle")), "Presentations");
    EXPECT_TRUE(Names(*state).empty());
}

TEST_F(MainMenuStateTest, SettingsAndHelpOpenOnlyOutsideExhibitMode)
{
    MainMenuState* state = Open();
    m_requested.clear();
    m_main.exhibitMode = true;
    Send(*state, "mm_config");
    Send(*state, "mm_help");
    EXPECT_TRUE(m_requested.empty());
    m_main.exhibitMode = false;
    Send(*state, "mm_config");
    Send(*state, "mm_help");
    EXPECT_EQ(m_requested, (std::vector<uint8_t>{MenuStateMachine::kConfigType, MenuStateMachine::kHelpType}));
}

TEST_F(MainMenuStateTest, GridPlacesTilesInColumnsAndRebuildsWhenTheWidthChanges)
{
    for (const char* name : {"a", "b", "c", "d"})
        AddProject(name);
    ConfigManager::SetBoolVariable("useProjectGridView", true);
    MainMenuState* state = Open();
    std::vector<GUIElement*> tiles = Tiles(*state);
    ASSERT_EQ(tiles.size(), 4u);
    const float lefts[] = {0.0f, 299.75f, 599.5f, 0.0f};
    const float tops[] = {50.0f, 50.0f, 50.0f, 349.75f};
    for (size_t i = 0; i < tiles.size(); ++i)
    {
        EXPECT_FLOAT_EQ(Anchor(tiles[i]->GetChild(0), LayoutAnchor::Left), lefts[i]) << i;
        EXPECT_FLOAT_EQ(Anchor(tiles[i], LayoutAnchor::Top), tops[i]) << i;
    }
    EXPECT_EQ(Text(tiles[0]->FindChild("ButtonLabel")), "a");

    // One column: every tile on its own row, one tile pitch apart.
    m_host.surfaceSize.x = 300;
    const uint8_t generation = MainMenuState::GetMenuItemGeneration();
    state->Update(0.0f);
    EXPECT_NE(MainMenuState::GetMenuItemGeneration(), generation) << "a new width rebuilds the grid";
    tiles = Tiles(*state);
    EXPECT_FLOAT_EQ(Anchor(tiles[3], LayoutAnchor::Top), 50.0f + 3 * 200.5f);
    EXPECT_FLOAT_EQ(Anchor(tiles[3]->GetChild(0), LayoutAnchor::Left), 0.0f);

    // List view ignores the width.
    Click(*state, "icon_view");
    EXPECT_FALSE(ConfigManager::GetBoolVariable("useProjectGridView"));
    EXPECT_EQ(Text(Find(*state, "ViewLabel")), "Grid view");
    EXPECT_FLOAT_EQ(Anchor(Tiles(*state)[1], LayoutAnchor::Top), 85.0f);
    m_host.surfaceSize.x = 1200;
    const uint8_t listGeneration = MainMenuState::GetMenuItemGeneration();
    state->Update(0.0f);
    EXPECT_EQ(MainMenuState::GetMenuItemGeneration(), listGeneration);
}

TEST_F(MainMenuStateTest, LettersScrollToTheirFirstTileAndTheHighlightFollows)
{
    for (const char* name : {"Alpha", "Bravo", "November", "_raw"})
        AddProject(name);
    MainMenuState* state = Open();
    auto* list = dynamic_cast<GUIScrollWindow*>(Find(*state, "ScrollList"));
    ASSERT_NE(list, nullptr);
    // H = 800 points: a position p is the offset 2 p / 800. "_raw" sorts last.
    EXPECT_EQ(Names(*state), (std::vector<std::string>{"Alpha", "Bravo", "November", "_raw"}));
    const struct
    {
        const char* letter;
        float offset;
    } cases[] = {{"B", 2.0f * 85.0f / 800.0f}, {"M", 2.0f * 170.0f / 800.0f}, {"#", 0.0f}, {"A", 0.0f}};
    for (const auto& c : cases)
    {
        list->SetOffset(1.0f);
        Send(*state, "letter", c.letter);
        EXPECT_FLOAT_EQ(list->GetOffset(), c.offset) << c.letter;
    }

    // Scrolled into Bravo's tiles, B is lit and the others dim.
    list->SetOffset(2.0f * 100.0f / 800.0f);
    state->Update(0.0f);
    EXPECT_EQ(Text(Find(*state, "B")->FindChild("ButtonLabel")), "B");
    EXPECT_EQ(Text(Find(*state, "A")->FindChild("ButtonLabel")), "<c#444444ff>A</c>");
    // Scrolled past the underscore's first tile: its key has no button, so none is lit.
    list->SetOffset(2.0f * 300.0f / 800.0f);
    state->Update(0.0f);
    for (const char* key : {"^", "A", "B", "N"})
        EXPECT_EQ(Text(Find(*state, key)->FindChild("ButtonLabel")), std::string("<c#444444ff>") + key + "</c>");

    // No letter after M but "^": the top.
    m_main.library.DeleteEntry("November");
    Click(*state, "mm_refresh_scroll_items");
    list->SetOffset(1.0f);
    Send(*state, "letter", "M");
    EXPECT_FLOAT_EQ(list->GetOffset(), 0.0f);
}

TEST_F(MainMenuStateTest, AlphabetBarHasTwentyEightKeysInTwoColumns)
{
    MainMenuState* state = Open();
    GUIElement* content = Find(*state, "AlphabetContent");
    ASSERT_EQ(content->GetChildCount(), 28u);
    GUIElement* top = Find(*state, "^");
    GUIElement* b = Find(*state, "B");
    ASSERT_NE(top, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(dynamic_cast<GUIWidget*>(b)->GetArgument(), "B");
    EXPECT_FLOAT_EQ(Anchor(top, LayoutAnchor::Top), 69.0f / 49.0f);
    // The two columns stand half the bar apart, so that their letters do not overlap.
    EXPECT_FLOAT_EQ(Anchor(b, LayoutAnchor::Left), 55.0f);
    EXPECT_FLOAT_EQ(Anchor(Find(*state, "A"), LayoutAnchor::Left), 5.0f);
    EXPECT_NEAR(Anchor(b, LayoutAnchor::Top), (350.0f + 69.0f) / 49.0f, 1e-5f);
}

TEST_F(MainMenuStateTest, ThumbnailsReplaceThePlaceholderUnlessTheirListIsGone)
{
    AddProject("good", "", "", PngThumbnail());
    AddProject("bad", "", "", Base64Encode(reinterpret_cast<const unsigned char*>("not a picture"), 13));
    AddProject("none");
    MainMenuState* state = Open();
    const TQ::TexturePtr placeholder = TextureManager::GetInstance().GetTexture("defaultProjectThumbnail.pvr", false);
    ASSERT_NE(placeholder, nullptr);
    std::vector<GUIElement*> tiles = Tiles(*state); // bad, good, none
    for (GUIElement* tile : tiles)
        EXPECT_EQ(Picture(tile), placeholder);
    DrainThumbnails();
    EXPECT_EQ(Picture(tiles[0]), placeholder) << "bytes that are not a picture keep the placeholder";
    ASSERT_NE(Picture(tiles[1]), nullptr);
    EXPECT_NE(Picture(tiles[1]), placeholder);
    EXPECT_EQ(Picture(tiles[1])->GetWidth(), 2u);
    EXPECT_EQ(Picture(tiles[2]), placeholder);

    // Only project tiles take a library picture: a folder of a project's name keeps its own.
    m_main.library.AddFolder("good", false, false);
    Click(*state, "mm_refresh_scroll_items");
    DrainThumbnails();
    ASSERT_EQ(Names(*state), (std::vector<std::string>{"good", "bad", "good", "none"}));
    EXPECT_EQ(Picture(Tiles(*state)[0]), TextureManager::GetInstance().GetTexture("folderClosed.pvr", false));
    EXPECT_NE(Picture(Tiles(*state)[2]), placeholder);
    m_main.library.DeleteFolder("good", false, false, false);
    Click(*state, "mm_refresh_scroll_items");
    DrainThumbnails();

    // A picture that arrives after a rebuild is dropped, even while its tile lives on.
    TQ::MaterialInstancePtr oldTile = Tiles(*state)[1]->FindChild("thumbnail")->GetProxy().GetMaterialInstance();
    Send(*state, "mm_refresh_scroll_items");
    state->Update(0.0f);
    TaskManager::GetInstance().WaitUntilIdle();
    const std::optional<TQ::ThumbnailImage> image = MainMenuState::DecodeProjectThumbnail(PngThumbnail());
    ASSERT_TRUE(image);
    oldTile->GetTextures()[0] = placeholder;
    MainMenuState::ApplyProjectThumbnail(image, oldTile, uint8_t(MainMenuState::GetMenuItemGeneration() - 1));
    EXPECT_EQ(oldTile->GetTextures()[0], placeholder);
    TaskManager::GetInstance().RunMainThreadJobs();

    // And after Exit: the popped menu keeps its tiles until the next frame.
    Send(*state, "mm_refresh_scroll_items");
    state->Update(0.0f);
    const std::vector<GUIElement*> lastTiles = Tiles(*state);
    m_machine.PopState();
    DrainThumbnails();
    EXPECT_EQ(Picture(lastTiles[1]), placeholder);
}

// A burst of decoded pictures, each slower to put in than a frame's budget (a
// software renderer's texture upload), arrives over several frames' drains, at
// least one a frame and every one in the end. Pictures decoded for a list that is
// replaced before their frame are dropped, even while their tiles live on.
TEST_F(MainMenuStateTest, ABurstOfPicturesArrivesOverSeveralFramesAndAReplacedListsAreDropped)
{
    constexpr int kProjects = 12;
    const std::string thumbnail = PngThumbnail(256);
    for (int i = 0; i < kProjects; ++i)
        AddProject("project" + std::to_string(i), "", "", thumbnail);
    MainMenuState* state = Open();
    const TQ::TexturePtr placeholder = TextureManager::GetInstance().GetTexture("defaultProjectThumbnail.pvr", false);
    ASSERT_NE(placeholder, nullptr);
    TaskManager::GetInstance().WaitUntilIdle();
    EXPECT_EQ(PicturesShown(*state, placeholder), 0);
    std::vector<int> perDrain;
    while (PicturesShown(*state, placeholder) < kProjects && perDrain.size() < 100)
    {
        const int before = PicturesShown(*state, placeholder);
        TaskManager::GetInstance().RunMainThreadJobs();
        perDrain.push_back(PicturesShown(*state, placeholder) - before);
    }
    EXPECT_EQ(PicturesShown(*state, placeholder), kProjects) << "every picture arrives";
    EXPECT_GT(perDrain.size(), 1u) << "over several frames, not all in one";
    EXPECT_EQ(std::count(perDrain.begin(), perDrain.end(), 0), 0) << "each frame puts in one at least";
    EXPECT_EQ(state->GetWaitingPictureCount(), 0u);

    // The list rebuilt, its first drain puts some of its pictures in, and the list is
    // replaced: the old tiles, held here, get no more of theirs.
    Click(*state, "mm_refresh_scroll_items");
    std::vector<TQ::MaterialInstancePtr> oldTiles;
    for (GUIElement* tile : Tiles(*state))
        oldTiles.push_back(tile->FindChild("thumbnail")->GetProxy().GetMaterialInstance());
    TaskManager::GetInstance().WaitUntilIdle();
    TaskManager::GetInstance().RunMainThreadJobs();
    const size_t waiting = state->GetWaitingPictureCount();
    ASSERT_GT(waiting, 0u);
    Click(*state, "mm_refresh_scroll_items");
    DrainThumbnails();
    const auto hasPicture = [&placeholder](const TQ::MaterialInstancePtr& tile) {
        return tile->GetTextures()[0] != placeholder;
    };
    EXPECT_EQ(std::count_if(oldTiles.begin(), oldTiles.end(), hasPicture), kProjects - int(waiting))
        << "only the pictures put in before the list was replaced";
    EXPECT_EQ(PicturesShown(*state, placeholder), kProjects) << "the new list gets its own";
}

TEST_F(MainMenuStateTest, HoverShowsNameAndVeilInGridViewOnly)
{
    AddProject("pointed");
    MainMenuState* state = Open();
    GUIElement* button = Find(*state, "pointed");
    GUIElement* label = button->FindChild("ButtonLabel");
    GUIElement* gray = button->FindChild("Gray");
    m_host.events.SendEvent(GUIHoverEvent{"pointed", 0, false});
    EXPECT_TRUE(label->IsVisible()) << "list view";
    EXPECT_TRUE(gray->IsVisible());

    ConfigManager::SetBoolVariable("useProjectGridView", true);
    m_host.events.SendEvent(GUIHoverEvent{"pointed", 0, false});
    EXPECT_FALSE(label->IsVisible());
    EXPECT_FALSE(gray->IsVisible());
    m_host.events.SendEvent(GUIHoverEvent{"pointed", 0, true});
    EXPECT_TRUE(label->IsVisible());
    EXPECT_TRUE(gray->IsVisible());
    // An element without a veil is left alone.
    GUIElement* back = Find(*state, "BackButton");
    back->SetVisible(true);
    m_host.events.SendEvent(GUIHoverEvent{"BackButton", 0, false});
    EXPECT_TRUE(back->IsVisible());
}

TEST_F(MainMenuStateTest, PresentationsTurnTwoProjectModeOffAndKeepTheChosenNames)
{
    AddProject("first");
    AddProject("second");
    m_main.presentations = {{"/shows/Tour.zvp", ""}};
    SlotMainMenuState* state = Open();
    state->SetSlots("first", "second");
    Click(*state, "select_multiple");
    ASSERT_TRUE(state->IsTwoProjectMode());
    EXPECT_TRUE(Find(*state, "ConfirmButton")->IsVisible());
    EXPECT_TRUE(Find(*state, "TwoVolumeSelectionCheckbox")->IsChecked());
    EXPECT_EQ(Text(Find(*state, "TwoVolumeLabel")), "Open one project");
    EXPECT_EQ(Text(Tiles(*state)[0]->FindChild("Number")), "1");
    EXPECT_TRUE(Tiles(*state)[0]->FindChild("Number")->IsVisible());
    EXPECT_EQ(Text(Tiles(*state)[1]->FindChild("Number")), "2");

    Click(*state, "projects_presentations_switch");
    EXPECT_TRUE(ConfigManager::GetBoolVariable("showPresentationsInMainMenu"));
    EXPECT_FALSE(state->IsTwoProjectMode());
    EXPECT_FALSE(Find(*state, "ConfirmButton")->IsVisible());
    EXPECT_FALSE(Find(*state, "FirstProjectButton")->IsVisible());
    EXPECT_EQ(Text(Find(*state, "ProjectsPresentationsLabel")), "Projects");
    EXPECT_EQ(Names(*state), (std::vector<std::string>{"Tour"}));
    auto* tour = dynamic_cast<GUIWidget*>(Tiles(*state)[0]->GetChild(0));
    EXPECT_EQ(tour->GetAction(), "presentation_action");
    Send(*state, "presentation_action", tour->GetArgument());
    EXPECT_EQ(m_main.played, (std::vector<std::string>{"Tour"}));

    // Two projects cannot be chosen among presentations: not even the box changes.
    Click(*state, "select_multiple");
    EXPECT_FALSE(state->IsTwoProjectMode());
    EXPECT_FALSE(Find(*state, "TwoVolumeSelectionCheckbox")->IsChecked());

    Click(*state, "projects_presentations_switch");
    Click(*state, "select_multiple");
    EXPECT_TRUE(state->IsTwoProjectMode());
    EXPECT_TRUE(Find(*state, "SecondProjectButton")->IsVisible());
    EXPECT_EQ(state->GetFirstProject(), "first");
    EXPECT_EQ(state->GetSecondProject(), "second");

    Send(*state, "second_project");
    EXPECT_TRUE(state->IsSecondSlotActive());
    EXPECT_FALSE(state->IsFirstSlotActive());
}

TEST_F(MainMenuStateTest, ProjectsButtonAndLeavingAProjectBringTheMainMenu)
{
    // Another menu above the root goes first.
    m_machine.PushEmptyState();
    m_machine.PushState<HelpLikeMenu>();
    TQ::BasicEvents::GUIAction projects;
    projects.action = "projects";
    m_machine.OnGUIAction(projects);
    EXPECT_TRUE(m_machine.IsTopStateOfType(MainMenuState::kType));
    EXPECT_EQ(m_machine.GetDepth(), 2u) << "popped to the root first";
    EXPECT_TRUE(m_host.IsVirtualDisplayViewVisible(0));

    m_machine.OnGUIAction(projects);
    EXPECT_FALSE(m_host.IsVirtualDisplayViewVisible(0));
    EXPECT_EQ(m_machine.GetDepth(), 2u);
    m_machine.OnGUIAction(projects);
    EXPECT_TRUE(m_host.IsVirtualDisplayViewVisible(0));
    EXPECT_TRUE(m_machine.IsTopStateOfType(MainMenuState::kType));

    Send(*static_cast<MainMenuState*>(m_machine.GetTopState()), "close_menu");
    EXPECT_FALSE(m_host.IsVirtualDisplayViewVisible(0));

    // Leaving a project comes back to the main menu on the root.
    m_machine.PopState();
    m_machine.PushProjectViewState();
    m_machine.CloseProjectView();
    EXPECT_TRUE(m_machine.IsTopStateOfType(MainMenuState::kType));
    EXPECT_EQ(m_machine.GetDepth(), 2u);
    EXPECT_TRUE(m_host.IsVirtualDisplayViewVisible(0));
}
TEST_F(MainMenuStateTest, MissingElementsAreReportedOnceAndTheirStepsSkipped)
{
    AddProject("alone");
    ZvTest::ResourceFolder folder;
    folder.Write("bare/MainMenu.xml", R"(<body name="Bare"><element name="ScrollList" class="ScrollWindow" /></body>)");
    folder.Write("bare/MainMenuButtonTemplate.xml",
                 R"(<body name="Tile"><element name="Button" class="Button" /></body>)");
    GUILoader::GetInstance().SetSearchPath("bare/");
    ZvTest::LogCapture log;
    MainMenuState* state = Open();
    Click(*state, "mm_refresh_scroll_items");
    Click(*state, "folder_action", "A");
    Click(*state, "icon_view");
    Send(*state, "letter", "A");
    EXPECT_EQ(Names(*state), (std::vector<std::string>{}));
    // Each missing name once, however often the menu looks for it.
    for (const char* missing : {"MainMenu.xml: BackButton", "MainMenu.xml: CurrentDirLabel",
                                "MainMenu.xml: AlphabetContent", "MainMenuButtonTemplate.xml: lock",
                                "AlphabetButtonTemplate.xml"})
    {
        const std::string text = log.Text();
        const std::string line = std::string("The main menu lacks ") + missing;
        const size_t first = text.find(line);
        EXPECT_NE(first, std::string::npos) << missing;
        EXPECT_EQ(text.find(line, first + 1), std::string::npos) << missing;
    }
    GUILoader::GetInstance().SetSearchPath("Menus/");
}

TEST_F(MainMenuStateTest, TheMirroredMainMenuLeavesTheVoiceGrammarAsItFoundIt)
{
    m_machine.PushEmptyState();
    m_machine.SetMenu(0x0201);
    ASSERT_NE(m_machine.GetNarrationMenu(), nullptr);
    EXPECT_EQ(m_machine.GetNarrationMenu()->GetType(), MainMenuState::kType);
    m_machine.SetMenu(0x0200);
    EXPECT_EQ(m_machine.GetNarrationMenu(), nullptr);
    const long pushes = std::count(m_host.log.begin(), m_host.log.end(), "PushVoice 1");
    const long pops = std::count(m_host.log.begin(), m_host.log.end(), "PopVoice");
    EXPECT_EQ(pushes, 1);
    EXPECT_EQ(pops, pushes);
}
} // namespace
