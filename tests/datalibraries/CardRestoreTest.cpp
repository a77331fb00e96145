#include "LibraryFolderFixture.h"

#include "datalibraries/CardManager.h"
#include "datalibraries/CardRestoreHost.h"
#include "datalibraries/VolumeLibrary.h"
#include "support/FakeMenuHost.h"
#include "menustates/MenuStateMachine.h"
#include "projectfileio/ProjectCreation.h"
#include "taskmanager/taskmanager.h"

#include <memory>

namespace
{
// A project that records what the restore does to it.
struct FakeProject : IRestoredProject
{
    explicit FakeProject(std::vector<std::string>& journal, std::string role) : log(journal), who(std::move(role)) {}
    bool IsVoxelProject() const override { return true; }
    bool OpenProjectFile(const std::string& path, bool, bool) override
    {
        openedPath = path;
        Note("open " + boost::filesystem::path(path).filename().string());
        return true;
    }
    void SetProjectName(const std::string& value) override { name = value; }
    int GetChannelCount() const override { return 2; }
    void LoadFirstFrame() override { Note("first frame"); }
    void LoadFrame(int frame) override { Note("frame " + std::to_string(frame)); }
    void SetRenderSettings(const std::string& json) override { settings = json; }
    void ShareProjectSettings() override {}
    void SetProjectDefaultScale(const glm::vec3& value) override { scale = value; }
    void SetProjectDefaultRotation(const glm::quat&) override {}
    void SetProjectDefaultPosition(const glm::vec3& value) override { position = value; }
    void ResetPositionInRoom() override { Note("reset position"); }
    void FadeBoundingBox() override {}
    void SetFrustum(const glm::vec3&, const glm::mat3&) override {}
    void Note(const std::string& text) { log.push_back(who + ": " + text); }

    std::vector<std::string>& log;
    std::string who;
    std::string openedPath, name, settings;
    glm::vec3 scale{1.0f}, position{0.0f};
};

class VolumeActions : public MenuState
{
public:
    using MenuState::MenuState;
    void Enter() override {}
    uint8_t GetType() const override { return 3; }
};

// The application around the menus, the projects and the session.
class FakeApplication : public ZvTest::FakeMenuHost, public ICardRestoreHost
{
public:
    void CreateCurrentProject() override
    {
        current = std::make_unique<FakeProject>(journal, "current");
        attached.reset();
        ZvTest::FakeMenuHost::CreateCurrentProject();
    }
    void CloseProjects() override
    {
        current.reset();
        attached.reset();
        ZvTest::FakeMenuHost::CloseProjects();
    }
    int GetNarrationState() const override { return narrationState; }
    bool GetNarrationRestoringState() const override { return narrationRestoring; }
    void SetNarrationRestoringState(bool value) override { narrationRestoring = value; }
    std::string GetSharedOpenedProject() const override { return sharedOpened; }
    std::string GetSharedAttachedProject() const override { return sharedAttached; }
    // Outside a session the client writes the live world state itself.
    void UpdateOpenedProject(const std::string& name) override
    {
        announced.push_back(name);
        if (clientState != 2)
            sharedOpened = name;
    }
    void UpdateAttachedProject(const std::string& name) override
    {
        announced.push_back(name);
        if (clientState != 2)
            sharedAttached = name;
    }
    int GetClientState() const override { return clientState; }
    void SetWorldStateChanged() override { worldStateChanged = true; }
    IRestoredProject* GetCurrentProject() override { return current.get(); }
    IRestoredProject* CreateAttachedProject() override
    {
        attached = std::make_unique<FakeProject>(journal, "attached");
        return attached.get();
    }
    std::unique_ptr<MenuState> CreateMenuState(uint8_t type, MenuStateMachine& machine) override
    {
        journal.push_back(type == 3 ? "volume actions" : "menu " + std::to_string(type));
        return std::make_unique<VolumeActions>(&machine);
    }
    glm::mat4 GetWorldMatrix() const override { return glm::mat4(1.0f); }
    float GetWorldRotation() const override { return worldRotation; }
    void SetWorldRotation(float value) override { worldRotation = value; }
    glm::vec3 GetHeadPosition() const override { return {0, 0, 1.7f}; }
    glm::vec3 GetWorldPosition() const override { return worldPosition; }
    void SetWorldPosition(const glm::vec3& value) override { worldPosition = value; }
    void StartWorldTransition(const glm::vec3&) override { journal.push_back("viewer moved"); }
    void SetCameraDirection(const glm::vec3&) override {}

