#include "projects/voxelproject/RayCasterSlot.h"

#include "foundation/raycaster/RayCaster.h"
#include "projects/IProjectHost.h"
#include "projects/voxelproject/VoxelProject.h"
#include "statesync/GlobalState.h"
#include "statesync/WorldState.h"

#include <glm/gtc/matrix_transform.hpp>

#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <memory>
#include <vector>

namespace
{
struct RayCasterItemsSharing : IProjectSharing
{
    void UpdateRayCasterTransform(const glm::mat4& transform) override { transforms.push_back(transform); }
    void UpdateIsRayCasterSaved(bool saved) override { saves.push_back(saved); }
    std::vector<glm::mat4> transforms;
    std::vector<bool> saves;
};

// The application as the ray caster's slot sees it: the session and the world state.
struct RayCasterSessionHost : IProjectHost
{
    bool HasGraphics() const override { return false; }
    bool IsMultiplayerConnected() const override { return connected; }
    bool IsClientActive() const override { return active; }
    int GetNarrationState() const override { return narration; }
    IProjectSharing* GetSharing() override { return &sharing; }
    StateSync::WorldState* GetWorldState() override { return &state; }
    BaseProject* GetToolProject() override { return tool; }
    bool IsAttachedProjectShown() const override { return attached; }

    bool connected = false;
    bool active = false;
    int narration = 0;
    bool attached = false;
    BaseProject* tool = nullptr;
    RayCasterItemsSharing sharing;
    StateSync::WorldState state;
};

IRayCasterHost& SlotOf(VoxelProject& project)
{
    auto* slot = dynamic_cast<RayCasterSlot*>(project.GetManager(ProjectManagerSlot::RayCaster));
    EXPECT_NE(slot, nullptr);
    return *slot;
}
} // namespace

TEST(RayCasterSlot, ReadsTheSharedPlacementAndSendsThroughTheProjectsSharing)
{
    RayCasterSessionHost host;
    VoxelProject project(&host, false);
    project.Init();
    IRayCasterHost& slot = SlotOf(project);

    // What the session's receive path left in the world state.
    const glm::mat4 placement = glm::translate(glm::mat4(1.0f), glm::vec3(1.0f, 2.0f, 3.0f));
    char* bytes = host.state.GetGlobalBytes();
    std::memcpy(bytes + offsetof(StateSync::GlobalState, rayCasterTransform), &placement[0][0], sizeof(placement));
    bytes[offsetof(StateSync::GlobalState, isRayCasterSaved)] = 1;
    RayCasterSharedPlacement shared;
    ASSERT_TRUE(slot.ReadSharedPlacement(shared));
    EXPECT_EQ(shared.transform, placement);
    EXPECT_TRUE(shared.saved);

    // Deleting the sites announces the identity; a save goes out as such.
    project.GetRayCaster()->DeleteSavedSites();
    ASSERT_EQ(host.sharing.transforms.size(), 1u);
    EXPECT_EQ(host.sharing.transforms[0], glm::mat4(1.0f));
    ASSERT_NE(slot.GetRayCasterSharing(), nullptr);
    slot.GetRayCasterSharing()->UpdateIsRayCasterSaved(true);
    EXPECT_EQ(host.sharing.saves, std::vector<bool>{true});

    // The client's states as the ray caster tells them apart.
    EXPECT_EQ(slot.GetClientState(), 0);
    host.active = true;
    EXPECT_EQ(slot.GetClientState(), RayCasterSlot::kClientRecording);
    host.connected = true;
    EXPECT_EQ(slot.GetClientState(), RayCasterSlot::kClientConnected);
    host.narration = 2;
    EXPECT_EQ(slot.GetNarrationState(), 2);

    EXPECT_FALSE(slot.HasCurrentProject());
    host.tool = &project;
    EXPECT_TRUE(slot.HasCurrentProject());
    EXPECT_FALSE(slot.IsAttachedProjectShown());
    host.attached = true;
    EXPECT_TRUE(slot.IsAttachedProjectShown());

    // Without an opened volume there is no sample to export.
    RayCasterSample sample;
    EXPECT_FALSE(slot.GetSample(sample));
}
