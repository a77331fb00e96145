#include "support/FakeMenuHost.h"
#include "support/LogCapture.h"
#include "support/ScopedEnvironmentVariable.h"
#include "support/TempDir.h"
#include "support/gl/AssetShaders.h"
#include "support/gl/GLTest.h"

#include "configsettings/ConfigManager.h"
#include "datalibraries/CardRestoreHost.h"
#include "datalibraries/VolumeLibrary.h"
#include "menustates/MenuStateMachine.h"
#include "menustates/mainmenu/MainMenuHost.h"
#include "menustates/mainmenu/MainMenuState.h"
#include "platform/filedialog/FileDialog.h"
#include "projectfileio/BlockFileConstants.h"
#include "taskmanager/taskmanager.h"
#include "tqframework/tqgui/GUIElement.h"
#include "tqframework/tqgui/GUIEvents.h"
#include "tqframework/tqgui/GUILabel.h"
#include "tqframework/tqgui/GUILoader.h"
#include "tqframework/tqmaterials/Material.h"
#include "tqframework/tqscene/RenderProxy.h"
#include "tqframework/tqtexture/TextureManager.h"

#include <boost/filesystem/operations.hpp>
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace
{
namespace fs = boost::filesystem;

// A project that writes what is done to it into the shared journal.
class JournalProject : public IRestoredProject
{
public:
    JournalProject(std::vector<std::string>& journal, std::string role) : m_journal(journal), m_role(std::move(role))
    {
    }
    bool IsVoxelProject() const override { return true; }
    bool OpenProjectFile(const std::string& path, bool attached, bool share) override
    {
        Note("open " + fs::path(path).filename().string() + (attached ? " attached" : " main") +
             (share ? " shared" : ""));
        return opens;
    }
    void SetProjectName(const std::string& name) override { Note("name " + name); }
    int GetChannelCount() const override { return channels; }
    void LoadFirstFrame() override { Note("first frame"); }
    void LoadFrame(int) override {}
    void SetRenderSettings(const std::string&) override {}
    void ShareProjectSettings() override { Note("share settings"); }
    void SetProjectDefaultScale(const glm::vec3&) override {}
    void SetProjectDefaultRotation(const glm::quat&) override {}
    void SetProjectDefaultPosition(const glm::vec3&) override {}
    void ResetPositionInRoom() override { Note("default position"); }
    void FadeBoundingBox() override { Note("fade box"); }
    void SetFrustum(const glm::vec3&, const glm::mat3&) override {}

    bool opens = true;
    int channels = 3;

private:
    void Note(const std::string& what) { m_journal.push_back(m_role + ": " + what); }

    std::vector<std::string>& m_journal;
    std::string m_role;
};

class OpeningMainMenuHost : public IMainMenuHost
{
public:
    OpeningMainMenuHost(std::vector<std::string>& journal, const bool& projectMade)
        : current(journal, "main"), attached(journal, "attached"), m_journal(journal), m_projectMade(projectMade)
    {
    }
    VolumeLibrary* GetVolumeLibrary() override { return &library; }
    void SetIsRestoringSharedCard(bool restoring) override
    {
        m_journal.push_back(restoring ? "restoring" : "not restoring");
    }
    void UpdateOpenedProject(const std::string& name) override { m_journal.push_back("session opened " + name); }
    void UpdateAttachedProject(const std::string& name) override { m_journal.push_back("session attached " + name); }
    IRestoredProject* GetCurrentProject() override { return m_projectMade ? &current : nullptr; }
    IRestoredProject* CreateAttachedProject() override
    {
        m_journal.push_back("create attached");
        return &attached;
    }
    void HideMenuView() override { m_journal.push_back("hide menu view"); }

    VolumeLibrary library;
    JournalProject current;
    JournalProject attached;

private:
    std::vector<std::string>& m_journal;
    const bool& m_projectMade;
};

// A colour variable as an element's proxy keeps it.
glm::vec4 Linear(const char* variable)
{
    return RenderProxy().SetColor(GUILoader::GetInstance().GetColorVariable(variable));
}

// The volume-action menu, as far as the stack is concerned.
class VolumeActionStandIn : public MenuState
{
public:
    using MenuState::MenuState;
    void Enter() override {}
    uint8_t GetType() const override { return MenuStateMachine::kVolumeActionType; }
};

class MainMenuOpeningTest : public ZvTest::GLTest
{
protected:
    void SetUp() override
    {
        GLTest::SetUp();
        ZvTest::UseAssetShaders(ZV_ASSETS_DIR);
        TextureManager::GetInstance().SetSearchPath("Textures/");
        GUILoader::GetInstance().SetSearchPath("Menus/");
        ConfigManager::SetBoolVariable("useProjectGridView", false);
        ConfigManager::SetBoolVariable("showPresentationsInMainMenu", false);
        ConfigManager::SetStringVariable("exhibitModeKeywords", "");
        m_host.surfaceSize = {1000, 800};
        m_host.pixelDensity = 72.0f;
        m_host.menuFactory = [this](uint8_t type, MenuStateMachine& machine) -> std::unique_ptr<MenuState> {
            if (type == MainMenuState::kType)
                return std::make_unique<MainMenuState>(&machine, m_main);
            if (type == MenuStateMachine::kVolumeActionType)
                return std::make_unique<VolumeActionStandIn>(&machine);
            return nullptr;
        };
        m_machine.Init();
        m_machine.LoadPanels(&m_host.events);
        TaskManager::GetInstance().RunMainThreadJobs();
    }
    void TearDown() override
    {
        TQ::Platform::SetFileDialogChooser(nullptr);
        m_machine.ClearStates();
        TaskManager::GetInstance().WaitUntilIdle();
        TaskManager::GetInstance().RunMainThreadJobs();
        GUILoader::GetInstance().SetSearchPath("");
        GLTest::TearDown();
    }

    std::string AddProject(const std::string& name)
    {
        VolumeLibrary::LibraryEntry entry;
        entry.name = name;
        entry.path = (m_dir.Path() / "projects" / (name + ".zvg")).string();
        fs::create_directories(m_dir.Path() / "projects");
        std::ofstream(entry.path) << "project";
        m_main.library.PutEntry(entry, "", false);
        return entry.path;
    }
    MainMenuState* Open()
    {
        m_machine.PushEmptyState();
        auto* state = static_cast<MainMenuState*>(m_machine.PushMainMenuState());
        state->Update(0.0f);
        m_host.log.clear();
        return state;
    }
    static void Click(MainMenuState& state, const std::string& action, const std::string& argument = "")
    {
        TQ::BasicEvents::GUIAction event;
        event.action = action;
        event.argument = argument;
        state.EventReceiver_OnEvent(event);
    }
    // A press on an answer of the prompt (1 to 3), and the job that runs it.
    void Answer(int option)
    {
        TQ::BasicEvents::GUIAction event;
        event.action = "promptOption" + std::to_string(option);
        m_host.events.SendEvent(event, MenuStateMachine::kPromptChannel);
        TaskManager::GetInstance().RunMainThreadJobs();
    }
    bool PromptShown() const { return m_host.IsVirtualDisplayViewVisible(MenuStateMachine::kPromptView); }
    std::string PromptText(const std::string& name) const
    {
        auto* label = dynamic_cast<GUILabel*>(m_machine.GetViewPanel(MenuStateMachine::kPromptView)->FindChild(name));
        return label ? label->GetText() : "<none>";
    }
    uint8_t TopType() const { return m_machine.GetTopState() ? m_machine.GetTopState()->GetType() : 0; }
    // What the menu did, without the voice grammar and camera steps of the states.
    std::vector<std::string> Journal() const
    {
        std::vector<std::string> steps;
        for (const std::string& step : m_host.log)
            if (step.rfind("PushVoice", 0) != 0 && step.rfind("PopVoice", 0) != 0 && step != "ResetCamera" &&
                step != "HideWrist" && step.rfind("HideView", 0) != 0)
                steps.push_back(step);
        return steps;
    }

    ZvTest::TempDir m_dir;
    ZvTest::ScopedEnvironmentVariable m_state{"XDG_STATE_HOME", (m_dir.Path() / "state").string()};
    ZvTest::ScopedEnvironmentVariable m_data{"XDG_DATA_HOME", (m_dir.Path() / "data").string()};
    ZvTest::ScopedEnvironmentVariable m_config{"XDG_CONFIG_HOME", (m_dir.Path() / "config").string()};
    ZvTest::FakeMenuHost m_host;
    OpeningMainMenuHost m_main{m_host.log, m_host.projectOpen};
    MenuStateMachine m_machine{m_host, m_host};
};

TEST_F(MainMenuOpeningTest, WithoutAProjectAClickOpensItUnderTheVolumeActionMenu)
{
    AddProject("P");
    MainMenuState* state = Open();
    Click(*state, "dense_voxel_action", "unknown");
    EXPECT_TRUE(Journal().empty());
    EXPECT_EQ(m_machine.GetDepth(), 2u);

    Click(*state, "dense_voxel_action", "P");
    EXPECT_EQ(Journal(), (std::vector<std::string>{"restoring", "session opened P", "CreateProject", "main: name P",
                                                   "main: open P.zvg main shared", "main: share settings",
                                                   "main: first frame", "main: fade box", "hide menu view"}));
    EXPECT_EQ(m_machine.GetDepth(), 4u);
    EXPECT_EQ(TopType(), MenuStateMachine::kVolumeActionType);
    m_machine.PopState();
    EXPECT_EQ(TopType(), MenuStateMachine::kProjectViewType);
    m_machine.PopState();
    EXPECT_EQ(m_machine.GetTopState(), state) << "the main menu stays below, paused";
    // The tools were taken again for the project's three channels: the wrist menu has three boxes.
    ASSERT_FALSE(m_host.display.wristScales.empty());
    EXPECT_FLOAT_EQ(m_host.display.wristScales.back(), 0.75f);
}

TEST_F(MainMenuOpeningTest, APressOnATileOpensTheProjectItNames)
{
    AddProject("P");
    MainMenuState* state = Open();
    GUILayoutContext context;
    context.aspect = 1.25f;
    context.widthPixels = 1000;
    context.heightPixels = 800;
    state->GetDocument()->UpdateLayout(context, 0.0f, true);
    const glm::vec2 centre = state->GetDocument()->FindChild("P")->GetCentre();
    m_host.events.SendEvent(GUIPointerMoveEvent{centre.x, centre.y, 0}, MenuStateMachine::kMenuStateChannel);
    m_host.events.SendEvent(GUIPointerButtonEvent{true, false, 0}, MenuStateMachine::kMenuStateChannel);
    m_host.events.SendEvent(GUIPointerButtonEvent{false, false, 0}, MenuStateMachine::kMenuStateChannel);
    TaskManager::GetInstance().RunMainThreadJobs();
    const std::vector<std::string> journal = Journal();
    EXPECT_NE(std::find(journal.begin(), journal.end(), "main: open P.zvg main shared"), journal.end());
    EXPECT_EQ(TopType(), MenuStateMachine::kVolumeActionType);
}

TEST_F(MainMenuOpeningTest, AnOpenProjectIsLeftOnlyAfterThePromptAndYesSavesItsSettings)
{
    AddProject("P");
    m_host.projectOpen = true;
    MainMenuState* state = Open();

    Click(*state, "dense_voxel_action", "P");
    ASSERT_TRUE(PromptShown());
    EXPECT_EQ(PromptText("promptTitle"), "Save visualization settings?");
    EXPECT_EQ(PromptText("option1Label"), "Cancel");
    EXPECT_EQ(PromptText("option2Label"), "No");
    EXPECT_EQ(PromptText("option3Label"), "Yes");
    Answer(1);
    EXPECT_TRUE(Journal().empty());
    EXPECT_EQ(TopType(), MainMenuState::kType);

    Click(*state, "dense_voxel_action", "P");
    Answer(2);
    const std::vector<std::string> withoutSaving = Journal();
    EXPECT_EQ(std::count(withoutSaving.begin(), withoutSaving.end(), "SaveSettings"), 0);
    EXPECT_EQ(std::count(withoutSaving.begin(), withoutSaving.end(), "main: open P.zvg main shared"), 1);
    EXPECT_EQ(TopType(), MenuStateMachine::kVolumeActionType);
    m_machine.PopState();
    m_machine.PopState();
    m_host.log.clear();

    m_host.projectOpen = true;
    Click(*state, "dense_voxel_action", "P");
    Answer(3);
    const std::vector<std::string> journal = Journal();
    ASSERT_GE(journal.size(), 4u);
    EXPECT_EQ((std::vector<std::string>(journal.begin(), journal.begin() + 4)),
              (std::vector<std::string>{"SaveSettings", "ClearCapture", "restoring", "session opened P"}));
    EXPECT_EQ(std::count(journal.begin(), journal.end(), "create attached"), 0);
    EXPECT_EQ(TopType(), MenuStateMachine::kVolumeActionType);
    EXPECT_EQ(PromptText("promptTitle"), "Settings saved");
    m_machine.Update(0.9f);
    EXPECT_TRUE(PromptShown());
    m_machine.Update(0.2f);
    EXPECT_FALSE(PromptShown()) << "shown for one second";
}

TEST_F(MainMenuOpeningTest, AnswersAfterTheMenuHasGoneDoNothing)
{
    AddProject("P");
    m_host.projectOpen = true;
    MainMenuState* state = Open();
    Click(*state, "dense_voxel_action", "P");
    ASSERT_TRUE(PromptShown());
    m_machine.PopState();
    m_machine.Update(0.0f);
    m_host.log.clear();
    Answer(3);
    EXPECT_TRUE(Journal().empty());
}

TEST_F(MainMenuOpeningTest, TwoProjectSlotsFillInTurnAndTradePlaces)
{
    for (const char* name : {"P", "Q", "R"})
        AddProject(name);
    MainMenuState* state = Open();
    Click(*state, "select_multiple");
    state->Update(0.0f);
    GUIElement* document = state->GetDocument();
    // Distinct pictures, so that the slot icons show whose they are.
    const char* pictures[] = {"folderClosed.pvr", "zvGuy.pvr", "defaultProjectThumbnail.pvr"};
    int picture = 0;
    for (const char* name : {"P", "Q", "R"})
    {
        auto instance = document->FindChild(name)->FindChild("thumbnail")->GetProxy().GetMaterialInstance();
        ASSERT_TRUE(instance);
        instance->GetTextures()[0] = TextureManager::GetInstance().GetTexture(pictures[picture++], false);
    }
    auto texture = [&](const char* element, const char* child = nullptr) {
        GUIElement* found = document->FindChild(element);
        if (child)
            found = found->FindChild(child);
        return found->GetProxy().GetMaterialInstance()->GetTextures()[0];
    };
    auto number = [&](const char* name) {
        GUIElement* label = document->FindChild(name)->FindChild("Number");
        return label->IsVisible() ? dynamic_cast<GUILabel*>(label)->GetText() : std::string("hidden");
    };

    Click(*state, "confirm_selection");
    Click(*state, "dense_voxel_action", "P");
    Click(*state, "confirm_selection");
    EXPECT_TRUE(Journal().empty()) << "nothing opens while a slot is empty";
    Click(*state, "dense_voxel_action", "Q");
    EXPECT_EQ(state->GetFirstProject(), "P");
    EXPECT_EQ(state->GetSecondProject(), "Q");
    EXPECT_TRUE(state->IsFirstSlotActive());

    // With the first slot active, a click on the second project swaps the two.
    Click(*state, "dense_voxel_action", "Q");
    EXPECT_EQ(state->GetFirstProject(), "Q");
    EXPECT_EQ(state->GetSecondProject(), "P");
    EXPECT_EQ(number("Q"), "1");
    EXPECT_EQ(number("P"), "2");
    EXPECT_EQ(texture("FirstProjectIcon"), texture("Q", "thumbnail"));
    EXPECT_EQ(texture("SecondProjectIcon"), texture("P", "thumbnail"));
    EXPECT_TRUE(state->IsSecondSlotActive());
    EXPECT_FALSE(state->IsFirstSlotActive());

    // Back to P first, Q second, then a third project takes the first slot.
    Click(*state, "dense_voxel_action", "Q");
    EXPECT_EQ(state->GetFirstProject(), "P");
    EXPECT_TRUE(state->IsFirstSlotActive());
    Click(*state, "dense_voxel_action", "R");
    EXPECT_EQ(state->GetFirstProject(), "R");
    EXPECT_EQ(state->GetSecondProject(), "Q");
    EXPECT_EQ(number("P"), "hidden");
    EXPECT_EQ(number("R"), "1");
    EXPECT_EQ(number("Q"), "2");
    // The slot buttons name the projects they hold.
    EXPECT_EQ(dynamic_cast<GUILabel*>(document->FindChild("FirstProjectLabel"))->GetText(), "R");
    EXPECT_EQ(dynamic_cast<GUILabel*>(document->FindChild("SecondProjectLabel"))->GetText(), "Q");
    EXPECT_EQ(texture("FirstProjectIcon"), texture("R", "thumbnail"));
    EXPECT_EQ(document->FindChild("P")->FindChild("thumbnailContainer")->GetProxy().GetColor(),
              Linear("TransparentGray"));
    EXPECT_EQ(document->FindChild("R")->FindChild("thumbnailContainer")->GetProxy().GetColor(),
              Linear("Accent"));
    EXPECT_TRUE(state->IsSecondSlotActive());
    EXPECT_TRUE(Journal().empty());

    Click(*state, "confirm_selection");
    const std::vector<std::string> journal = Journal();
    ASSERT_GE(journal.size(), 4u);
    EXPECT_EQ((std::vector<std::string>(journal.begin(), journal.begin() + 4)),
              (std::vector<std::string>{"restoring", "session opened R", "session attached Q", "CreateProject"}));
    const std::vector<std::string> attached{"create attached",           "attached: name Q",
                                            "attached: open Q.zvg attached shared", "attached: share settings",
                                            "attached: default position", "attached: first frame",
                                            "attached: fade box"};
    auto found = std::search(journal.begin(), journal.end(), attached.begin(), attached.end());
    EXPECT_NE(found, journal.end()) << "the attached project opens in order, at its default position";
    EXPECT_EQ(std::count(journal.begin(), journal.end(), "main: default position"), 0);
    EXPECT_EQ(journal.back(), "hide menu view");
    EXPECT_EQ(TopType(), MenuStateMachine::kVolumeActionType);
}

TEST_F(MainMenuOpeningTest, YesAfterConfirmingSavesAndOpensBoth)
{
    AddProject("P");
    AddProject("Q");
    m_host.projectOpen = true;
    MainMenuState* state = Open();
    Click(*state, "select_multiple");
    state->Update(0.0f);
    Click(*state, "dense_voxel_action", "P");
    Click(*state, "dense_voxel_action", "Q");
    Click(*state, "confirm_selection");
    ASSERT_TRUE(PromptShown());
    Answer(3);
    const std::vector<std::string> journal = Journal();
    ASSERT_GE(journal.size(), 4u);
    EXPECT_EQ((std::vector<std::string>(journal.begin(), journal.begin() + 4)),
              (std::vector<std::string>{"SaveSettings", "restoring", "session opened P", "session attached Q"}));
    EXPECT_EQ(std::count(journal.begin(), journal.end(), "ClearCapture"), 0);
    EXPECT_EQ(std::count(journal.begin(), journal.end(), "attached: open Q.zvg attached shared"), 1);
    EXPECT_EQ(PromptText("promptTitle"), "Settings Saved");
    m_machine.Update(1.9f);
    EXPECT_TRUE(PromptShown());
    m_machine.Update(0.2f);
    EXPECT_FALSE(PromptShown()) << "shown for two seconds";
}

TEST_F(MainMenuOpeningTest, AFailedSaveOpensNothingAndSaysSo)
{
    AddProject("P");
    AddProject("Q");
    for (const bool both : {false, true})
    {
        SCOPED_TRACE(both ? "two projects" : "one project");
        m_host.projectOpen = true;
        m_host.saveSucceeds = false;
        MainMenuState* state = Open();
        if (both)
        {
            Click(*state, "select_multiple");
            state->Update(0.0f);
            Click(*state, "dense_voxel_action", "P");
            Click(*state, "dense_voxel_action", "Q");
            Click(*state, "confirm_selection");
        }
        else
            Click(*state, "dense_voxel_action", "P");
        ASSERT_TRUE(PromptShown());
        m_host.log.clear();
        Answer(3);
        EXPECT_EQ(Journal(), (std::vector<std::string>{"SaveSettings"}));
        EXPECT_EQ(TopType(), MainMenuState::kType);
        EXPECT_EQ(PromptText("promptTitle"), "The settings could not be saved");
        m_machine.Update(1.9f);
        EXPECT_TRUE(PromptShown());
        m_machine.Update(0.2f);
        EXPECT_FALSE(PromptShown()) << "shown for two seconds";
        m_machine.PopState();
        m_machine.PopState();
    }
}

TEST_F(MainMenuOpeningTest, InASessionOnlyTheNamesArePublished)
{
    AddProject("P");
    AddProject("Q");
    m_host.clientState = 2;
    MainMenuState* state = Open();
    Click(*state, "dense_voxel_action", "P");
    EXPECT_EQ(Journal(), (std::vector<std::string>{"restoring", "session opened P"}));
    EXPECT_EQ(TopType(), MainMenuState::kType);

    m_host.log.clear();
    state->OpenProjects("P", "Q");
    EXPECT_EQ(Journal(), (std::vector<std::string>{"restoring", "session opened P", "session attached Q"}));
    EXPECT_EQ(TopType(), MainMenuState::kType);
}

TEST_F(MainMenuOpeningTest, AFileThatDoesNotOpenReturnsToTheMainMenuWithAMessage)
{
    const std::string path = AddProject("P");
    AddProject("Q");
    MainMenuState* state = Open();
    for (bool attachedFails : {false, true})
    {
        m_main.current.opens = attachedFails;
        m_main.attached.opens = !attachedFails;
        ZvTest::LogCapture log;
        m_host.log.clear();
        state->OpenProjects("P", attachedFails ? "Q" : "");
        EXPECT_EQ(TopType(), MainMenuState::kType) << attachedFails;
        const std::vector<std::string> journal = Journal();
        EXPECT_NE(std::find(journal.begin(), journal.end(), "CloseProjects"), journal.end());
        EXPECT_EQ(std::count(journal.begin(), journal.end(), "hide menu view"), 0);
        EXPECT_EQ(std::count(journal.begin(), journal.end(), "main: first frame"), attachedFails ? 1 : 0);
        EXPECT_EQ(PromptText("promptTitle"), "Could not open the project.");
        EXPECT_TRUE(log.Contains(attachedFails ? "Q.zvg" : path)) << log.Text();
        m_machine.Update(2.1f);
        EXPECT_FALSE(PromptShown());
    }

    // Leaving an open project with "Yes": the failure is what the prompt tells.
    m_main.current.opens = false;
    m_host.projectOpen = true;
    Click(*state, "dense_voxel_action", "P");
    Answer(3);
    EXPECT_EQ(TopType(), MainMenuState::kType);
    EXPECT_EQ(PromptText("promptTitle"), "Could not open the project.");
}

// A project file as the library keeps it: the format's magic number first.
std::string WriteProjectFile(const fs::path& path)
{
    std::ofstream file(path.string(), std::ios::binary);
    const int32_t magic = ProjectIO::IO_MAGIC_INT;
    file.write(reinterpret_cast<const char*>(&magic), sizeof magic);
    return path.string();
}

TEST_F(MainMenuOpeningTest, RelocationStoresOnlyAChosenProjectFile)
{
    const std::string oldPath = AddProject("P");
    const std::string moved = WriteProjectFile(m_dir.Path() / "moved.zvg");
    const std::string notes = (m_dir.Path() / "notes.zvg").string();
    std::ofstream(notes) << "not a project";
    MainMenuState* state = Open();
    const fs::path workingDir = fs::current_path();

    std::string answer;
    bool confirmed = false;
    TQ::Platform::SetFileDialogChooser([&](const TQ::Platform::FileDialogRequest&) {
        // The chooser may wander off; the menu comes back.
        fs::current_path(m_dir.Path());
        TQ::Platform::FileDialogResult result;
        result.m_path = answer;
        result.m_ok = confirmed;
        return result;
    });
    const struct
    {
        std::string answer;
        bool confirmed;
    } refused[] = {{moved, false}, {notes, true}};
    for (const auto& c : refused)
    {
        answer = c.answer;
        confirmed = c.confirmed;
        state->Update(0.0f);
        Click(*state, "bad_dense_voxel_path", "P");
        EXPECT_EQ(m_main.library.GetEntry("P").path, oldPath) << c.answer;
        EXPECT_FALSE(state->IsListDirty());
        EXPECT_EQ(fs::current_path(), workingDir);
    }

    answer = moved;
    confirmed = true;
    Click(*state, "bad_dense_voxel_path", "unknown");
    EXPECT_FALSE(state->IsListDirty());
    Click(*state, "bad_dense_voxel_path", "P");
    EXPECT_EQ(m_main.library.GetEntry("P").path, moved);
    EXPECT_TRUE(state->IsListDirty());
    EXPECT_EQ(fs::current_path(), workingDir);
    VolumeLibrary reloaded;
    reloaded.ReloadLibrary();
    EXPECT_EQ(reloaded.GetEntry("P").path, moved) << "the library was saved";
}
} // namespace