    int narrationState = 0;
    bool narrationRestoring = false;
    bool worldStateChanged = false;
    std::string sharedOpened, sharedAttached;
    std::vector<std::string> announced;
    std::vector<std::string> journal;
    std::unique_ptr<FakeProject> current, attached;
    float worldRotation = 0.0f;
    glm::vec3 worldPosition{0.0f};
};

class CardRestoreTest : public ZvTest::LibraryFolderTest
{
protected:
    void SetUp() override
    {
        LibraryFolderTest::SetUp();
        m_library = std::make_unique<VolumeLibrary>();
        m_library->ReloadLibrary();
        m_cards = std::make_unique<CardManager>();
        m_cards->SetRestoreContext(&m_app, m_library.get(), &m_menus);
        m_menus.PushEmptyState();
    }
    void TearDown() override
    {
        m_menus.ClearStates();
        LibraryFolderTest::TearDown();
    }
    // The frame's drain of main-thread jobs.
    static void Drain() { TaskManager::GetInstance().RunMainThreadJobs(); }

    std::string AddProject(const std::string& name)
    {
        const boost::filesystem::path path = m_dir / "projects" / (name + ".zvg");
        WriteProjectStub(path);
        EXPECT_TRUE(m_library->ImportProject(path));
        return path.string();
    }

    // What the application shell does when the host opens a project by path.
    bool OpenProjectByPath(const std::string& path, const std::string& attachedPath)
    {
        if (!ProjectIO::IsAProjectFile(path))
            return false;
        CardRecord card = m_cards->GetIsRestoringSharedCard().second;
        card.m_projectName = Register(path);
        card.m_projectName_2 = attachedPath.empty() ? "\n" : Register(attachedPath);
        card.m_has_2 = !attachedPath.empty();
        m_cards->RestoreState(card, m_cards->GetIsRestoringSharedCard().first);
        return true;
    }
    std::string Register(const std::string& path)
    {
        const std::string name = boost::filesystem::path(path).stem().string();
        if (!m_library->HasEntry(name))
        {
            VolumeLibrary::LibraryEntry entry = m_library->GetEntry(name);
            entry.name = name;
            entry.path = path;
            m_library->PutEntry(entry);
        }
        return name;
    }

