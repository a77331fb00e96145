#include "LibraryFolderFixture.h"
#include "support/LogCapture.h"
#include "support/ScopedEnvironmentVariable.h"

#include "datalibraries/CardManager.h"
#include "taskmanager/taskmanager.h"

#include "tqframework/tqfilesystem/MemoryFileAppenable.h"

#include <boost/filesystem/operations.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>

#include <chrono>
#include <ctime>
#include <fstream>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>


namespace
{
// '#' stands for a decimal digit, 'x' for a lower-case hexadecimal digit.
bool Matches(const std::string& text, const std::string& pattern)
{
    if (text.size() != pattern.size())
        return false;
    for (size_t i = 0; i < text.size(); ++i)
    {
        const char c = text[i];
        const bool digit = c >= '0' && c <= '9';
        if (pattern[i] == '#' ? !digit : pattern[i] == 'x' ? !(digit || (c >= 'a' && c <= 'f')) : c != pattern[i])
            return false;
    }
    return true;
}

CardRecord Titled(const std::string& title)
{
    CardRecord card;
    card.m_title = title;
    return card;
}

struct CountingCallback : IHostCallback
{
    void PerformVoidCallback() override { ++calls; }
    void PerformVoidCallbackStringArg(const char*) override {}
    int calls = 0;
};

// The card store's saves run on the pool's threads, several at once: the fake
// records what it is told under a lock, as writing distinct files needs none.
struct FakePictures : ICardPictureWriter
{
    void WritePngFile(const Raster&, const std::string& name) override
    {
        std::lock_guard<std::mutex> lock(recording);
        written = name;
    }
    bool WritePngFileNow(const Raster&, const std::string& name) override
    {
        std::lock_guard<std::mutex> lock(recording);
        if (writable)
            writtenNow = name;
        return writable;
    }
    void RemovePngFile(const std::string& name) override
    {
        std::lock_guard<std::mutex> lock(recording);
        removed = name;
    }
    std::string EncodePng(const Raster& picture) override
    {
        return std::to_string(picture.GetSize().x) + "x" + std::to_string(picture.GetSize().y);
    }
    Raster Resize(const Raster& picture, int width, int height) override
    {
        return Raster::ConstructEmpty(picture.GetDataType(), {width, height, 1});
    }
    std::mutex recording;
    std::string written;
    std::string writtenNow;
    std::string removed;
    bool writable = true;
};

// Holds the save inside the picture writer until the test lets it go.
struct SlowPictures : FakePictures
{
    void WritePngFile(const Raster& picture, const std::string& name) override
    {
        std::unique_lock<std::mutex> lock(mutex);
        started = true;
        changed.notify_all();
        changed.wait(lock, [this] { return released; });
        FakePictures::WritePngFile(picture, name);
    }
    void WaitUntilStarted()
    {
        std::unique_lock<std::mutex> lock(mutex);
        changed.wait(lock, [this] { return started; });
    }
    void Release()
    {
        std::lock_guard<std::mutex> lock(mutex);
        released = true;
        changed.notify_all();
    }
    std::mutex mutex;
    std::condition_variable changed;
    bool started = false;
    bool released = false;
};

struct FakeSession : ICardCaptureSource
{
    glm::vec3 GetHeadPosition() const override { return {1, 2, 3}; }
    glm::mat4 GetWorldMatrix() const override { return glm::rotate(glm::mat4(1), 0.5f, glm::vec3(0, 1, 0)); }
    bool GetCurrentProject(ProjectView& view) const override
    {
        view.name = "brain";
        view.scale = 2.0f;
        view.isVoxelProject = true;
        view.currentFrame = 4;
        view.renderSettings = "{}";
        return open;
    }
    bool GetAttachedProject(ProjectView& view) const override
    {
        view.name = "atlas";
        view.translation = {5, 0, 0};
        return attached;
    }
    bool ShouldReportUnavailableStore() const override { return false; }
    bool open = true;
    bool attached = false;
};

using CardManagerTest = ZvTest::LibraryFolderTest;

TEST_F(CardManagerTest, ListsTheCardsOfOneProjectOnly)
{
    CardManager cards;
    ASSERT_TRUE(cards.IsStoreOpen());
    EXPECT_TRUE(cards.SaveCardToDB("p", "id1", Titled("one")));
    EXPECT_TRUE(cards.SaveCardToDB("p", "id2", Titled("two")));
    EXPECT_TRUE(cards.SaveCardToDB("p-2", "id3", Titled("three")));
    EXPECT_TRUE(cards.SaveCardToDB("q", "id4", Titled("four")));

    const ProjectCards p = cards.GetProjectCards("p");
    ASSERT_EQ(p.size(), 2u);
    EXPECT_EQ(p.at("id1").m_title, "one");
    EXPECT_EQ(p.at("id2").m_title, "two");
    const ProjectCards p2 = cards.GetProjectCards("p-2");
    ASSERT_EQ(p2.size(), 1u);
    EXPECT_EQ(p2.at("id3").m_title, "three");
    EXPECT_TRUE(cards.GetProjectCards("none").empty());
    EXPECT_TRUE(cards.GetProjectCards("").empty());

    EXPECT_EQ(cards.GetCard("p", "id2").m_title, "two");
    EXPECT_EQ(cards.GetCard("p", "nope").m_currentFrame, -1);
    EXPECT_TRUE(cards.DeleteCard("p", "id2"));
    EXPECT_TRUE(cards.DeleteCard("p", "nope"));
    EXPECT_EQ(cards.GetCard("p", "id2").m_title, "");
}

TEST_F(CardManagerTest, ANameHoldingColonsListsItsOwnCards)
{
    CardManager cards;
    ASSERT_TRUE(cards.IsStoreOpen());
    EXPECT_TRUE(cards.SaveCardToDB("a:b", "id1", Titled("one")));
    EXPECT_TRUE(cards.SaveCardToDB("a", "id2", Titled("two")));
    EXPECT_TRUE(cards.SaveCardToDB("a:b:c", "id3", Titled("three")));

    struct Case
    {
        const char* project;
        const char* id;
        const char* title;
    };
    for (const Case& c : {Case{"a:b", "id1", "one"}, Case{"a", "id2", "two"}, Case{"a:b:c", "id3", "three"}})
    {
        const ProjectCards listed = cards.GetProjectCards(c.project);
        ASSERT_EQ(listed.size(), 1u) << c.project;
        EXPECT_EQ(listed.begin()->first, c.id) << c.project;
        EXPECT_EQ(listed.begin()->second.m_title, c.title) << c.project;
    }
}

TEST_F(CardManagerTest, OpensTheStoreOnAMachineWithoutAnApplicationDataFolder)
{
    boost::filesystem::remove_all(m_dir / "data");
    CardManager cards;
    ASSERT_TRUE(cards.IsStoreOpen());
    EXPECT_TRUE(cards.SaveCardToDB("p", "id1", Titled("one")));
    EXPECT_EQ(cards.GetCard("p", "id1").m_title, "one");
}

// A store that another program holds says so in plain words; the second manager works
// without one.
TEST_F(CardManagerTest, AStoreHeldByAnotherManagerIsReportedAsInUse)
{
    CardManager first;
    ASSERT_TRUE(first.IsStoreOpen());
    ZvTest::LogCapture log;
    CardManager second;
    EXPECT_FALSE(second.IsStoreOpen());
    EXPECT_TRUE(log.Contains("is in use by another running Zovista")) << log.Text();
    EXPECT_FALSE(second.SaveCardToDB("p", "id1", Titled("one")));
    EXPECT_TRUE(first.SaveCardToDB("p", "id1", Titled("one")));
}

TEST_F(CardManagerTest, CardFilesRoundTrip)
{
    CardRecord card = Titled("file");
    card.m_hasPose = true;
    card.m_has_2 = true;
    card.m_projectName_2 = "atlas";
    const std::string path = (m_dir / "view.zvc").string();
    ASSERT_TRUE(CardManager::SaveCardToFile(card, path));
    const CardRecord back = CardManager::GetSupplementalCard(path);
    EXPECT_EQ(back.m_title, "file");
    EXPECT_EQ(back.m_projectName_2, "atlas");
    EXPECT_EQ(CardManager::GetSupplementalCard((m_dir / "missing.zvc").string()).m_title, "");
    EXPECT_FALSE(CardManager::SaveCardToFile(card, (m_dir / "no" / "folder.zvc").string()));
}

TEST_F(CardManagerTest, CapturesTheLiveSession)
{
    FakeSession session;
    CardManager cards(&session);
    CardRecord card = cards.CreateCard();
    EXPECT_TRUE(card.m_hasPose);
    EXPECT_EQ(card.m_user_position, glm::vec3(1, 2, 3));
    EXPECT_NEAR(glm::angle(card.m_user_rotation), 0.5f, 1e-5f);
    EXPECT_EQ(card.m_scene_scale, glm::vec3(2));
    EXPECT_EQ(card.m_projectName, "brain");
    EXPECT_EQ(card.m_currentFrame, 4);
    EXPECT_EQ(card.m_description, "No Description");
    EXPECT_TRUE(Matches(card.m_title, "##############"));
    EXPECT_FALSE(card.m_has_2);

    session.attached = true;
    card = cards.CreateCard();
    EXPECT_TRUE(card.m_has_2);
    EXPECT_EQ(card.m_projectName_2, "atlas");
    EXPECT_EQ(card.m_position_2, glm::vec3(5, 0, 0));

    session.open = false;
    EXPECT_FALSE(cards.CreateCard().m_hasPose);
    EXPECT_EQ(CardManager().CreateCard().m_title, "");
}

TEST_F(CardManagerTest, SaveStoresTheCardWithPicturesInTheBackground)
{
    FakePictures pictures;
    CountingCallback saved;
    CardManager cards(nullptr, &pictures);
    cards.SetCardSavedCallback(&saved);
    CardRecord card = Titled("shot");
    card.m_projectName = "../p";
    const std::string name = cards.SaveCard(card, Raster::ConstructEmpty(Raster::R8, {100, 60, 1}));
    EXPECT_TRUE(Matches(name, ".._p\\####-##-##_##-##-##.png")) << name;
    TaskManager::GetInstance().WaitUntilIdle();
    TaskManager::GetInstance().RunMainThreadJobs();
    EXPECT_EQ(saved.calls, 1);
    EXPECT_EQ(pictures.written, name);

    const ProjectCards stored = cards.GetProjectCards("../p");
    ASSERT_EQ(stored.size(), 1u);
    const auto& [id, back] = *stored.begin();
    EXPECT_TRUE(Matches(id, std::string(12, 'x') + "4xxx" + id.substr(16, 1) + std::string(15, 'x'))) << id;
    EXPECT_NE(std::string("89ab").find(id[16]), std::string::npos) << id;
    EXPECT_EQ(back.m_title, "shot");
    // "100x60" and the 12 by 7 thumbnail, as Base64.
    EXPECT_EQ(back.m_imageDataFull, "MTAweDYw");
    EXPECT_EQ(back.m_imageDataThumbnail, "MTJ4Nw==");
}

// A store without a picture writer would keep the card without its pictures and
// report it saved: it refuses the picture instead, in both forms.
TEST_F(CardManagerTest, AStoreWithoutAPictureWriterRefusesAPicture)
{
    CountingCallback saved;
    CardManager cards;
    cards.SetCardSavedCallback(&saved);
    ZvTest::LogCapture log;
    const Raster picture = Raster::ConstructEmpty(Raster::R8, {100, 60, 1});
    CardRecord card = Titled("shot");
    card.m_projectName = "p";
    bool told = false;
    EXPECT_EQ(cards.SaveCard(card, picture), "");
    EXPECT_EQ(cards.SaveCard(card, picture, [&told](bool) { told = true; }), "");
    TaskManager::GetInstance().WaitUntilIdle();
    TaskManager::GetInstance().RunMainThreadJobs();
    EXPECT_TRUE(log.Contains("has no picture writer")) << log.Text();
    EXPECT_EQ(saved.calls, 0);
    EXPECT_FALSE(told);
    EXPECT_TRUE(cards.GetProjectCards("p").empty());
}

// The form that tells its outcome writes the picture inside its job and answers true
// only when the picture and the card were both stored; after false neither is kept,
// and the log names the project.
TEST_F(CardManagerTest, TheToldSaveAnswersOnlyOnceThePictureAndTheCardAreStored)
{
    struct Case
    {
        const char* what;
        bool writable;
        bool storeHeld; // another manager holds the store: this one has none
        bool stored;
    };
    for (const Case& c : {Case{"stored", true, false, true}, Case{"picture not written", false, false, false},
                          Case{"card not put into the store", true, true, false}})
    {
        SCOPED_TRACE(c.what);
        std::unique_ptr<CardManager> holder = c.storeHeld ? std::make_unique<CardManager>() : nullptr;
        FakePictures pictures;
        pictures.writable = c.writable;
        ZvTest::LogCapture quiet;
        CardManager cards(nullptr, &pictures);
        CardRecord card = Titled("told");
        card.m_projectName = "brain";
        const size_t before = cards.GetProjectCards("brain").size();
        std::vector<bool> answers;
        ZvTest::LogCapture log;
        const std::string name =
            cards.SaveCard(card, Raster::ConstructEmpty(Raster::R8, {16, 8, 1}), [&answers](bool stored) {
                answers.push_back(stored);
            });
        ASSERT_FALSE(name.empty());
        TaskManager::GetInstance().WaitUntilIdle();
        EXPECT_TRUE(answers.empty()) << "told on the frame thread";
        TaskManager::GetInstance().RunMainThreadJobs();
        EXPECT_EQ(answers, std::vector<bool>{c.stored});
        EXPECT_EQ(pictures.written, "") << "never handed to a further task";
        EXPECT_EQ(pictures.writtenNow, c.writable ? name : "");
        EXPECT_EQ(cards.GetProjectCards("brain").size(), before + (c.stored ? 1u : 0u));
        EXPECT_EQ(pictures.removed, c.writable && !c.stored ? name : "");
        if (!c.stored)
        {
            EXPECT_TRUE(log.Contains("E: ")) << log.Text();
            EXPECT_TRUE(log.Contains("brain")) << log.Text();
        }
    }
}

// The untold form keeps its way, and a card the store does not take is logged with
// its project.
TEST_F(CardManagerTest, ACardTheStoreDoesNotTakeIsLoggedWithItsProject)
{
    CardManager holder;
    FakePictures pictures;
    ZvTest::LogCapture quiet;
    CardManager cards(nullptr, &pictures);
    CardRecord card = Titled("untold");
    card.m_projectName = "cortex";
    ZvTest::LogCapture log;
    const std::string name = cards.SaveCard(card, Raster::ConstructEmpty(Raster::R8, {16, 8, 1}));
    TaskManager::GetInstance().WaitUntilIdle();
    TaskManager::GetInstance().RunMainThreadJobs();
    EXPECT_EQ(pictures.written, name) << "the picture is still written";
    EXPECT_TRUE(log.Contains("E: ")) << log.Text();
    EXPECT_TRUE(log.Contains("cortex")) << log.Text();
}

TEST_F(CardManagerTest, APictureNeverTakesTheNameOfAnotherOfTheSameSecond)
{
    const ZvTest::ScopedEnvironmentVariable pictures("XDG_PICTURES_DIR", (m_dir / "pictures").string());
    // Pictures already on disk under the names of this second and the next two.
    const boost::filesystem::path folder = m_dir / "pictures" / "Zovista" / "brain";
    boost::filesystem::create_directories(folder);
    const std::time_t now = std::time(nullptr);
    for (std::time_t second = now; second <= now + 2; ++second)
    {
        char stamp[32];
        std::strftime(stamp, sizeof(stamp), "%Y-%m-%d_%H-%M-%S", std::localtime(&second));
        std::ofstream((folder / (std::string(stamp) + ".png")).string()) << "earlier";
    }

    FakePictures writer;
    CardManager cards(nullptr, &writer);
    CardRecord card = Titled("burst");
    card.m_projectName = "brain";
    std::vector<std::string> names;
    for (int i = 0; i < 3; ++i)
        names.push_back(cards.SaveCard(card, Raster::ConstructEmpty(Raster::R8, {16, 8, 1})));
    TaskManager::GetInstance().WaitUntilIdle();
    TaskManager::GetInstance().RunMainThreadJobs();
    EXPECT_TRUE(Matches(names[0], "brain\\####-##-##_##-##-##-2.png")) << names[0];
    for (size_t i = 0; i < names.size(); ++i)
        for (size_t j = i + 1; j < names.size(); ++j)
            EXPECT_NE(names[i], names[j]);
    // Within one second the suffixes count up.
    if (names[1].substr(0, 25) == names[0].substr(0, 25))
    {
        EXPECT_EQ(names[1], names[0].substr(0, 25) + "-3.png");
    }
}

TEST_F(CardManagerTest, DestroyedDuringASlowSaveWaitsForItAndKeepsTheCard)
{
    SlowPictures pictures;
    CountingCallback saved;
    auto cards = std::make_unique<CardManager>(nullptr, &pictures);
    cards->SetCardSavedCallback(&saved);
    CardRecord card = Titled("slow");
    card.m_projectName = "brain";
    cards->SaveCard(card, Raster::ConstructEmpty(Raster::R8, {16, 8, 1}));
    pictures.WaitUntilStarted();
    std::thread release([&pictures] {
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        pictures.Release();
    });
    cards.reset();
    release.join();
    // The completion finds the manager gone and calls nothing.
    TaskManager::GetInstance().WaitUntilIdle();
    TaskManager::GetInstance().RunMainThreadJobs();
    EXPECT_EQ(saved.calls, 0);

    CardManager reopened;
    const ProjectCards stored = reopened.GetProjectCards("brain");
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_EQ(stored.begin()->second.m_title, "slow");
    EXPECT_EQ(stored.begin()->second.m_imageDataFull, "MTZ4OA==");
}

TEST_F(CardManagerTest, ASaveThePoolDropsUnrunDoesNotHoldTheManager)
{
    TaskManager& pool = TaskManager::GetInstance();
    pool.StopWorkers();
    FakePictures pictures;
    const auto start = std::chrono::steady_clock::now();
    {
        CardManager cards(nullptr, &pictures);
        cards.SaveCard(Titled("dropped"), Raster::ConstructEmpty(Raster::R8, {16, 8, 1}));
        pool.ClearPending();
    }
    const auto waited = std::chrono::steady_clock::now() - start;
    pool.SetThreadCount(TaskManager::DefaultWorkerCount(std::thread::hardware_concurrency()));
    EXPECT_LT(waited, std::chrono::seconds(5));
    EXPECT_EQ(pictures.written, "");
}

TEST_F(CardManagerTest, SharedRestoreFlagAndRefreshCallbacks)
{
    CardManager cards;
    cards.SetSharedCard(true, Titled("shared"));
    EXPECT_EQ(cards.GetIsRestoringSharedCard().second.m_title, "shared");
    cards.SetIsRestoringSharedCard(true);
    EXPECT_TRUE(cards.GetIsRestoringSharedCard().first);
    EXPECT_EQ(cards.GetIsRestoringSharedCard().second.m_title, "");

    cards.RefreshPresentationTreeView();
    CountingCallback tree;
    cards.SetRefreshProjectTreeViewCallback(&tree);
    cards.RefreshProjectTreeView();
    EXPECT_EQ(tree.calls, 1);
}
} // namespace
