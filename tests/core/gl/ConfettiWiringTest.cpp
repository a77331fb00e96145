#include "core/Core.h"

#include "inworld/ConfettiManager.h"
#include "ipc/CoreCommandHost.h"
#include "statesync/GlobalState.h"
#include "statesync/WorldState.h"
#include "support/gl/FullCoreGLTest.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>

// Core's confetti manager as the confetti command and the shared party reach it.
namespace
{
using ConfettiWiringTest = ZvTest::FullCoreGLTest;

TEST_F(ConfettiWiringTest, TheCommandAndASharedPartyFireCoresRing)
{
    Core core(glm::ivec2(96, 96));
    ConfettiManager& confetti = *core.GetConfettiManager();

    CoreCommandHost commands(core);
    ASSERT_NE(commands.GetConfettiShooter(), nullptr);
    commands.GetConfettiShooter()->ShootConfetti();
    EXPECT_EQ(confetti.GetEmitters().size(), 48u);

    // A party arrives with the server's state, drawn with Core's renderer.
    StateSync::WorldState& shared = *core.GetWorldState();
    const double party = 1234.5;
    std::memcpy(shared.GetGlobalBytes() + offsetof(StateSync::GlobalState, partyMode), &party, sizeof(party));
    confetti.Update(0.01f);
    EXPECT_EQ(confetti.GetEmitters().size(), 48u) << "not received yet";
    shared.m_hasChanged = true;
    confetti.Update(0.01f);
    EXPECT_EQ(confetti.GetEmitters().size(), 96u);
    shared.m_hasChanged = false;

}

TEST_F(ConfettiWiringTest, WithoutGraphicsTheCommandIsAnsweredAsMissing)
{
    Core headless(glm::ivec2(96, 96), false);
    EXPECT_EQ(headless.GetConfettiManager(), nullptr);
    EXPECT_EQ(CoreCommandHost(headless).GetConfettiShooter(), nullptr);
}
} // namespace
