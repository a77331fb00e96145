#include "narration/NarrationFile.h"
#include "narration/NarrationFileSaving.h"
#include "narration/NarrationFileSerialisation.h"
#include "narration/NarrationLibraryPath.h"

#include "datalibraries/LibraryFolderFixture.h"
#include "foundation/voxels/raster/RasterSerialisation.h"
#include "support/LittleEndianText.h"
#include "support/LogCapture.h"
#include "support/MemoryFiles.h"
#include "tqframework/tqfilesystem/DiskFile.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <limits>
#include <regex>
#include <string>

namespace
{
using ZvTest::Le32;
using ZvTest::Le64;
using ZvTest::NewMemoryHandle;

std::string Le16(uint16_t v)
{
    return std::string{static_cast<char>(v & 0xFF), static_cast<char>(v >> 8)};
}

std::string Contents(const TQ::FileHandle& handle)
{
    return std::string(handle.GetPointerConst(), handle.GetSize());
}

std::string Written(const NarrationFile& file)
{
    TQ::FileHandle out = NewMemoryHandle();
    TQSerialisation::SerialiseNarrationFile(out, file);
    return Contents(out);
}

std::string MessageOf(const std::function<void()>& action)
{
    try
    {
        action();
    }
    catch (const std::runtime_error& error)
    {
        return error.what();
    }
    return "no exception";
}

std::string Expected(const char* operation, int line)
{
    return std::string("IO Error. Failed on ") + operation + " in TQSerialisation.h line " + std::to_string(line);
}

// A 2 x 1 grey picture, 5 and 6; its rows are padded to four bytes.
const std::string kPreview = Le32(0) + Le32(2) + Le32(1) + Le32(1) + std::string("\x05\x06\x00\x00", 4);

// The record of the golden file below.
NarrationFile SampleRecord()
{
    NarrationFile file;
    file.header.formatVersion = 1;
    file.header.minBuildNumber = 7;
    file.projectNames = {"A", ""};
    file.supplementaryFilePaths = {"s.png"};
    file.narration.narrationDurationSeconds = 12;
    file.narration.recording.Write("xyz", 3);
    Raster picture = Raster::ConstructEmpty(Raster::R8, glm::ivec3(2, 1, 1));
    picture.GetData()[0] = 5;
    picture.GetData()[1] = 6;
    TQSerialisation::Serialise(file.preview, picture);
    return file;
}

const std::string kGolden = Le16(1) + Le32(7)                                  // header
                            + Le32(2) + Le32(1) + "A" + Le32(0)                // project names
                            + Le32(1) + Le32(5) + "s.png"                      // supplementary paths
                            + Le32(12)                                         // duration
                            + Le64(3) + "xyz"                                  // recording
                            + Le64(kPreview.size()) + kPreview;                // preview

NarrationFile ReadBack(const std::string& bytes)
{
    NarrationFile file;
    TQSerialisation::DeserialiseNarrationFile(ZvTest::ViewHandle(bytes), file);
    return file;
}
} // namespace

TEST(NarrationFile, NewRecordIsEmptyAndWritesThirtyFourZeroBytes)
{
    const NarrationFile file;
    EXPECT_EQ(file.header.formatVersion, 0);
    EXPECT_EQ(file.header.minBuildNumber, 0u);
    ASSERT_TRUE(file.narration.recording.Valid());
    ASSERT_TRUE(file.preview.Valid());
    EXPECT_EQ(file.narration.recording.GetSize(), 0u);
    EXPECT_NE(file.narration.recording.GetFile(), file.preview.GetFile());
    EXPECT_EQ(Written(file), std::string(34, '\0'));
}

TEST(NarrationFile, RecordMatchesTheHandWrittenBytesAndReadsBackWhole)
{
    const NarrationFile file = SampleRecord();
    ASSERT_EQ(Written(file), kGolden);

    const NarrationFile read = ReadBack(kGolden);
    EXPECT_EQ(read.header.formatVersion, 1);
    EXPECT_EQ(read.header.minBuildNumber, 7u);
    EXPECT_EQ(read.projectNames, (std::vector<std::string>{"A", ""}));
    EXPECT_EQ(read.supplementaryFilePaths, std::vector<std::string>{"s.png"});
    EXPECT_EQ(read.narration.narrationDurationSeconds, 12);
    // The recorded stream holds exactly its bytes and stands at their end.
    EXPECT_EQ(Contents(read.narration.recording), "xyz");
    EXPECT_EQ(read.narration.recording.Tell(), 3u);
    Raster picture;
    read.preview.Seek(0);
    TQSerialisation::Deserialise(read.preview, picture);
    EXPECT_EQ(picture.GetSize(), glm::ivec3(2, 1, 1));
    EXPECT_EQ(picture.GetData()[1], 6);
    // Write, read, write: the same bytes.
    EXPECT_EQ(Written(read), kGolden);
}

