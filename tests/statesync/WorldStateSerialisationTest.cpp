#include "statesync/GlobalState.h"
#include "statesync/StateRecords.h"
#include "statesync/WorldState.h"
#include "statesync/WorldStateSerialisation.h"
#include "support/GlobalStateBytes.h"
#include "support/LogCapture.h"
#include "tqframework/tqfilesystem/MemoryFileAppenable.h"
#include "tqframework/tqfilesystem/TQSerialisation.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

using StateSync::DynamicStateBlock;
using StateSync::WorldState;
using ZvTest::At;

namespace
{
TQ::FileHandle NewFile()
{
    return TQ::FileHandle(std::make_shared<TQ::MemoryFileAppenable>(), {});
}

std::string Bytes(const TQ::FileHandle& file)
{
    return std::string(file.GetPointerConst(), file.GetSize());
}

TQ::FileHandle FileOf(const std::string& bytes)
{
    TQ::FileHandle file = NewFile();
    file.Write(bytes.data(), bytes.size());
    file.Seek(0);
    return file;
}

template <typename T>
void Set(WorldState& state, size_t offset, T value)
{
    std::memcpy(state.GetGlobalBytes() + offset, &value, sizeof(T));
}

template <typename T>
T ValueAt(const std::string& bytes, size_t offset)
{
    T value;
    std::memcpy(&value, bytes.data() + offset, sizeof(T));
    return value;
}

std::string RecordOf(const WorldState& state)
{
    TQ::FileHandle file = NewFile();
    TQSerialisation::WriteWorldStateRecord(file, state.GetGlobalBytes());
    return Bytes(file);
}

std::string BlockOf(const DynamicStateBlock& block)
{
    TQ::FileHandle file = NewFile();
    TQSerialisation::WriteWorldState(file, block);
    return Bytes(file);
}

std::string GlobalBytes(const WorldState& state)
{
    return std::string(state.GetGlobalBytes(), sizeof(StateSync::GlobalState));
}

// A stored dynamic block as another writer lays it out: its slot count, the
// offsets given, the byte count and the bytes.
std::string StoredBlock(uint64_t slotCount, const std::vector<uint64_t>& offsets, uint64_t size,
                        const std::string& bytes)
{
    TQ::FileHandle file = NewFile();
    TQSerialisation::WriteUInt64(file, slotCount);
    for (uint64_t offset : offsets)
        TQSerialisation::WriteUInt64(file, offset);
    TQSerialisation::WriteUInt64(file, size);
    file.Write(bytes.data(), bytes.size());
    return Bytes(file);
}

// A block whose slots hold values of their own, so that a copy shows every byte.
DynamicStateBlock FilledBlock()
{
    DynamicStateBlock block;
    block.SetEntry(0, std::string("Cortex.zvp"));
    std::vector<std::string> names(32);
    names[2] = "Ada";
    block.SetEntry(11, names);
    block.SetEntry(29, std::string("Mesh 4"));
    return block;
}

void ExpectSameBlock(const DynamicStateBlock& actual, const DynamicStateBlock& expected)
{
    EXPECT_EQ(actual.m_offsets, expected.m_offsets);
    EXPECT_EQ(Bytes(actual.m_buffer), Bytes(expected.m_buffer));
}
} // namespace

TEST(WorldStateSnapshot, AResetStateTakesTheCurrentRecordAndBlock)
{
    WorldState state;
    state.Reset();
    TQ::FileHandle file = NewFile();
    TQSerialisation::WriteWorldStateRecord(file, state.GetGlobalBytes());
    TQSerialisation::WriteWorldState(file, state.m_dynamicState);
    const std::string snapshot = Bytes(file);

    const uint64_t n = state.m_dynamicState.m_buffer.GetSize();
    EXPECT_EQ(n, 2512u);
    ASSERT_EQ(snapshot.size(), 7984u + 256u + n);
    EXPECT_EQ(ValueAt<int32_t>(snapshot, 6552), 29);
    EXPECT_EQ(ValueAt<uint64_t>(snapshot, 7984), 30u);
    EXPECT_EQ(ValueAt<uint64_t>(snapshot, 7984 + 8 + 8 * 29), state.m_dynamicState.m_offsets[29]);
    EXPECT_EQ(ValueAt<uint64_t>(snapshot, 7984 + 248), n);
    EXPECT_EQ(snapshot.substr(7984 + 256), Bytes(state.m_dynamicState.m_buffer));
    EXPECT_EQ(BlockOf(state.m_dynamicState).size(), 2768u);
}

