#include "core/Core.h"

#include "core/CoreCardRestoreHost.h"
#include "core/CoreMenuHost.h"
#include "core/CoreProjectViewHost.h"
#include "datalibraries/CardManager.h"
#include "hostcallback/HostCallback.h"
#include "datalibraries/LibraryFolderFixture.h"
#include "datalibraries/NarrationLibrary.h"
#include "datalibraries/PythonScriptLibrary.h"
#include "datalibraries/ShaderSettingLibrary.h"
#include "datalibraries/SupplementalLibrary.h"
#include "datalibraries/TeleprompterScriptLibrary.h"
#include "datalibraries/VolumeLibrary.h"
#include "ipc/NNGDialer.h"
#include "ipc/NNGListener.h"
#include "menustates/MenuStateMachine.h"
#include "misc/Base64.h"
#include "platform/ipc/IpcEndpoint.h"
#include "projects/voxelproject/VoxelProject.h"
#include "support/LittleEndianText.h"
#include "support/LogCapture.h"
#include "support/ScopedEnvironmentVariable.h"
#include "support/TempDir.h"
#include "taskmanager/taskmanager.h"

#include <boost/filesystem/operations.hpp>

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace
{
// A voxel project that reports its deletion; it is never initialised, so no
// graphics context is needed.
class TrackedProject : public VoxelProject
{
public:
    TrackedProject(bool attached, int& deletions) : VoxelProject(nullptr, attached), m_deletions(deletions) {}
    ~TrackedProject() override { ++m_deletions; }

private:
    int& m_deletions;
};

class CoreTest : public ZvTest::LibraryFolderTest
{
protected:
    // A library index on disk that a new Core must read.
    void WriteLibraryEntry(const std::string& name)
    {
        VolumeLibrary library;
        library.ReloadLibrary();
        VolumeLibrary::LibraryEntry entry;
        entry.name = name;
        entry.path = (m_dir / (name + ".zvg")).string();
        library.PutEntry(entry);
    }

    static void ExpectNoGraphicsManagers(const Core& core)
    {
        EXPECT_EQ(core.GetEventManager(), nullptr);
        EXPECT_EQ(core.GetGeometryRenderer(), nullptr);
        EXPECT_EQ(core.GetMenuStateMachine(), nullptr);
        EXPECT_EQ(core.GetMaterialFactory(), nullptr);
        EXPECT_EQ(core.GetVRWorldTransform(), nullptr);
        EXPECT_EQ(core.GetCamera(), nullptr);
        EXPECT_EQ(core.GetUserAuthenticator(), nullptr);
        EXPECT_EQ(core.GetMenuHost(), nullptr);
        EXPECT_EQ(core.GetProjectViewHost(), nullptr);
        EXPECT_EQ(core.GetCardRestoreHost(), nullptr);
        EXPECT_EQ(core.GetCardCaptureSource(), nullptr);
        EXPECT_EQ(core.GetProjectHost(), nullptr);
        EXPECT_EQ(core.GetVRSelectorHost(), nullptr);
        EXPECT_EQ(core.GetCaptureHost(), nullptr);
        EXPECT_EQ(core.GetVirtualDisplayHost(), nullptr);
        EXPECT_EQ(core.GetWorldState(), nullptr);
        EXPECT_EQ(core.GetServerSecretaryRelay(), nullptr);
        EXPECT_EQ(core.GetCaptureManager(), nullptr);
        EXPECT_EQ(core.GetProject(), nullptr);
        EXPECT_EQ(core.GetAttachedProject(), nullptr);
        EXPECT_EQ(core.GetHWND(), nullptr);
        EXPECT_EQ(core.GetVRamSizeGLint(), 0);
        EXPECT_EQ(core.GetBuildNumber(), 0);
    }

    int m_deletions = 0;
};
} // namespace

TEST_F(CoreTest, WithoutGraphicsHoldsOnlyTheReloadedVolumeLibrary)
{
    WriteLibraryEntry("brain");
    Core core(glm::ivec2(96, 96), false);
    ASSERT_NE(core.GetVolumeLibrary(), nullptr);
    EXPECT_TRUE(core.GetVolumeLibrary()->HasEntry("brain"));
    EXPECT_EQ(core.GetCardManager(), nullptr);
    ExpectNoGraphicsManagers(core);
}