TEST(NarrationFile, StreamsAreWrittenWholeWhateverTheirPosition)
{
    NarrationFile file = SampleRecord();
    file.narration.recording.Seek(1);
    file.preview.Seek(kPreview.size());
    EXPECT_EQ(Written(file), kGolden);

    // A stream on disk goes through one buffer and gives the same bytes.
    ZvTest::TempDir dir;
    {
        TQ::FileHandle disk(std::make_shared<TQ::DiskFile>(dir / "recording.bin", TQ::IFile::FILE_WRITE), "");
        ASSERT_TRUE(disk.Write("xyz", 3));
    }
    file.narration.recording =
        TQ::FileHandle(std::make_shared<TQ::DiskFile>(dir / "recording.bin", TQ::IFile::FILE_READ), "");
    EXPECT_EQ(Written(file), kGolden);

    // A record read from disk takes its blobs the same way.
    {
        TQ::FileHandle disk(std::make_shared<TQ::DiskFile>(dir / "a.zvn", TQ::IFile::FILE_WRITE), "");
        TQSerialisation::SerialiseNarrationFile(disk, file);
    }
    NarrationFile fromDisk;
    TQSerialisation::DeserialiseNarrationFile(
        TQ::FileHandle(std::make_shared<TQ::DiskFile>(dir / "a.zvn", TQ::IFile::FILE_READ), ""), fromDisk);
    EXPECT_EQ(Written(fromDisk), kGolden);

    // A null stream is an empty blob.
    file.preview = TQ::FileHandle();
    EXPECT_EQ(Written(file), kGolden.substr(0, kGolden.size() - kPreview.size() - 8) + Le64(0));
}

TEST(NarrationFile, LaterVersionsAndBuildsReadUnchanged)
{
    const std::string newer = Le16(2) + Le32(0xFFFFFFF0u) + kGolden.substr(6);
    const NarrationFile read = ReadBack(newer);
    EXPECT_EQ(read.header.formatVersion, 2);
    EXPECT_EQ(read.header.minBuildNumber, 0xFFFFFFF0u);
    EXPECT_EQ(Written(read), newer);
}

TEST(NarrationFile, DamagedFilesThrowTheErrorOfTheFailedRead)
{
    // Offsets in the golden file: header 0..6, project count 6..10, "A" 10..15, ""
    // 15..19, path count 19..23, "s.png" 23..32, duration 32..36, recording size
    // 36..44 and bytes 44..47, preview size 47..55 and bytes 55..75.
    const struct
    {
        const char* what;
        std::string bytes;
        std::string message;
    } cases[] = {
        {"inside the format version", kGolden.substr(0, 1), Expected("ReadUInt16", 215)},
        {"inside the minimum build", kGolden.substr(0, 4), Expected("ReadUInt", 199)},
        {"inside the project count", kGolden.substr(0, 8), Expected("ReadInt", 191)},
        {"a count the bytes left cannot hold", kGolden.substr(0, 16), Expected("ReadInt", 191)},
        {"inside a name's length", kGolden.substr(0, 18), Expected("ReadInt", 152)},
        {"inside a path's bytes", kGolden.substr(0, 30), Expected("Read", 159)},
        {"inside the duration", kGolden.substr(0, 34), Expected("ReadInt", 191)},
        {"inside the recording's size", kGolden.substr(0, 40), Expected("ReadUInt64", 231)},
        {"inside the recording's bytes", kGolden.substr(0, 46), Expected("ReadUInt64", 231)},
        {"inside the preview's size", kGolden.substr(0, 50), Expected("ReadUInt64", 231)},
        {"inside the preview's bytes", kGolden.substr(0, 70), Expected("ReadUInt64", 231)},
        {"a count of 2^31 - 1", Le16(1) + Le32(0) + Le32(0x7FFFFFFF) + std::string(64, 'x'),
         Expected("ReadInt", 191)},
        {"a negative count", Le16(1) + Le32(0) + Le32(0xFFFFFFFF) + std::string(64, 'x'), Expected("ReadInt", 191)},
        {"a name length of 2^31 - 1", Le16(1) + Le32(0) + Le32(1) + Le32(0x7FFFFFFF) + "abc", Expected("Read", 159)},
        {"a blob of 2^64 - 1 bytes", kGolden.substr(0, 36) + Le64(std::numeric_limits<uint64_t>::max()) + "xyz",
         Expected("ReadUInt64", 231)},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(MessageOf([&] { ReadBack(c.bytes); }), c.message);
    }
}

