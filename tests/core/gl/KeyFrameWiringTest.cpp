#include "core/Core.h"

#include "core/CoreHosts.h"
#include "datalibraries/CardManager.h"
#include "datalibraries/VolumeLibrary.h"
#include "foundation/voxels/raster/RasterTypes.h"
#include "keyframes/KeyFrameManager.h"
#include "keyframes/WorldStateSnapshot.h"
#include "keyframes/WorldStateTrack.h"
#include "menustates/MenuStateMachine.h"
#include "projectfileio/ProjectCreation.h"
#include "projects/voxelproject/VoxelProject.h"
#include "statesync/WorldState.h"
#include "support/gl/FullCoreGLTest.h"
#include "taskmanager/taskmanager.h"

#include <glm/gtc/matrix_transform.hpp>

#include <algorithm>

namespace
{
class KeyFrameWiringTest : public ZvTest::FullCoreGLTest
{
protected:
    // A converted project of one block, listed in the library.
    void AddConvertedProject(VolumeLibrary& library, const std::string& name)
    {
        ProjectIO::Project project = ProjectIO::CreateProject((m_dir / "projects").string(), name);
        project.Init(ProjectIO::UINT8, ProjectIO::Channels(1), glm::ivec3(16), 1, 0);
        Raster block = Raster::ConstructEmpty(RasterTypes::Compose(ProjectIO::UINT8, 1), glm::ivec3(16));
        std::fill(block.GetData(), block.GetData() + block.GetDataSize(), uint8_t(90));
        MemoryReservation reservation = project.GetReserver().Reserve(block.GetDataSize() * 2 + 1024);
        EXPECT_TRUE(project.AddBlock(block, 0, 0, reservation, false));
        project.FinilizeConversion();
        project.Close();

        VolumeLibrary::LibraryEntry entry;
        entry.name = name;
        entry.path = (m_dir / "projects" / name).string();
        library.PutEntry(entry);
    }

    static void Open(Core& core, const std::string& name)
    {
        CardRecord card;
        card.m_projectName = name;
        // A posed card: restoring its view ends the intro.
        card.m_hasPose = true;
        core.GetCardManager()->RestoreState(card);
        TaskManager::GetInstance().RunMainThreadJobs();
    }
};
} // namespace

TEST_F(KeyFrameWiringTest, AnOpenedProjectBringsItsKeysAndTheTimeLineDrivesItsTimePoints)
{
    Core core(glm::ivec2(96, 96));
    KeyFrameManager* keyFrames = core.GetKeyFrameManager();
    ASSERT_NE(keyFrames, nullptr);
    AddConvertedProject(*core.GetVolumeLibrary(), "brain");

    // A card restore ends the intro.
    keyFrames->SetPlayIntroSequence(true);
    Open(core, "brain");
    ASSERT_NE(core.GetCurrentProject(), nullptr);
    EXPECT_FALSE(keyFrames->GetPlayIntroSequence());

    // Keys recorded now go into the project's store.
    StateSync::WorldState& live = *core.GetWorldState();
    KeyFrames::SetFirstHeadTransform(live, glm::translate(glm::mat4(1.0f), glm::vec3(0.5f, 0, 0)));
    keyFrames->GetWorldStateTrack().AddKeyFrameWithState(0, 0, true);
    KeyFrames::SetFirstHeadTransform(live, glm::translate(glm::mat4(1.0f), glm::vec3(-0.5f, 0, 0)));
    keyFrames->GetWorldStateTrack().AddKeyFrameWithState(4000, 0, true);

    // Closing the project takes its keys off the time line but leaves them stored.
    core.GetMenuStateMachine()->ClearStates();
    ASSERT_EQ(core.GetProject(), nullptr);
    EXPECT_TRUE(keyFrames->GetWorldStateTrack().GetKeyFrames().empty());

    Open(core, "brain");
    ASSERT_NE(core.GetCurrentProject(), nullptr);
    EXPECT_EQ(keyFrames->GetWorldStateTrack().GetKeyFrames(), (std::map<int32_t, int32_t>{{0, 0}, {4000, 0}}));
    EXPECT_FLOAT_EQ(KeyFrames::GetFirstHeadTransform(keyFrames->GetWorldStateTrack().Evaluate(4000))[3].x, -0.5f);

    // The projects' time points read the time line, and move it while it does not play.
    keyFrames->SetTime(2500, false);
    CoreHosts& hosts = *core.GetHosts();
    EXPECT_EQ(hosts.GetKeyFrameTime(), 2500);
    EXPECT_EQ(hosts.GetKeyFrameEndTime(), 4000);
    hosts.SetKeyFrameTime(1500);
    EXPECT_EQ(keyFrames->GetTime(), 1500);
    keyFrames->SetPlayKeyFrameSequence(true);
    hosts.SetKeyFrameTime(3000);
    EXPECT_EQ(keyFrames->GetTime(), 1500);
    keyFrames->SetPlayKeyFrameSequence(false);

    // The capture manager's side reaches the same manager.
    hosts.SetShouldStartKeyFrameCapture(true);
    EXPECT_TRUE(keyFrames->GetShouldStartCapture());
    hosts.SetIsKeyFrameCapturing(true);
    EXPECT_TRUE(hosts.IsKeyFrameCapturing());
    hosts.SetKeyFrameCaptureTime(2000, true);
    EXPECT_NEAR(KeyFrames::GetFirstHeadTransform(live)[3].x, 0.0f, 1e-4f) << "the head pose halfway";
    hosts.SetIsKeyFrameCapturing(false);
    core.GetMenuStateMachine()->ClearStates();
}
