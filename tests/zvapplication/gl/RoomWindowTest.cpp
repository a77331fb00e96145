#include "WindowedApplication.h"

#include "core/CoreProjectHost.h"
#include "room/RoomManager.h"
#include "statesync/GlobalState.h"
#include "statesync/WorldState.h"

#include <gtest/gtest.h>

#include <cstddef>

namespace
{
using RoomWindowTest = ZvTest::WindowedApplicationTest;

// The started application stands in its room; the room key's action takes it away
// and brings it back and the projects' host follows. Alone, the shared state is left
// as it is: the room follows it only in a session.
TEST_F(RoomWindowTest, TheRoomKeysActionHidesAndShowsTheRoom)
{
    RoomManager* room = m_core->GetRoom();
    ASSERT_NE(room, nullptr);
    ASSERT_NE(room->GetNode(), nullptr);
    const auto sharedRoomOn = [&] {
        const char* bytes = m_core->GetWorldState()->GetGlobalBytes();
        return bytes[offsetof(StateSync::GlobalState, isRoomOn)] != 0;
    };
    const bool sharedBefore = sharedRoomOn();
    for (bool visible : {false, true})
    {
        m_app.ToggleVisibleRoom();
        EXPECT_EQ(m_core->GetProjectHost()->GetRoomVisible(), visible);
        EXPECT_EQ(room->GetNode() != nullptr, visible);
        EXPECT_EQ(sharedRoomOn(), sharedBefore);
        m_app.Update(0.016f);
    }
}
} // namespace