    FakeApplication m_app;
    MenuStateMachine m_menus{m_app, m_app};
    std::unique_ptr<VolumeLibrary> m_library;
    std::unique_ptr<CardManager> m_cards;
};

TEST_F(CardRestoreTest, OpeningByPathRegistersTheProjectAndOpensItOnTheNextDrain)
{
    WriteText(m_dir / "notes.txt", "x");
    EXPECT_FALSE(OpenProjectByPath((m_dir / "notes.txt").string(), ""));
    EXPECT_TRUE(m_library->GetLibraryEntries().empty());

    const boost::filesystem::path brain = m_dir / "in" / "brain.zvg";
    const boost::filesystem::path atlas = m_dir / "in" / "atlas.zvg";
    WriteProjectStub(brain);
    WriteProjectStub(atlas);
    ASSERT_TRUE(OpenProjectByPath(brain.string(), atlas.string()));
    EXPECT_EQ(m_library->GetEntry("brain").path, brain.string());
    EXPECT_EQ(m_library->GetEntry("brain").isSigned, VolumeLibrary::LibraryEntry::UNKNOWN);
    EXPECT_EQ(m_app.current, nullptr) << "nothing opens before the frame's drain";
    EXPECT_EQ(m_app.announced, (std::vector<std::string>{"brain", "atlas"}));

    Drain();
    ASSERT_NE(m_app.current, nullptr);
    EXPECT_EQ(m_app.current->openedPath, brain.string());
    EXPECT_EQ(m_app.current->name, "brain");
    ASSERT_NE(m_app.attached, nullptr);
    EXPECT_EQ(m_app.attached->name, "atlas");
    EXPECT_EQ(m_menus.GetDepth(), 3u);
    EXPECT_TRUE(m_menus.IsVolumeActionMenuOnTop());
    m_menus.PopToBaseState();
    EXPECT_TRUE(m_menus.IsProjectViewOnTop());
    EXPECT_FALSE(m_cards->GetIsRestoringSharedCard().first);
    EXPECT_EQ(m_app.journal.back(), "volume actions");
}

TEST_F(CardRestoreTest, CardWithAPoseLoadsItsFrameTwiceAndMovesTheViewerOutsideASession)
{
    AddProject("brain");
    CardRecord card;
    card.m_projectName = "brain";
    card.m_hasPose = true;
    card.m_currentFrame = 3;
    card.m_scene_scale = glm::vec3(2.0f);
    card.m_shaderSettings = "{\"mode\":1}";
    card.m_user_position = {1, 2, 3};
    m_cards->RestoreState(card);
    Drain();
    EXPECT_EQ(m_app.journal, (std::vector<std::string>{"current: open brain.zvg", "current: frame 3", "viewer moved",
                                                       "current: frame 3", "current: reset position",
                                                       "volume actions"}));
    EXPECT_EQ(m_app.current->settings, "{\"mode\":1}");
    EXPECT_EQ(m_app.current->scale, glm::vec3(2.0f));
    EXPECT_EQ(m_app.worldPosition, glm::vec3(1, 2, 3 - 1.7f));
}

TEST_F(CardRestoreTest, ARestoreStillQueuedWhenTheStoreGoesDoesNothing)
{
    AddProject("brain");
    CardRecord card;
    card.m_projectName = "brain";
    m_cards->RestoreState(card);
    m_cards->RestoreState(card, "brain");
    m_cards.reset();
    Drain();
    EXPECT_EQ(m_app.current, nullptr);
    EXPECT_TRUE(m_app.journal.empty());
}

TEST_F(CardRestoreTest, CardWithoutAPoseStartsAtTheFirstFrame)
{
    AddProject("brain");
    CardRecord card;
    card.m_projectName = "brain";
    m_cards->RestoreState(card);
    Drain();
    // Opened without sharing, the project is placed in the room here.
    EXPECT_EQ(m_app.journal, (std::vector<std::string>{"current: open brain.zvg", "current: first frame",
                                                       "current: reset position", "volume actions"}));
}

TEST_F(CardRestoreTest, ConnectedClientWaitsForTheSession)
{
    AddProject("brain");
    m_app.clientState = 2;
    CardRecord card;
    card.m_projectName = "brain";
    card.m_hasPose = true;
    card.m_currentFrame = 5;
    m_cards->RestoreState(card);
    Drain();
    EXPECT_EQ(m_app.current, nullptr);
    EXPECT_EQ(m_app.announced, (std::vector<std::string>{"brain", "\n"}));
    const auto [pending, pendingCard] = m_cards->GetIsRestoringSharedCard();
    EXPECT_TRUE(pending);
    EXPECT_EQ(pendingCard.m_currentFrame, 5);

    // The session confirms: the pending card is restored, without moving the viewer.
    m_app.sharedOpened = "brain";
    m_app.sharedAttached = "\n";
    CardRecord confirmed = pendingCard;
    confirmed.m_projectName_2 = "\n";
    m_cards->RestoreState(confirmed, true);
    Drain();
    ASSERT_NE(m_app.current, nullptr);
    EXPECT_EQ(std::count(m_app.journal.begin(), m_app.journal.end(), "viewer moved"), 0);
    EXPECT_FALSE(m_cards->GetIsRestoringSharedCard().first);
}

TEST_F(CardRestoreTest, NarrationOrPlaceholderSkipsTheAnnouncement)
{
    AddProject("brain");
    m_app.clientState = 2;
    m_app.narrationState = 2;
    CardRecord card;
    card.m_projectName = "brain";
    m_cards->RestoreState(card);
    Drain();
    EXPECT_TRUE(m_app.announced.empty());
    ASSERT_NE(m_app.current, nullptr);
}

TEST_F(CardRestoreTest, PlaceholderTakesTheSessionsNameAndDropsItsEntry)
{
    AddProject("placeholder");
    m_app.sharedOpened = "remote";
    CardRecord card;
    card.m_projectName = "placeholder";
    m_cards->RestoreState(card, false, true);
    Drain();
    EXPECT_EQ(m_app.current->name, "remote");
    EXPECT_FALSE(m_library->HasEntry("placeholder"));
}

TEST_F(CardRestoreTest, UnknownProjectLeavesOnlyTheRoot)
{
    CardRecord card;
    card.m_projectName = "missing";
    m_cards->RestoreState(card);
    Drain();
    EXPECT_TRUE(m_menus.HasSingleState());
    EXPECT_TRUE(m_menus.IsTopStateOfType(0));
    EXPECT_FALSE(m_cards->GetIsRestoringSharedCard().first);
}

TEST_F(CardRestoreTest, NamedRestoreAttachesTheNamedProject)
{
    AddProject("brain");
    AddProject("atlas");
    m_app.narrationRestoring = true;
    CardRecord card;
    card.m_projectName = "brain";
    m_cards->RestoreState(card, std::string("atlas"));
    Drain();
    ASSERT_NE(m_app.attached, nullptr);
    EXPECT_TRUE(m_app.worldStateChanged);
    EXPECT_FALSE(m_app.narrationRestoring);
    EXPECT_EQ(m_app.journal.front(), "current: open brain.zvg");
    EXPECT_EQ(m_app.journal[1], "attached: open atlas.zvg");
}
} // namespace
