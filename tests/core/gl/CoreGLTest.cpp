#include "core/Core.h"

#include "configsettings/ConfigManager.h"
#include "core/CoreHosts.h"
#include "datalibraries/CardManager.h"
#include "datalibraries/VolumeLibrary.h"
#include "foundation/voxels/raster/RasterTypes.h"
#include "foundation/voxels/renderschemes/RenderSchemes.h"
#include "inputmanager/InputManager.h"
#include "menustates/MenuStateMachine.h"
#include "multiplayer/ServerSecretaryRelay.h"
#include "online/accounts/UserAuthenticator.h"
#include "platform/videomemory/VideoMemoryQuery.h"
#include "projectfileio/ProjectCreation.h"
#include "projects/voxelproject/VoxelProject.h"
#include "support/GlobalStateBytes.h"
#include "support/TempDir.h"
#include "support/gl/FullCoreGLTest.h"
#include "taskmanager/taskmanager.h"
#include "tqframework/tqfilesystem/FileSystem.h"
#include "tqframework/tqmaterials/MaterialFactory.h"
#include "tqframework/tqshader/Shader.h"
#include "tqframework/tqshader/ShaderCache.h"
#include "tqframework/tqtextengine/TextEngine.h"
#include "tqframework/tqtexture/TextureManager.h"

#include <boost/filesystem/operations.hpp>

#include <algorithm>
#include <cstdlib>
#include <optional>

namespace
{
constexpr int kEdge = 16;

// A full Core over the resources of the source tree, with the user folders in a
// fresh temporary folder.
class CoreGLTest : public ZvTest::FullCoreGLTest
{
protected:
    // A converted project of one block of constant voxels, listed in the library.
    std::string AddProject(VolumeLibrary& library, const std::string& name, int channels)
    {
        ProjectIO::Project project = ProjectIO::CreateProject((m_dir / "projects").string(), name);
        project.Init(ProjectIO::UINT8, ProjectIO::Channels(channels), glm::ivec3(kEdge), 1, 0);
        Raster block = Raster::ConstructEmpty(RasterTypes::Compose(ProjectIO::UINT8, channels), glm::ivec3(kEdge));
        std::fill(block.GetData(), block.GetData() + block.GetDataSize(), uint8_t(200));
        MemoryReservation reservation = project.GetReserver().Reserve(block.GetDataSize() * 2 + 1024);
        EXPECT_TRUE(project.AddBlock(block, 0, 0, reservation, false));
        project.FinilizeConversion();
        project.Close();

        VolumeLibrary::LibraryEntry entry;
        entry.name = name;
        entry.path = (m_dir / "projects" / name).string();
        library.PutEntry(entry);
        return entry.path;
    }

    static void Drain() { TaskManager::GetInstance().RunMainThreadJobs(); }
};
} // namespace

TEST_F(CoreGLTest, BuildsEveryManagerOfThisBuildWithFontStyles)
{
    const std::string accountKey = ConfigManager::GetStringVariable(ServerSecretaryRelay::kAccountKeySetting);
    ConfigManager::SetStringVariable(ServerSecretaryRelay::kAccountKeySetting, "acct-42");
    Core core(glm::ivec2(96, 96));
    ConfigManager::SetStringVariable(ServerSecretaryRelay::kAccountKeySetting, accountKey);
    EXPECT_NE(core.GetEventManager(), nullptr);
    EXPECT_NE(core.GetGeometryRenderer(), nullptr);
    EXPECT_NE(core.GetVRWorldTransform(), nullptr);
    EXPECT_NE(core.GetCamera(), nullptr);
    // No remembered user in the test's program-data folder: logged out, nothing asked.
    ASSERT_NE(core.GetUserAuthenticator(), nullptr);
    EXPECT_FALSE(core.GetUserAuthenticator()->IsLoggedIn());
    EXPECT_NE(core.GetVolumeLibrary(), nullptr);
    ASSERT_NE(core.GetHosts(), nullptr);
    ASSERT_NE(core.GetMenuStateMachine(), nullptr);
    EXPECT_TRUE(core.GetMenuStateMachine()->IsEmpty());
    ASSERT_NE(core.GetCardManager(), nullptr);
    EXPECT_TRUE(core.GetCardManager()->IsStoreOpen());
    auto* materials = dynamic_cast<MaterialFactory*>(core.GetMaterialFactory());
    ASSERT_NE(materials, nullptr);
    EXPECT_NE(materials->FindMaterial("GlassDisplay"), nullptr) << "the material list was read";

    const std::vector<FontStyle>& styles = TextEngine::GetInstance().GetFontStyles();
    EXPECT_TRUE(std::any_of(styles.begin(), styles.end(), [](const FontStyle& s) { return s.name == "Medium"; }))
        << "the font styles were read before the managers";

    EXPECT_EQ(core.GetProject(), nullptr);
    EXPECT_EQ(core.GetCurrentProject(), nullptr);
    // The room service's client carries the account key of the setting.
    ASSERT_NE(core.GetServerSecretaryRelay(), nullptr);
    EXPECT_EQ(core.GetServerSecretaryRelay()->GetAccountKey(), "acct-42");

    // The live shared state starts as a new session's; the card restore's host
    // marks it changed.
    StateSync::WorldState* state = core.GetWorldState();
    ASSERT_NE(state, nullptr);
    EXPECT_EQ(ZvTest::At<int32_t>(*state, 6552), 29);
    EXPECT_EQ(ZvTest::At<int32_t>(*state, 7366), -1);
    EXPECT_EQ(state->m_dynamicState.m_buffer.GetSize(), 2512u);
    EXPECT_FALSE(state->m_hasChanged);
    core.GetHosts()->SetWorldStateChanged();
    EXPECT_TRUE(state->m_hasChanged);
}