TEST(NarrationFile, WritingToAFileThatCannotBeWrittenThrows)
{
    const TQ::FileHandle closed(std::make_shared<TQ::DiskFile>(boost::filesystem::path(), TQ::IFile::FILE_WRITE), "");
    EXPECT_EQ(MessageOf([&] { TQSerialisation::SerialiseNarrationFile(closed, SampleRecord()); }),
              Expected("WriteUInt16", 102));
}

TEST(NarrationFile, CopiesShareTheirStreamsAndMovesLeaveNothing)
{
    NarrationFile source = ReadBack(kGolden);
    source.narration.recording.Seek(1);
    char first = 0;
    NarrationFile copy = source;
    ASSERT_TRUE(copy.narration.recording.Read(&first, 1));
    EXPECT_EQ(first, 'y');
    EXPECT_EQ(source.narration.recording.Tell(), 2u);
    EXPECT_EQ(copy.preview.GetFile(), source.preview.GetFile());

    NarrationFile moved = std::move(source);
    EXPECT_TRUE(source.projectNames.empty());
    EXPECT_TRUE(source.supplementaryFilePaths.empty());
    EXPECT_EQ(source.narration.recording.GetFile(), nullptr);
    EXPECT_EQ(source.preview.GetFile(), nullptr);
    EXPECT_EQ(moved.projectNames.size(), 2u);

    // A record without streams still reads: it is given new ones.
    NarrationFile target = std::move(moved);
    TQSerialisation::DeserialiseNarrationFile(ZvTest::ViewHandle(kGolden), moved);
    EXPECT_EQ(Contents(moved.narration.recording), "xyz");
}

TEST(NarrationLibraryPath, OnlyItemsInsideTheNarrationFolderAreLibraryPaths)
{
    const struct
    {
        const char* path;
        bool accepted;
    } cases[] = {
        {"narration/Tour.zvn", true}, {"narration/Cells.2024/Tour.zvn", true}, {"narration", false},
        {"", false},                  {"/narration/Tour.zvn", false},          {"narration/../x", false},
        {"narration/./x", false},     {"presentation/x.zvn", false},           {"../narration/x", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(IsNarrationLibraryPath(c.path), c.accepted) << c.path;
}

TEST(NarrationLibraryPath, RecordingNamesBecomeOneFileNameComponent)
{
    EXPECT_EQ(NarrationFileStem("Tour"), "Tour");
    EXPECT_EQ(NarrationFileStem("../x"), ".._x");
    EXPECT_EQ(NarrationFileStem(std::string("a/b\\c\0d", 7)), "a_b_c_d");
    const std::regex stamp(R"(\d{4}-\d\d-\d\d_\d\d-\d\d-\d\d)");
    for (const char* name : {"", ".", ".."})
        EXPECT_TRUE(std::regex_match(NarrationFileStem(name), stamp)) << name;
}

class NarrationSavingTest : public ZvTest::LibraryFolderTest
{
};

TEST_F(NarrationSavingTest, NewRecordingsGoIntoTheNarrationFolderUnderASafeName)
{
    TQ::FileHandle recording = NewMemoryHandle();
    recording.Write("xyz", 3);
    SaveNewNarrationFile(7, "../Tour", recording, 12, {"A", ""}, {"s.png"}, SampleRecord().preview);
    const boost::filesystem::path saved = ProgramData() / "narration" / ".._Tour.zvn";
    EXPECT_EQ(ReadText(saved), kGolden);
    EXPECT_FALSE(boost::filesystem::exists(ProgramData() / "Tour.zvn"));

    // A record goes to any path inside the narration folder, and nowhere else.
    NarrationFile file = ReadBack(kGolden);
    file.header.formatVersion = 3;
    SaveNarrationFile(file, "narration/Sub/B.zvn");
    EXPECT_EQ(ReadText(ProgramData() / "narration" / "Sub" / "B.zvn"), Le16(3) + kGolden.substr(2));
    ZvTest::LogCapture log;
    EXPECT_THROW(SaveNarrationFile(file, "narration/../B.zvn"), std::runtime_error);
    EXPECT_TRUE(log.Contains("Refused to save a narration outside the narration folder"));
    EXPECT_FALSE(boost::filesystem::exists(ProgramData() / "B.zvn"));
}
