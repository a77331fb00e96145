#include "core/Core.h"

#include "core/CoreCardRestoreHost.h"
#include "core/CoreMenuHost.h"
#include "core/CoreProjectHost.h"
#include "core/CoreProjectViewHost.h"
#include "datalibraries/CardManager.h"
#include "datalibraries/NarrationLibrary.h"
#include "datalibraries/VolumeLibrary.h"
#include "multiplayer/MultiplayerClient.h"
#include "network/PacketManager.h"
#include "foundation/voxels/raster/RasterTypes.h"
#include "narration/player/NarrationPlayer.h"
#include "projectfileio/ProjectCreation.h"
#include "foundation/labelmanager/LabelManager.h"
#include "foundation/meshset/MeshSet.h"
#include "foundation/voxels/octree/DenseVoxelRenderer.h"
#include "projects/ITransformation.h"
#include "projects/voxelproject/VoxelProject.h"
#include "statesync/GlobalState.h"
#include "startup/IStateProcessor.h"
#include "statesync/WorldState.h"
#include "core/gl/LibraryProjects.h"
#include "support/gl/FullCoreGLTest.h"
#include "taskmanager/taskmanager.h"
#include "tqframework/tqfilesystem/MemoryFileAppenable.h"
#include "tqframework/camera/VRWorldTransform.h"
#include "tqframework/tqfilesystem/TQSerialisation.h"

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

#include <algorithm>
#include <cstring>
#include <memory>

namespace
{
// The session's datagrams go nowhere: a recording needs none.
class NullTransport : public PacketManager
{
public:
    void SendPacket(const Network::Packet&) override {}
    void Close() override {}
};

class NarrationWiringTest : public ZvTest::FullCoreGLTest
{
protected:
    void AddConvertedProject(VolumeLibrary& library, const std::string& name)
    {
        ZvTest::AddConvertedProject(library, m_dir.Path(), name);
    }

    // A narration that sets the skybox at once and ends after 30 s.
    static void AddNarration(NarrationLibrary& library, const std::string& name)
    {
        TQ::FileHandle stream(std::make_shared<TQ::MemoryFileAppenable>(), {});
        TQSerialisation::WriteDouble(stream, 0.0);
        TQSerialisation::WriteInt(stream, 8);
        TQSerialisation::WriteUInt(stream, IStateProcessor::SkyboxID);
        TQSerialisation::WriteInt(stream, 5);
        TQSerialisation::WriteDouble(stream, 30.0);
        TQSerialisation::WriteInt(stream, 0);
        library.CreateNarrationFile(1, name, stream, 30, {}, {}, NarrationFile::NewStream());
    }

    static void Drain() { TaskManager::GetInstance().RunMainThreadJobs(); }
};
} // namespace

TEST_F(NarrationWiringTest, TheCardRestoreAndTheProjectViewAskThePlayer)
{
    Core core(glm::ivec2(96, 96));
    AddConvertedProject(*core.GetVolumeLibrary(), "brain");
    AddNarration(*core.GetNarrationLibrary(), "Tour");
    NarrationPlayer* player = core.GetNarrationPlayer();
    ASSERT_NE(player, nullptr);
    CoreProjectViewHost& view = *core.GetProjectViewHost();
    CoreCardRestoreHost& restore = *core.GetCardRestoreHost();
    EXPECT_TRUE(view.MayResetCamera());

    ASSERT_TRUE(player->Play("Tour"));
    EXPECT_EQ(restore.GetNarrationState(), NarrationPlayer::Playing);
    EXPECT_TRUE(core.GetProjectHost()->IsNarrationPlaying());
    EXPECT_EQ(core.GetMenuHost()->GetNarrationPlayerState(), NarrationPlayer::Playing);
    // The project view leaves the camera where the narration puts it.
    EXPECT_FALSE(view.MayResetCamera());

    // A card restored while the narration plays opens its project without
    // announcing it to the session: the narration owns the shared names.
    CardRecord card;
    card.m_projectName = "brain";
    core.GetCardManager()->RestoreState(card);
    Drain();
    ASSERT_NE(core.GetCurrentProject(), nullptr);
    EXPECT_EQ(restore.GetSharedOpenedProject(), "");
    // The opened project handed its store to the player.
    EXPECT_TRUE(player->GetCurrentDBAccessor()->IsOpen());

    ASSERT_TRUE(player->StopPlaying());
    EXPECT_TRUE(view.MayResetCamera());

    // A restore that ends while the player restores a narration's state has the
    // managers apply the world state again and ends the player's restore.
    restore.SetNarrationRestoringState(true);
    EXPECT_FALSE(view.MayResetCamera());
    core.GetWorldState()->m_hasChanged = false;
    core.GetCardManager()->RestoreState(card);
    Drain();
    EXPECT_TRUE(core.GetWorldState()->m_hasChanged);
    EXPECT_FALSE(player->GetIsRestoringState());
}

