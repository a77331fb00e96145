#include "core/Core.h"
#include "startup/StateProcessorRegister.h"
#include "statesync/WorldState.h"
#include "support/GlobalStateBytes.h"
#include "tqframework/tqfilesystem/MemoryFileAppenable.h"
#include "tqframework/tqfilesystem/TQSerialisation.h"
#include "zvapplication/gl/WindowedApplication.h"

#include <gtest/gtest.h>

#include <memory>

namespace
{
class WorldStateFrame : public ZvTest::WindowedApplicationTest
{
};
} // namespace

// The managers see a shared change for the rest of the frame in which it arrived,
// and the frame's end consumes it.
TEST_F(WorldStateFrame, AnAppliedRecordIsFlaggedUntilTheEndOfTheFrame)
{
    StateSync::WorldState* state = m_core->GetWorldState();
    ASSERT_NE(state, nullptr);
    EXPECT_EQ(ZvTest::At<uint8_t>(*state, 7365), 1);

    TQ::FileHandle record(std::make_shared<TQ::MemoryFileAppenable>(), {});
    TQSerialisation::WriteUInt(record, IStateProcessor::IsRoomOn);
    TQSerialisation::WriteBool(record, false);
    record.Seek(0);
    StateProcessorRegister::ProcessState(state, record, false);
    EXPECT_TRUE(state->m_hasChanged);
    EXPECT_EQ(ZvTest::At<uint8_t>(*state, 7365), 0);

    m_app.Update(0.016f);
    EXPECT_FALSE(state->m_hasChanged);
    EXPECT_EQ(ZvTest::At<uint8_t>(*state, 7365), 0);
    m_app.Update(0.016f);
    EXPECT_FALSE(state->m_hasChanged);
}
