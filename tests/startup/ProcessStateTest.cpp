#include "StateRecordBuilder.h"
#include "startup/StateProcessorRegister.h"
#include "statesync/WorldState.h"
#include "support/LogCapture.h"
#include "support/ScriptedMessageBoxes.h"
#include "tqframework/tqfilesystem/TQSerialisation.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>

using ZvTest::StateRecordBuilder;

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
    }
    void TearDown() override
    {
        StateProcessorRegister::m_processors.erase(kFakeGlobal);
        StateProcessorRegister::m_processors.erase(kFakeUser);
    }

    StateSync::WorldState m_state;
};
} // namespace

TEST_F(ProcessState, AppliesAStreamOfRecordsAndMarksTheTargetChanged)
{
    StateRecordBuilder records;
    records.Id(kFakeGlobal).I32(4).Id(kFakeUser).I32(7);
    TQ::FileHandle stream = records.Stream();

    StateProcessorRegister::ProcessState(&m_state, stream, false);
    EXPECT_EQ(stream.Tell(), 8u);
    EXPECT_EQ(m_state.GetGlobalBytes()[7370], 4);
    EXPECT_TRUE(m_state.m_hasChanged);
    StateProcessorRegister::ProcessState(&m_state, stream, false);
    EXPECT_EQ(stream.Tell(), 16u);
    EXPECT_EQ(m_state.GetGlobalBytes()[7370], 7);
}

TEST_F(ProcessState, IgnoringGlobalItemsConsumesThemIntoTheScratchState)
{
    StateRecordBuilder records;
    records.Id(kFakeGlobal).I32(4).Id(kFakeUser).I32(7);
    TQ::FileHandle stream = records.Stream();

    StateProcessorRegister::ProcessState(&m_state, stream, true);
    EXPECT_EQ(stream.Tell(), 8u);
    EXPECT_EQ(m_state.GetGlobalBytes()[7370], 0);
    EXPECT_FALSE(m_state.m_hasChanged);
    EXPECT_EQ(StateProcessorRegister::GetScratchWorldState().GetGlobalBytes()[7370], 4);

    // Per-user items of everybody are still applied.
    StateProcessorRegister::ProcessState(&m_state, stream, true);
    EXPECT_EQ(m_state.GetGlobalBytes()[7370], 7);
    EXPECT_TRUE(m_state.m_hasChanged);
}

TEST_F(ProcessState, AnUnknownIdIsReportedAndOnlyItsIdIsRead)
{
    ZvTest::ScriptedMessageBoxes boxes;
    ZvTest::LogCapture log;
    for (const uint32_t id : {0u, 999u})
    {
        StateRecordBuilder records;
        records.Id(id).I32(1);
        TQ::FileHandle stream = records.Stream();
        StateProcessorRegister::ProcessState(&m_state, stream, false);
        EXPECT_EQ(stream.Tell(), 4u);
        EXPECT_FALSE(m_state.m_hasChanged);
    }
    EXPECT_TRUE(log.Contains("Unknown state processor type"));
    EXPECT_TRUE(log.Contains("it != m_processors.end()"));
}

TEST_F(ProcessState, ARecordEndingInsideItsPayloadThrows)
{
    StateRecordBuilder cutPayload;
    cutPayload.Id(kFakeUser).U16(3);
    EXPECT_THROW(StateProcessorRegister::ProcessState(&m_state, cutPayload.Stream(), false), std::runtime_error);
    EXPECT_FALSE(m_state.m_hasChanged);

    StateRecordBuilder cutId;
    cutId.U16(3);
    EXPECT_THROW(StateProcessorRegister::ProcessState(&m_state, cutId.Stream(), false), std::runtime_error);
}

TEST_F(ProcessState, TheCheckedFormRefusesAnUnknownIdQuietlyAndLogsItOnce)
{
    ZvTest::ScriptedMessageBoxes boxes;
    ZvTest::LogCapture log;
    StateRecordBuilder records;
    records.Id(999).I32(1).Id(999).I32(2).Id(kFakeGlobal).I32(5);
    TQ::FileHandle stream = records.Stream();

    EXPECT_FALSE(StateProcessorRegister::TryProcessState(&m_state, stream, false));
    EXPECT_EQ(stream.Tell(), 4u);
    stream.Seek(8);
    EXPECT_FALSE(StateProcessorRegister::TryProcessState(&m_state, stream, false));
    EXPECT_EQ(stream.Tell(), 12u);
    EXPECT_FALSE(m_state.m_hasChanged);
    EXPECT_TRUE(boxes.Shown().empty());
    const std::string text = log.Text();
    const std::string line = "Unknown state processor type 999";
    ASSERT_NE(text.find(line), std::string::npos) << text;
    EXPECT_EQ(text.find(line, text.find(line) + 1), std::string::npos) << text;

    // A known record is applied as ProcessState applies it.
    stream.Seek(16);
    EXPECT_TRUE(StateProcessorRegister::TryProcessState(&m_state, stream, false));
    EXPECT_EQ(stream.Tell(), 24u);
    EXPECT_EQ(m_state.GetGlobalBytes()[7370], 5);
    EXPECT_TRUE(m_state.m_hasChanged);
}