TEST(WorldStateSnapshot, FieldsLieAtTheirStreamOffsets)
{
    // Fields whose place in the stream differs from their place in the record,
    // and both members of the first two confetti slots (9 bytes each in the stream).
    struct Field
    {
        size_t recordOffset;
        size_t streamOffset;
        size_t size;
    };
    const Field fields[] = {
        {0, 0, 4},        {132, 4, 4},      {4, 8, 4},        {6552, 6552, 4},  {6684, 6684, 4},
        {6853, 6853, 8},  {6861, 6861, 1},  {6869, 6862, 8},  {6877, 6870, 1},  {7365, 7141, 1},
        {7366, 7142, 4},  {7407, 7183, 8},  {7416, 7192, 2},  {7482, 7258, 4},  {7510, 7286, 1},
        {7576, 7351, 4},  {7600, 7375, 1},  {7733, 7376, 1},  {7750, 7393, 1},  {7814, 7457, 1},
        {7849, 7492, 1},  {7850, 7493, 4},  {8042, 7685, 1},  {8043, 7686, 4},  {7511, 7750, 1},
        {8107, 7751, 1},  {8139, 7783, 1},  {7601, 7815, 4},  {8171, 7819, 1},  {7605, 7820, 4},
        {8172, 7948, 1},  {8205, 7980, 4},
    };
    WorldState state;
    for (const Field& field : fields)
    {
        // Bools hold 1; wider fields a value that names their record offset.
        const uint64_t marker = field.size == 1 ? 1 : 0x0100 + field.recordOffset;
        std::memcpy(state.GetGlobalBytes() + field.recordOffset, &marker, field.size);
    }
    Set<int32_t>(state, 6552, 29);
    const std::string record = RecordOf(state);
    ASSERT_EQ(record.size(), 7984u);
    for (const Field& field : fields)
        EXPECT_EQ(record.substr(field.streamOffset, field.size),
                  std::string(state.GetGlobalBytes() + field.recordOffset, field.size))
            << "record offset " << field.recordOffset;
}

TEST(WorldStateSnapshot, ARecordRoundTripsAllButTheTagOpacityAndConfettiPadding)
{
    WorldState written;
    std::mt19937 random(7);
    for (size_t i = 0; i < sizeof(StateSync::GlobalState); ++i)
        written.GetGlobalBytes()[i] = static_cast<char>(random() & 0xFF);
    // Bools travel as 0 or 1.
    const size_t bools[] = {6812, 7365, 7415, 7510, 7600, 7733, 7746, 7747, 7849, 8042, 8171};
    for (size_t offset : bools)
        written.GetGlobalBytes()[offset] = 1;
    for (size_t user = 0; user < 32; ++user)
    {
        written.GetGlobalBytes()[6861 + 16 * user] = static_cast<char>(user & 1);
        written.GetGlobalBytes()[7371 + user] = static_cast<char>(user & 1);
    }
    Set<int32_t>(written, 6552, 29);
    Set<uint8_t>(written, 8204, 1);

    WorldState read;
    TQ::FileHandle file = FileOf(RecordOf(written));
    TQSerialisation::ReadWorldStateRecord(file, read.GetGlobalBytes());
    EXPECT_EQ(file.Tell(), 7984u);

    std::string expected = GlobalBytes(written);
    expected[8204] = 0;
    for (size_t user = 0; user < 32; ++user)
        std::memset(expected.data() + 6853 + 16 * user + 9, 0, 7);
    EXPECT_EQ(GlobalBytes(read), expected);
    EXPECT_EQ(RecordOf(read), RecordOf(written));
}

TEST(WorldStateSnapshot, TheRecordVersionDecidesWhichGroupsTravel)
{
    struct Case
    {
        int32_t version;
        size_t size;
    };
    // Each size is the stream offset of the first field of the next version.
    const Case cases[] = {{-4, 6556}, {0, 6556}, {1, 6556}, {2, 6684}, {3, 6812}, {7, 7141},
                          {20, 7460}, {26, 7751}, {28, 7980}, {29, 7984}, {30, 7984}, {1000, 7984}};
    for (const Case& c : cases)
    {
        WorldState state;
        Set<int32_t>(state, 6552, c.version);
        const std::string record = RecordOf(state);
        EXPECT_EQ(record.size(), c.size) << "version " << c.version;

        WorldState read;
        Set<int32_t>(read, 6552, 29);
        TQ::FileHandle file = FileOf(record);
        TQSerialisation::ReadWorldStateRecord(file, read.GetGlobalBytes());
        EXPECT_EQ(file.Tell(), c.size);
        EXPECT_EQ(At<int32_t>(read, 6552), c.version);
        EXPECT_EQ(RecordOf(read), record) << "version " << c.version;
    }
}