TEST_F(CoreTest, EveryFormBuildsAndReloadsTheNarrationLibrary)
{
    WriteText(ProgramData() / "narration" / "Tour.zvn", std::string(34, '\0'));
    for (const bool headless : {true, false})
    {
        std::unique_ptr<Core> core =
            headless ? std::make_unique<Core>(glm::ivec2(96, 96), false) : std::make_unique<Core>();
        ASSERT_NE(core->GetNarrationLibrary(), nullptr);
        ASSERT_EQ(core->GetNarrationLibrary()->GetFiles().size(), 1u);
        EXPECT_EQ(core->GetNarrationLibrary()->GetFiles()[0].generic_string(), "narration/Tour.zvn");
        EXPECT_TRUE(boost::filesystem::is_regular_file(ProgramData() / "narrationLibrary.json"));
    }

    // An index that does not parse is logged; Core is built all the same.
    WriteText(ProgramData() / "narrationLibrary.json", "[{");
    Core core(glm::ivec2(96, 96), false);
    ASSERT_NE(core.GetNarrationLibrary(), nullptr);
    EXPECT_TRUE(core.GetNarrationLibrary()->GetFiles().empty());
}

TEST_F(CoreTest, ArgumentLessHoldsTheLibraryAndTheCardManager)
{
    WriteLibraryEntry("brain");
    Core core;
    ASSERT_NE(core.GetVolumeLibrary(), nullptr);
    EXPECT_TRUE(core.GetVolumeLibrary()->HasEntry("brain"));
    ASSERT_NE(core.GetCardManager(), nullptr);
    EXPECT_TRUE(core.GetCardManager()->IsStoreOpen());
    ExpectNoGraphicsManagers(core);
}

TEST_F(CoreTest, EveryFormReloadsTheSupplementalLibrary)
{
    WriteText(ProgramData() / "supplemental" / "slide.png", "x");
    const auto expectSlides = [this](const Core& core) {
        ASSERT_NE(core.GetSupplementalLibrary(), nullptr);
        EXPECT_EQ(core.GetSupplementalLibrary()->GetIndexMap().count("supplemental/slide.png"), 1u);
        EXPECT_TRUE(boost::filesystem::exists(ProgramData() / SupplementalLibrary::kIndexName));
    };
    {
        Core core(glm::ivec2(96, 96), false);
        expectSlides(core);
    }
    Core core;
    expectSlides(core);
}

