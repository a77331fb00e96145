#include "WindowedApplication.h"

#include "core/CoreProjectHost.h"
#include "keyframes/KeyFrameManager.h"
#include "room/RoomManager.h"
#include "statesync/GlobalState.h"
#include "statesync/WorldState.h"

#include <epoxy/gl.h>
#include <gtest/gtest.h>

#include <cstddef>
#include <vector>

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

// A room the user hid stands in the window while a key-frame video is captured, so
// that its TV shows the video; it is hidden again after each frame and stays hidden
// once the capture ends.
TEST_F(RoomWindowTest, AHiddenRoomIsShownWhileAVideoIsCaptured)
{
    RoomManager* room = m_core->GetRoom();
    ASSERT_NE(room, nullptr);
    m_app.SetScreenViewportSize({kWindowSize, kWindowSize, kWindowSize, kWindowSize});
    const auto frame = [&] {
        m_app.DrawAll();
        glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
        return ReadPixels(0, 0, kWindowSize, kWindowSize);
    };
    const auto differing = [](const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
        size_t count = 0;
        for (size_t i = 0; i + 3 < a.size(); i += 4)
            count += a[i] != b[i] || a[i + 1] != b[i + 1] || a[i + 2] != b[i + 2] ? 1 : 0;
        return count;
    };
    const size_t quarter = size_t(kWindowSize) * kWindowSize / 4;
    m_app.ToggleVisibleRoom();
    ASSERT_FALSE(room->GetRoomVisibilityState());
    const std::vector<uint8_t> hidden = frame();

    KeyFrameManager* keyFrames = m_core->GetKeyFrameManager();
    keyFrames->SetIsCapturing(true);
    const std::vector<uint8_t> capturing = frame();
    EXPECT_FALSE(room->GetRoomVisibilityState());
    EXPECT_GT(differing(capturing, hidden), quarter) << "the room's walls fill the window";
    keyFrames->SetIsCapturing(false);
    EXPECT_LT(differing(frame(), hidden), quarter);
    EXPECT_FALSE(room->GetRoomVisibilityState());
}
} // namespace