TEST_F(CoreGLTest, RestoringACardOpensItsProjectsUnderTheProjectView)
{
    Core core(glm::ivec2(96, 96));
    const std::string brain = AddProject(*core.GetVolumeLibrary(), "brain", 2);
    const std::string atlas = AddProject(*core.GetVolumeLibrary(), "atlas", 1);

    CardRecord card;
    card.m_projectName = "brain";
    core.GetCardManager()->RestoreState(card, std::string("atlas"));
    EXPECT_EQ(core.GetProject(), nullptr) << "nothing opens before the frame's drain";
    Drain();

    VoxelProject* project = core.GetCurrentProject();
    ASSERT_NE(project, nullptr);
    EXPECT_EQ(BaseProject::ToVoxelProject(core.GetProject()), project);
    EXPECT_TRUE(project->IsOpen());
    EXPECT_EQ(project->GetPathToProjectFile().string(), brain);
    EXPECT_EQ(project->GetProjectName(), "brain");
    EXPECT_EQ(project->GetChannelCount(), 2);
    EXPECT_EQ(project->GetHost(), static_cast<IProjectHost*>(core.GetHosts()));

    VoxelProject* attached = core.GetAttachedProject();
    ASSERT_NE(attached, nullptr);
    EXPECT_TRUE(attached->IsOpen());
    EXPECT_EQ(attached->GetPathToProjectFile().string(), atlas);
    EXPECT_TRUE(attached->GetIsAttached());
    EXPECT_TRUE(core.HasBoundProject());
    EXPECT_EQ(core.GetPreviousProject(), attached);

    MenuStateMachine& menus = *core.GetMenuStateMachine();
    EXPECT_TRUE(menus.IsProjectViewOnTop());
    EXPECT_EQ(menus.GetDepth(), 2u);
    ASSERT_NE(core.GetInputManager(), nullptr);
    const void* view = dynamic_cast<const void*>(menus.GetTopState());
    bool viewHasKeys = false;
    for (const auto& [code, listeners] : core.GetInputManager()->GetListeners())
        for (const auto& listener : listeners)
            viewHasKeys = viewHasKeys || listener->GetOwner() == view;
    EXPECT_TRUE(viewHasKeys) << "the project view registers its keys with the input manager";

    // The view captured from the opened projects names both.
    const CardRecord captured = core.GetCardManager()->CreateCard();
    EXPECT_EQ(captured.m_projectName, "brain");
    EXPECT_TRUE(captured.m_has_2);
    EXPECT_EQ(captured.m_projectName_2, "atlas");
    EXPECT_FALSE(captured.m_shaderSettings.empty());

    // The flagged form replaces both projects.
    core.GetCardManager()->RestoreState(captured);
    Drain();
    ASSERT_NE(core.GetCurrentProject(), nullptr);
    EXPECT_NE(core.GetAttachedProject(), nullptr);
    EXPECT_EQ(core.GetCurrentProject()->GetPathToProjectFile().string(), brain);
    EXPECT_TRUE(menus.IsProjectViewOnTop());

    // Leaving the project view closes the projects.
    menus.ClearStates();
    EXPECT_EQ(core.GetProject(), nullptr);
    EXPECT_EQ(core.GetAttachedProject(), nullptr);
    // Only the state machine's own keys stay: the project view took its keys with it.
    for (const auto& [code, listeners] : core.GetInputManager()->GetListeners())
        for (const auto& listener : listeners)
            EXPECT_EQ(listener->GetOwner(), static_cast<const void*>(&menus));
}