TEST_F(CoreTest, ProjectSelectionFollowsTheCurrentAndBoundFlags)
{
    enum class Pick
    {
        None,
        Main,
        Attached
    };
    const struct
    {
        const char* name;
        bool main;
        bool attached;
        bool attachedCurrent;
        bool attachedBound;
        Pick current;
        Pick previous;
        bool hasBound;
    } cases[] = {
        {"no projects", false, false, false, false, Pick::None, Pick::None, false},
        {"main only", true, false, false, false, Pick::Main, Pick::Main, false},
        {"attached current", true, true, true, true, Pick::Attached, Pick::Main, false},
        {"main current, attached bound", true, true, false, true, Pick::Main, Pick::Attached, true},
        {"main current, attached unbound", true, true, false, false, Pick::Main, Pick::Attached, false},
        {"attached without a main project", false, true, true, true, Pick::None, Pick::None, false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        Core core(glm::ivec2(96, 96), false);
        VoxelProject* main = c.main ? new TrackedProject(false, m_deletions) : nullptr;
        VoxelProject* attached = c.attached ? new TrackedProject(true, m_deletions) : nullptr;
        if (main)
            core.SetProject(main);
        if (attached)
        {
            attached->SetIsCurrent(c.attachedCurrent);
            attached->SetIsBound(c.attachedBound);
            core.SetAttachedProject(attached);
        }
        const auto pick = [&](Pick p) -> VoxelProject* {
            return p == Pick::Main ? main : p == Pick::Attached ? attached : nullptr;
        };
        EXPECT_EQ(core.GetCurrentProject(), pick(c.current));
        EXPECT_EQ(core.GetPreviousProject(), pick(c.previous));
        EXPECT_EQ(core.HasBoundProject(), c.hasBound);
        EXPECT_EQ(core.HasAttachedProject(), c.attached);

        // Resetting the selection makes the main project current and the attached one bound.
        if (main)
            main->SetMoveMeshOnly(true);
        if (attached)
        {
            attached->SetMoveMeshOnly(true);
            attached->SetIsBound(false);
        }
        core.ResetProjectSelection();
        if (main)
        {
            EXPECT_TRUE(main->GetIsCurrent());
            EXPECT_FALSE(main->GetMoveMeshOnly());
            EXPECT_EQ(core.GetCurrentProject(), main);
        }
        if (attached)
        {
            EXPECT_FALSE(attached->GetIsCurrent());
            EXPECT_TRUE(attached->GetIsBound());
            EXPECT_FALSE(attached->GetMoveMeshOnly());
        }
        EXPECT_EQ(core.HasBoundProject(), c.main && c.attached);
    }
    EXPECT_EQ(m_deletions, 8) << "Core deletes every project it holds exactly once";
}

TEST_F(CoreTest, ReplacingAndClosingProjectsDeletesEachOnce)
{
    Core core(glm::ivec2(96, 96), false);
    core.CloseProjects();

    core.SetProject(new TrackedProject(false, m_deletions));
    core.SetAttachedProject(new TrackedProject(true, m_deletions));
    auto* secondAttached = new TrackedProject(true, m_deletions);
    core.SetAttachedProject(secondAttached);
    EXPECT_EQ(m_deletions, 1) << "the previous attached project goes";
    core.SetAttachedProject(secondAttached);
    EXPECT_EQ(m_deletions, 1) << "handing in the held project again keeps it";
    EXPECT_EQ(core.GetAttachedProject(), secondAttached);

    auto* next = new TrackedProject(false, m_deletions);
    core.SetProject(next);
    EXPECT_EQ(m_deletions, 3) << "a new main project closes both held ones";
    EXPECT_FALSE(core.HasAttachedProject());
    EXPECT_EQ(core.GetProject(), next);

    core.SetAttachedProject(new TrackedProject(true, m_deletions));
    core.CloseProjects();
    EXPECT_EQ(m_deletions, 5);
    EXPECT_EQ(core.GetProject(), nullptr);
    EXPECT_EQ(core.GetAttachedProject(), nullptr);
    core.CloseProjects();
    EXPECT_EQ(m_deletions, 5);
}

TEST_F(CoreTest, ProjectNameSnapshotFollowsTheMainProjectWhenPublished)
{
    Core core(glm::ivec2(96, 96), false);
    EXPECT_EQ(core.GetProjectNameSnapshot(), "");
    auto* project = new TrackedProject(false, m_deletions);
    core.SetProject(project);
    project->SetProjectName("brain");
    EXPECT_EQ(core.GetProjectNameSnapshot(), "") << "other threads see the name once it is published";
    core.PublishSnapshots();
    EXPECT_EQ(core.GetProjectNameSnapshot(), "brain");
    core.SetAttachedProject(new TrackedProject(true, m_deletions));
    core.PublishSnapshots();
    EXPECT_EQ(core.GetProjectNameSnapshot(), "brain") << "the main project names it";
    core.CloseProjects();
    EXPECT_EQ(core.GetProjectNameSnapshot(), "");
}

TEST_F(CoreTest, HostsMakeTheMenuStatesThisBuildHas)
{
    Core core(glm::ivec2(96, 96), false);
    CoreMenuHost hosts(core);
    CoreProjectViewHost view(core);
    CoreCardRestoreHost restore(core);
    MenuStateMachine machine(hosts, view);
    for (int type = 0; type <= 8; ++type)
    {
        SCOPED_TRACE(type);
        const std::unique_ptr<MenuState> state = hosts.CreateMenuState(uint8_t(type), machine);
        if (type == 0 || type == MenuStateMachine::kMainMenuType || type == MenuStateMachine::kConfigType ||
            type == 3 || type == 4 || type == 5 || type == MenuStateMachine::kHelpType ||
            type == MenuStateMachine::kProjectViewType)
        {
            ASSERT_NE(state, nullptr);
            EXPECT_EQ(state->GetType(), type);
        }
        else
            EXPECT_EQ(state, nullptr);
    }
    const std::unique_ptr<MenuState> review = hosts.CreateMeshReviewMenuState(machine);
    ASSERT_NE(review, nullptr);
    EXPECT_EQ(review->GetType(), 0);
    EXPECT_EQ(hosts.GetClientState(), 0);
    EXPECT_EQ(hosts.GetClientUserId(), -1);
    EXPECT_EQ(restore.GetNarrationState(), 0);
    EXPECT_EQ(restore.GetCurrentProject(), nullptr);
    EXPECT_EQ(hosts.GetMenuVolumeProject(), nullptr);

    // Without a live world state there is no shared mesh cut to follow.
    EXPECT_FALSE(hosts.HasWorldStateChanged());
    EXPECT_FALSE(hosts.GetSharedCutMeshes());
    EXPECT_EQ(hosts.GetSharedMeshCutDistance(), 0.0f);
}

TEST_F(CoreTest, LayoutManagerClosesThroughTheHostCallbackWhenOneIsSet)
{
    struct Callback : IHostCallback
    {
        void PerformVoidCallback() override { ++calls; }
        void PerformVoidCallbackStringArg(const char*) override {}
        int calls = 0;
    };
    auto callback = std::make_unique<Callback>();
    {
        Core core(glm::ivec2(96, 96), false);
        core.CloseZovistaFromLayoutManager();
        core.SetCloseZovistaFromLayoutManagerCallback(callback.get());
        core.CloseZovistaFromLayoutManager();
    }
    EXPECT_EQ(callback->calls, 1) << "and Core leaves the callback to its owner";
}

TEST_F(CoreTest, HeadlessAndArgumentLessFormsListenForScriptsUntilDeleted)
{
    ZvTest::TempDir channel;
    ZvTest::ScopedEnvironmentVariable folder(TQ::Platform::kIpcFolderVariable, (channel / "ipc").string());
    for (bool headless : {true, false})
    {
        {
            std::unique_ptr<Core> core = headless ? std::make_unique<Core>(glm::ivec2(96, 96), false)
                                                  : std::make_unique<Core>();
            ASSERT_NE(core->GetNNGListener(), nullptr);
            EXPECT_TRUE(core->GetNNGListener()->IsListening());
            NNGDialer dialer;
            ASSERT_TRUE(dialer.Connect());
            // Core's own commands answer.
            testing::internal::CaptureStdout();
            EXPECT_EQ(dialer.SendMessage(0, std::string("x\0", 2)), 0);
            EXPECT_EQ(testing::internal::GetCapturedStdout(), "No project named x was found.\n");
        }
        testing::internal::CaptureStdout();
        NNGDialer late;
        EXPECT_FALSE(late.Connect());
        testing::internal::GetCapturedStdout();
    }
}

namespace
{
// Width and height from a PNG file's header; (0, 0) when it is not one.
glm::ivec2 PngSize(const std::string& bytes)
{
    if (bytes.size() < 24 || bytes.compare(1, 3, "PNG") != 0)
        return glm::ivec2(0);
    auto at = [&bytes](size_t i) {
        return int(uint8_t(bytes[i])) << 24 | int(uint8_t(bytes[i + 1])) << 16 | int(uint8_t(bytes[i + 2])) << 8 |
               int(uint8_t(bytes[i + 3]));
    };
    return {at(16), at(20)};
}
} // namespace

TEST_F(CoreTest, SavedCardsCarryTheirPictureFileFullPictureAndThumbnail)
{
    ZvTest::ScopedEnvironmentVariable pictures("XDG_PICTURES_DIR", (m_dir / "pictures").string());
    Core core;
    CardRecord card;
    card.m_projectName = "p";
    const Raster picture = Raster::ConstructEmpty(Raster::RGB8, glm::ivec3(100, 60, 1));
    const std::string name = core.GetCardManager()->SaveCard(card, picture);
    // The save job and the file write it queues.
    TaskManager::GetInstance().WaitUntilIdle();
    TaskManager::GetInstance().RunMainThreadJobs();

    ASSERT_EQ(name.compare(0, 2, "p\\"), 0) << name;
    const boost::filesystem::path file = m_dir / "pictures" / "Zovista" / "p" / name.substr(2);
    ASSERT_TRUE(boost::filesystem::exists(file)) << file;
    EXPECT_EQ(PngSize(ReadText(file)), glm::ivec2(100, 60));

    const ProjectCards stored = core.GetCardManager()->GetProjectCards("p");
    ASSERT_EQ(stored.size(), 1u);
    const CardRecord& saved = stored.begin()->second;
    EXPECT_EQ(PngSize(Base64Decode(saved.m_imageDataFull)), glm::ivec2(100, 60));
    EXPECT_EQ(PngSize(Base64Decode(saved.m_imageDataThumbnail)), glm::ivec2(12, 7));
}

TEST_F(CoreTest, BothFormsReloadTheScriptAndShaderSettingLibraries)
{
    const std::string one = ZvTest::Le32(1) + ZvTest::Le32(1) + "a";
    WriteText(ProgramData() / "pythonScripts" / "PythonScriptRecords.bin", one + ZvTest::Le32(0));
    WriteText(ProgramData() / "scripts" / "ScriptRecords.bin", one + ZvTest::Le32(0) + ZvTest::Le32(0));
    WriteText(ProgramData() / "shaderSettings" / "ShaderSettingRecords.bin",
              ZvTest::Le32(1) + ZvTest::Le32(1) + ZvTest::Le32(1) + "a" + ZvTest::Le32(0) + ZvTest::Le32(0) +
                  ZvTest::Le32(0));
    for (const bool argumentLess : {true, false})
    {
        SCOPED_TRACE(argumentLess ? "argument-less" : "without graphics");
        std::unique_ptr<Core> core = argumentLess ? std::make_unique<Core>() : std::make_unique<Core>(glm::ivec2(96), false);
        ASSERT_NE(core->GetPythonScriptLibrary(), nullptr);
        ASSERT_NE(core->GetTeleprompterScriptLibrary(), nullptr);
        ASSERT_NE(core->GetShaderSettingLibrary(), nullptr);
        EXPECT_TRUE(core->GetPythonScriptLibrary()->HasScript("a"));
        EXPECT_TRUE(core->GetTeleprompterScriptLibrary()->HasScript("a"));
        EXPECT_TRUE(core->GetShaderSettingLibrary()->HasShaderSetting("a"));
    }
}

TEST_F(CoreTest, DamagedRecordFilesStartWithEmptyListsAndALogLine)
{
    const boost::filesystem::path files[] = {ProgramData() / "pythonScripts" / "PythonScriptRecords.bin",
                                             ProgramData() / "scripts" / "ScriptRecords.bin",
                                             ProgramData() / "shaderSettings" / "ShaderSettingRecords.bin"};
    const struct
    {
        const char* what;
        std::string bytes;
    } damages[] = {
        {"truncated", ZvTest::Le32(3) + ZvTest::Le32(5) + "ab"},
        {"count of 2^30", ZvTest::Le32(1u << 30) + std::string(16, 'x')},
    };
    for (const auto& damage : damages)
    {
        SCOPED_TRACE(damage.what);
        for (const auto& file : files)
            WriteText(file, damage.bytes);
        ZvTest::LogCapture log;
        Core core(glm::ivec2(96, 96), false);
        EXPECT_TRUE(core.GetPythonScriptLibrary()->GetScriptNames().empty());
        EXPECT_TRUE(core.GetTeleprompterScriptLibrary()->GetScriptNames().empty());
        EXPECT_TRUE(core.GetShaderSettingLibrary()->GetShaderSettingNames().empty());
        for (const auto& file : files)
        {
            EXPECT_TRUE(log.Contains(file.string())) << log.Text();
            EXPECT_EQ(ReadText(file), damage.bytes) << "the damaged file is left for the user";
        }
    }
}
