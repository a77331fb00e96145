#include "core/Core.h"

#include "core/CoreProjectHost.h"
#include "core/CoreTabletHost.h"
#include "foundation/roimanager/ROIManager.h"
#include "interactiveobject/InteractiveObject.h"
#include "inworld/Tablet.h"
#include "projects/voxelproject/VoxelProject.h"
#include "statesync/GlobalState.h"
#include "statesync/WorldState.h"
#include "tqframework/events/EventManager.h"

#include "support/gl/FullCoreGLTest.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <vector>

namespace
{
using TabletWiringTest = ZvTest::FullCoreGLTest;

TEST_F(TabletWiringTest, CoreBuildsTheTabletAndTheProjectsSeeItsSwitchAndTab)
{
    Core core(glm::ivec2(96, 96));
    Tablet* tablet = core.GetTablet();
    ASSERT_NE(tablet, nullptr);
    ASSERT_NE(tablet->GetFrameBuffer(), nullptr);
    EXPECT_EQ(tablet->GetFrameBuffer()->GetSize(), glm::ivec2(780, 520));
    const CoreProjectHost* hosts = core.GetProjectHost();
    EXPECT_FALSE(hosts->IsTabletEnabled());
    EXPECT_EQ(hosts->GetTabletTab(), 0);
    // Switched off, it cannot be taken in hand, not even before its first update.
    ASSERT_NE(tablet->GetInteractiveObject(), nullptr);
    EXPECT_FALSE(tablet->GetInteractiveObject()->m_enabled);

    tablet->SetIsEnabled(true);
    tablet->SelectTab("Colocalization");
    EXPECT_TRUE(hosts->IsTabletEnabled());
    EXPECT_EQ(hosts->GetTabletTab(), 1);

    // The tablet hears GUI actions on Core's event manager; without a project it
    // ignores its own.
    TQ::BasicEvents::GUIAction action;
    action.action = "whiteboardTab";
    core.GetEventManager()->SendEvent(action, Tablet::kChannel);
    EXPECT_EQ(tablet->GetCurrentTab(), "Colocalization");
}

TEST_F(TabletWiringTest, SharedStrokesAndTheClearFlagAreReadFromTheWorldState)
{
    Core core(glm::ivec2(96, 96));
    CoreTabletHost host(core);
    EXPECT_TRUE(host.GetSharedWhiteboardStrokes().empty());
    EXPECT_FALSE(host.GetSharedShouldClearWhiteboard());

    StateSync::WhiteboardStroke stroke;
    stroke.from[0] = 3;
    stroke.to[1] = 7;
    stroke.color[2] = 200;
    stroke.radius = 2.0f;
    StateSync::WorldState* state = core.GetWorldState();
    state->m_dynamicState.SetEntry(13, std::vector<StateSync::WhiteboardStroke>{stroke, stroke});
    state->GetGlobalBytes()[offsetof(StateSync::GlobalState, shouldClearWhiteboard)] = 1;
    const std::vector<StateSync::WhiteboardStroke> read = host.GetSharedWhiteboardStrokes();
    ASSERT_EQ(read.size(), 2u);
    EXPECT_EQ(read[1].from[0], 3);
    EXPECT_EQ(read[1].to[1], 7);
    EXPECT_EQ(read[1].color[2], 200);
    EXPECT_EQ(read[1].radius, 2.0f);
    EXPECT_TRUE(host.GetSharedShouldClearWhiteboard());
    EXPECT_FALSE(host.IsClientActive());
    EXPECT_FALSE(host.HasProject());
    EXPECT_EQ(host.GetChannelCount(), 0);
}

TEST_F(TabletWiringTest, AChosenChannelGoesToTheCurrentAndThePreviousProject)
{
    Core core(glm::ivec2(96, 96));
    CoreTabletHost host(core);
    // Without projects a choice goes nowhere.
    host.SelectColocChannel(0, 2);
    EXPECT_EQ(host.GetColocChannels(), glm::ivec2(0, 1));

    core.SetProject(new VoxelProject(core.GetProjectHost(), false));
    core.SetAttachedProject(new VoxelProject(core.GetProjectHost(), true));
    VoxelProject* current = core.GetCurrentProject();
    VoxelProject* previous = core.GetPreviousProject();
    ASSERT_TRUE(current && previous);
    ASSERT_NE(current, previous);
    EXPECT_TRUE(host.HasProject());
    host.SelectColocChannel(1, 3);
    EXPECT_EQ(current->GetROIManager()->GetColocChannels(), glm::ivec2(0, 3));
    EXPECT_EQ(previous->GetROIManager()->GetColocChannels(), glm::ivec2(0, 3));
    EXPECT_EQ(host.GetColocChannels(), glm::ivec2(0, 3));
    host.SelectColocChannel(2, 1);
    EXPECT_EQ(host.GetColocChannels(), glm::ivec2(0, 3)) << "only the two channels of the pair";
}
} // namespace
