#include "startup/StateProcessorRegister.h"
#include "statesync/WorldState.h"
#include "support/LogCapture.h"
#include "support/ScriptedMessageBoxes.h"
#include "tqframework/tqfilesystem/MemoryFileAppenable.h"
#include "tqframework/tqfilesystem/TQSerialisation.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>

namespace
{
// Reads an i32 payload and stores it as the narration state byte.
template <typename Base>
class ByteProcessor : public Base
{
public:
    void UpdateState(StateSync::WorldState* state, TQ::FileHandle file) override
    {
        int32_t value = 0;
        TQSerialisation::ReadInt(file, value);
        state->GetGlobalBytes()[7370] = static_cast<char>(value);
    }
};

constexpr uint32_t kFakeGlobal = 9001;
constexpr uint32_t kFakeUser = 9002;

class ProcessState : public ::testing::Test
{
protected:
    void SetUp() override
    {
        StateProcessorRegister::m_processors[kFakeGlobal] = std::make_unique<ByteProcessor<IStateProcessorGlobal>>();
        StateProcessorRegister::m_processors[kFakeUser] = std::make_unique<ByteProcessor<IStateProcessorUser>>();
        m_stream = TQ::FileHandle(std::make_shared<TQ::MemoryFileAppenable>(), {});
    }
    void TearDown() override
    {
        StateProcessorRegister::m_processors.erase(kFakeGlobal);
        StateProcessorRegister::m_processors.erase(kFakeUser);
    }

    void Record(uint32_t id, int32_t value)
    {
        TQSerialisation::WriteUInt(m_stream, id);
        TQSerialisation::WriteInt(m_stream, value);
    }

    TQ::FileHandle m_stream;
    StateSync::WorldState m_state;
};
} // namespace

TEST_F(ProcessState, AppliesAStreamOfRecordsAndMarksTheTargetChanged)
{
    Record(kFakeGlobal, 4);
    Record(kFakeUser, 7);
    m_stream.Seek(0);

    StateProcessorRegister::ProcessState(&m_state, m_stream, false);
    EXPECT_EQ(m_stream.Tell(), 8u);
    EXPECT_EQ(m_state.GetGlobalBytes()[7370], 4);
    EXPECT_TRUE(m_state.m_hasChanged);
    StateProcessorRegister::ProcessState(&m_state, m_stream, false);
    EXPECT_EQ(m_stream.Tell(), 16u);
    EXPECT_EQ(m_state.GetGlobalBytes()[7370], 7);
}

TEST_F(ProcessState, IgnoringGlobalItemsConsumesThemIntoTheScratchState)
{
    Record(kFakeGlobal, 4);
    Record(kFakeUser, 7);
    m_stream.Seek(0);

    StateProcessorRegister::ProcessState(&m_state, m_stream, true);
    EXPECT_EQ(m_stream.Tell(), 8u);
    EXPECT_EQ(m_state.GetGlobalBytes()[7370], 0);
    EXPECT_FALSE(m_state.m_hasChanged);
    EXPECT_EQ(StateProcessorRegister::GetScratchWorldState().GetGlobalBytes()[7370], 4);

    // Per-user items of everybody are still applied.
    StateProcessorRegister::ProcessState(&m_state, m_stream, true);
    EXPECT_EQ(m_state.GetGlobalBytes()[7370], 7);
    EXPECT_TRUE(m_state.m_hasChanged);
}

TEST_F(ProcessState, AnUnknownIdIsReportedAndOnlyItsIdIsRead)
{
    ZvTest::ScriptedMessageBoxes boxes;
    ZvTest::LogCapture log;
    for (const uint32_t id : {0u, 999u})
    {
        m_stream = TQ::FileHandle(std::make_shared<TQ::MemoryFileAppenable>(), {});
        Record(id, 1);
        m_stream.Seek(0);
        StateProcessorRegister::ProcessState(&m_state, m_stream, false);
        EXPECT_EQ(m_stream.Tell(), 4u);
        EXPECT_FALSE(m_state.m_hasChanged);
    }
    EXPECT_TRUE(log.Contains("Unknown state processor type"));
    EXPECT_TRUE(log.Contains("it != m_processors.end()"));
}

TEST_F(ProcessState, ARecordEndingInsideItsPayloadThrows)
{
    TQSerialisation::WriteUInt(m_stream, kFakeUser);
    TQSerialisation::WriteInt16(m_stream, 3);
    m_stream.Seek(0);
    EXPECT_THROW(StateProcessorRegister::ProcessState(&m_state, m_stream, false), std::runtime_error);
    EXPECT_FALSE(m_state.m_hasChanged);

    m_stream = TQ::FileHandle(std::make_shared<TQ::MemoryFileAppenable>(), {});
    TQSerialisation::WriteInt16(m_stream, 3);
    m_stream.Seek(0);
    EXPECT_THROW(StateProcessorRegister::ProcessState(&m_state, m_stream, false), std::runtime_error);
}