TEST_F(NarrationWiringTest, ANarrationRecordedInOneRunRebuildsItsPlacementInTheNext)
{
    const glm::mat4 placement = glm::translate(glm::mat4(1.0f), glm::vec3(0.5f, -0.25f, 1.5f));
    const glm::mat4 meshes = glm::translate(glm::mat4(1.0f), glm::vec3(-0.5f, 0.25f, 0.0f));
    glm::vec3 viewer(0.0f);
    {
        Core core(glm::ivec2(96, 96));
        MultiplayerClient::TransportFactory transports;
        transports.createUDP = [](uint16_t) -> std::shared_ptr<PacketManager> {
            return std::make_shared<NullTransport>();
        };
        core.GetMultiplayerClient()->SetTransportFactory(transports);
        AddConvertedProject(*core.GetVolumeLibrary(), "brain");
        CardRecord card;
        card.m_projectName = "brain";
        core.GetCardManager()->RestoreState(card);
        Drain();
        ASSERT_NE(core.GetProject(), nullptr);
        core.GetProject()->GetTransformation()->SetTransform(placement);
        core.GetVRWorldTransform()->SetPosition(glm::vec3(1.0f, 2.0f, 3.0f));
        viewer = core.GetVRWorldTransform()->GetHeadPosition();
        // The surfaces' placement and the mask display go into the opening snapshot too.
        ASSERT_NE(core.GetProject()->GetMeshSet(), nullptr);
        core.GetProject()->GetMeshSet()->SetTransform(meshes);
        const std::shared_ptr<DenseVoxelRenderer> dvr = core.GetProject()->ToVoxelProject()->GetDVR().lock();
        ASSERT_NE(dvr, nullptr);
        dvr->SetShowMaskedVoxels(true);
        dvr->SetShowUnmaskedVoxels(false);
        dvr->SetShowMaskLayer(true);

        NarrationPlayer& player = *core.GetNarrationPlayer();
        player.RecordWithCountdown("Lesson");
        for (int i = 0; i < 12; ++i)
            player.Update(0.25);
        ASSERT_EQ(player.GetState(), NarrationPlayer::Recording);
        MultiplayerClient& client = *core.GetMultiplayerClient();
        for (int i = 0; i < 20; ++i)
        {
            if (i == 10)
                client.UpdateSkyboxID(4);
            client.Update(0.1f);
        }
        ASSERT_TRUE(player.StopRecording());
        player.SaveRecording();
    }

    Core core(glm::ivec2(96, 96));
    NarrationPlayer& player = *core.GetNarrationPlayer();
    EXPECT_EQ(player.GetRecordingRequiredProjects("Lesson"), std::vector<std::string>{"brain"});
    ASSERT_TRUE(player.Play("Lesson"));
    player.Update(0.25);
    const StateSync::WorldState& state = *core.GetWorldState();
    glm::mat4 shared;
    std::memcpy(glm::value_ptr(shared), state.GetGlobalBytes() + offsetof(StateSync::GlobalState, projectTransformation),
                sizeof(float) * 16);
    EXPECT_EQ(shared, placement);
    std::memcpy(glm::value_ptr(shared), state.GetGlobalBytes() + offsetof(StateSync::GlobalState, meshTransformation),
                sizeof(float) * 16);
    EXPECT_EQ(shared, meshes);
    int32_t maskDisplay = 0;
    std::memcpy(&maskDisplay, state.GetGlobalBytes() + offsetof(StateSync::GlobalState, maskDisplayFlags),
                sizeof(maskDisplay));
    EXPECT_EQ(maskDisplay, 4 + 8 + 32);
    std::string opened;
    state.m_dynamicState.GetEntry(0, opened);
    EXPECT_EQ(opened, "brain");
    // The viewer stands where the presenter stood.
    EXPECT_TRUE(player.GetHasAppliedViewerPosition());
    EXPECT_EQ(core.GetVRWorldTransform()->GetPosition(), viewer);
}

// What changed in a project's database while a recording ran reaches its stores when
// the recording stops: they take their annotations back from the database.
TEST_F(NarrationWiringTest, StoppingARecordingReloadsTheProjectsAnnotations)
{
    Core core(glm::ivec2(96, 96));
    MultiplayerClient::TransportFactory transports;
    transports.createUDP = [](uint16_t) -> std::shared_ptr<PacketManager> { return std::make_shared<NullTransport>(); };
    core.GetMultiplayerClient()->SetTransportFactory(transports);
    AddConvertedProject(*core.GetVolumeLibrary(), "brain");
    CardRecord card;
    card.m_projectName = "brain";
    core.GetCardManager()->RestoreState(card);
    Drain();
    VoxelProject* project = core.GetCurrentProject();
    ASSERT_NE(project, nullptr);
    const std::shared_ptr<LabelManager> labels = project->GetLabelManager();
    ASSERT_NE(labels, nullptr);
    const size_t before = labels->GetLabelTexts().size();

    NarrationPlayer& player = *core.GetNarrationPlayer();
    player.RecordWithCountdown("Lesson");
    for (int i = 0; i < 12; ++i)
        player.Update(0.25);
    ASSERT_EQ(player.GetState(), NarrationPlayer::Recording);
    ProjectIO::Project file = project->GetProjectFile();
    ASSERT_TRUE(file.CreateLabel("default", "Nucleus"));
    EXPECT_EQ(labels->GetLabelTexts().size(), before);

    ASSERT_TRUE(player.StopRecording());
    const std::vector<std::string>& texts = labels->GetLabelTexts();
    EXPECT_EQ(texts.size(), before + 1);
    EXPECT_NE(std::find(texts.begin(), texts.end(), "Nucleus"), texts.end());
}