TEST(WorldStateSnapshot, AnOlderRecordLeavesTheLaterFieldsAsTheTargetHadThem)
{
    WorldState written;
    std::memset(written.GetGlobalBytes(), 0x11, sizeof(StateSync::GlobalState));
    Set<int32_t>(written, 6552, 1);
    const std::string version1 = RecordOf(written);
    ASSERT_EQ(version1.size(), 6556u);

    WorldState read;
    read.Reset();
    TQSerialisation::ReadWorldStateRecord(FileOf(version1), read.GetGlobalBytes());
    EXPECT_EQ(At<int32_t>(read, 6552), 1);
    EXPECT_EQ(At<uint32_t>(read, 6440), 0x11111111u);
    EXPECT_EQ(At<uint8_t>(read, 7365), 1);
    EXPECT_EQ(At<int32_t>(read, 7366), -1);
    for (size_t user = 0; user < 32; ++user)
        EXPECT_EQ(At<uint8_t>(read, 8172 + user), 6);
    EXPECT_EQ(RecordOf(read), version1);

    // Version 3: the mesh placements and the user colours, nothing from 6812 on.
    Set<int32_t>(written, 6552, 3);
    const WorldState fresh;
    WorldState version3;
    TQSerialisation::ReadWorldStateRecord(FileOf(RecordOf(written)), version3.GetGlobalBytes());
    EXPECT_EQ(At<uint32_t>(version3, 6556), 0x11111111u);
    EXPECT_EQ(At<uint32_t>(version3, 6684 + 4 * 31), 0x11111111u);
    EXPECT_EQ(GlobalBytes(version3).substr(6812), GlobalBytes(fresh).substr(6812));
}

TEST(WorldStateSnapshot, ARecordCutShortThrowsTheReadersError)
{
    const std::string record = RecordOf(WorldState());
    WorldState read;
    try
    {
        TQSerialisation::ReadWorldStateRecord(FileOf(record.substr(0, 7983)), read.GetGlobalBytes());
        FAIL() << "a record cut inside its last field was read";
    }
    catch (const std::runtime_error& error)
    {
        EXPECT_EQ(std::string(error.what()), "IO Error. Failed on ReadUInt in TQSerialisation.h line 199");
    }
}

TEST(WorldStateBlock, RoundTripsItsOffsetsAndBytes)
{
    const DynamicStateBlock written = FilledBlock();
    const std::string stored = BlockOf(written);
    EXPECT_EQ(stored.size(), 8u + 240u + 8u + written.m_buffer.GetSize());

    DynamicStateBlock read;
    TQ::FileHandle file = FileOf(stored + "after");
    TQSerialisation::ReadWorldState(file, read);
    EXPECT_EQ(file.Tell(), stored.size());
    ExpectSameBlock(read, written);
    std::string selected;
    read.GetEntry(29, selected);
    EXPECT_EQ(selected, "Mesh 4");
}

TEST(WorldStateBlock, ABlockFromANewerVersionIsRefused)
{
    ZvTest::LogCapture log;
    const DynamicStateBlock original = FilledBlock();
    DynamicStateBlock target = FilledBlock();
    TQ::FileHandle file = FileOf(StoredBlock(31, std::vector<uint64_t>(31, 0), 0, ""));
    TQSerialisation::ReadWorldState(file, target);
    EXPECT_EQ(file.Tell(), 8u);
    ExpectSameBlock(target, original);
    EXPECT_TRUE(log.Contains("Cannot read this WorldState, which is from a newer version of Zovista"));
    EXPECT_TRUE(log.Contains("File:statesync/worldstate\nline:667\n"));
}

TEST(WorldStateBlock, ABlockOfFewerSlotsLeavesTheMissingOnesEmpty)
{
    const DynamicStateBlock full = FilledBlock();
    const std::string bytes = Bytes(full.m_buffer);
    // Without its last slot: slot 28 then runs to the end of the stored bytes.
    const uint64_t end28 = full.m_offsets[29];
    const std::string stored29 = bytes.substr(0, end28);
    const std::vector<uint64_t> offsets29(full.m_offsets.begin(), full.m_offsets.begin() + 29);

    DynamicStateBlock read = FilledBlock();
    TQSerialisation::ReadWorldState(FileOf(StoredBlock(29, offsets29, end28, stored29)), read);
    EXPECT_EQ(Bytes(read.m_buffer), stored29);
    EXPECT_EQ(read.m_offsets[28], full.m_offsets[28]);
    EXPECT_EQ(read.m_offsets[29], end28);
    EXPECT_EQ(read.GetSlotLength(28), full.GetSlotLength(28));
    EXPECT_EQ(read.GetSlotLength(29), 0u);
    std::string selected = "kept";
    read.GetEntry(29, selected);
    EXPECT_EQ(selected, "kept");
    std::vector<std::string> names;
    read.GetEntry(11, names);
    EXPECT_EQ(names[2], "Ada");

    // No slots at all: every slot empty, whatever bytes follow.
    DynamicStateBlock none;
    TQSerialisation::ReadWorldState(FileOf(StoredBlock(0, {}, 3, "xyz")), none);
    for (int slot = 0; slot < DynamicStateBlock::kSlotCount; ++slot)
        EXPECT_EQ(none.GetSlotLength(slot), 0u) << "slot " << slot;
}

TEST(WorldStateBlock, TheBufferBecomesExactlyTheStoredBytes)
{
    DynamicStateBlock target = FilledBlock();
    target.SetEntry(29, std::string(500, 'x'));
    const DynamicStateBlock shorter;
    TQSerialisation::ReadWorldState(FileOf(BlockOf(shorter)), target);
    ExpectSameBlock(target, shorter);
    std::string selected = "kept";
    target.GetEntry(29, selected);
    EXPECT_EQ(selected, "");
}

TEST(WorldStateBlock, HostileBlocksThrowAndChangeNothing)
{
    const DynamicStateBlock original = FilledBlock();
    const std::string bytes = Bytes(original.m_buffer);
    const uint64_t n = bytes.size();
    const std::vector<uint64_t> offsets(original.m_offsets.begin(), original.m_offsets.end());
    std::vector<uint64_t> decreasing = offsets;
    decreasing[12] = decreasing[11] - 1;
    std::vector<uint64_t> aboveEnd = offsets;
    aboveEnd[29] = n + 1;
    struct Case
    {
        const char* name;
        std::string stored;
        const char* error;
    };
    const Case cases[] = {
        {"byte count past the end", StoredBlock(30, offsets, n + 1, bytes),
         "IO Error. Failed on ReadByte in TQSerialisation.h line 175"},
        {"byte count of 2^63", StoredBlock(30, offsets, uint64_t(1) << 63, bytes),
         "IO Error. Failed on ReadByte in TQSerialisation.h line 175"},
        {"decreasing offset", StoredBlock(30, decreasing, n, bytes),
         "IO Error. Failed on ReadUInt64 in TQSerialisation.h line 231"},
        {"offset above the byte count", StoredBlock(30, aboveEnd, n, bytes),
         "IO Error. Failed on ReadUInt64 in TQSerialisation.h line 231"},
        {"offsets cut short", StoredBlock(30, offsets, n, bytes).substr(0, 100),
         "IO Error. Failed on ReadUInt64 in TQSerialisation.h line 231"},
    };
    for (const Case& c : cases)
    {
        DynamicStateBlock target = FilledBlock();
        try
        {
            TQSerialisation::ReadWorldState(FileOf(c.stored), target);
            ADD_FAILURE() << c.name << " was read";
        }
        catch (const std::runtime_error& error)
        {
            EXPECT_EQ(std::string(error.what()), c.error) << c.name;
        }
        ExpectSameBlock(target, original);
    }
}

TEST(ArrowDecorations, ReadsTheItemsListUnselected)
{
    std::vector<StateSync::ArrowRecord> written(2);
    written[0].a[0] = 1.5f;
    written[0].color[3] = 255;
    written[0].isSelected = true;
    written[1].bRadius = 0.25f;
    written[1].id = 42;
    TQ::FileHandle file = NewFile();
    TQSerialisation::Serialise(file, written);
    ASSERT_EQ(file.GetSize(), 4u + 2u * 88u);
    file.Seek(0);

    std::vector<StateSync::ArrowRecord> read(5);
    read[0].isSelected = true;
    TQSerialisation::ReadArrowDecorations(file, read);
    ASSERT_EQ(read.size(), 2u);
    EXPECT_EQ(read[0].a[0], 1.5f);
    EXPECT_EQ(read[0].color[3], 255);
    EXPECT_FALSE(read[0].isSelected);
    EXPECT_EQ(read[1].bRadius, 0.25f);
    EXPECT_EQ(read[1].id, 42);

    TQSerialisation::ReadArrowDecorations(FileOf(std::string(4, '\0')), read);
    EXPECT_TRUE(read.empty());
}

TEST(ArrowDecorations, ACountTheBytesCannotHoldThrowsAndKeepsTheList)
{
    const int32_t counts[] = {-1, 1 << 30, 2};
    for (int32_t count : counts)
    {
        TQ::FileHandle file = NewFile();
        TQSerialisation::WriteInt(file, count);
        // One arrow's bytes follow, whatever the count says.
        file.Write(std::string(88, '\0').data(), 88);
        file.Seek(0);
        std::vector<StateSync::ArrowRecord> arrows(3);
        arrows[1].id = 7;
        EXPECT_THROW(TQSerialisation::ReadArrowDecorations(file, arrows), std::runtime_error) << count;
        ASSERT_EQ(arrows.size(), 3u);
        EXPECT_EQ(arrows[1].id, 7);
    }
}
