#include "PresentationTestFiles.h"

#include "presentations/PresentationFileName.h"
#include "presentations/PresentationFileWriter.h"

#include "datalibraries/LibraryFolderFixture.h"
#include "foundation/voxels/raster/Raster.h"
#include "foundation/voxels/raster/RasterSerialisation.h"
#include "learningmodules/PromptExercise.h"
#include "projectfileio/metadata/UtcTimestamp.h"
#include "support/LittleEndianText.h"

#include <gtest/gtest.h>

#include <memory>
#include <regex>
#include <string>
#include <vector>

namespace
{
using namespace ZvTest;

class PresentationFileWriterTest : public LibraryFolderTest
{
protected:
    void TearDown() override
    {
        ProjectIO::SetUtcClock({});
        LibraryFolderTest::TearDown();
    }

    boost::filesystem::path Written(const std::string& name) const
    {
        return ProgramData() / "presentation" / name;
    }

    static PresentationFile ReadWritten(const boost::filesystem::path& path)
    {
        const std::string bytes = ReadText(path);
        return ReadPresentationBytes(bytes);
    }
};

PresentationFile::Narration NarrationItem(const std::string& name, const std::string& recording)
{
    PresentationFile::Narration narration;
    narration.narrationName = name;
    narration.narrationDurationSeconds = 12;
    narration.narrationRecording.Write(recording.data(), recording.size());
    return narration;
}

LearningModuleList OneModule()
{
    LearningModule module("Quiz");
    LearningModule::ExerciseInfo info;
    info.type = ExerciseTypes::kPrompt;
    info.exercise = std::make_shared<PromptExercise>(nullptr, "Look", "", 1);
    module.AddExercise(info);
    return {module};
}

// A layout-3 file with nothing in it but its header.
std::string EmptyPresentation(const std::string& title, const std::string& date)
{
    return std::string("\x03\x00", 2) + Le32(7) + LeString(title) + LeString("") + LeString(date) + LeString("") +
           Le32(0) + Le64(0) + Le32(0) + Le32(0) + Le32(0) + Le32(0) + Le32(0);
}
} // namespace

TEST_F(PresentationFileWriterTest, WritesANewLayoutThreePresentationNamedAfterItsTitle)
{
    ProjectIO::SetUtcClock([] { return std::time_t(1709647629); });
    PresentationFile::SupplementaryFile slide;
    slide.name = "slide.png";
    slide.file.Write("png", 3);
    // The caller's blob stands in its middle: it is still written whole.
    const PresentationFile::Narration intro = NarrationItem("Intro", "recorded");
    intro.narrationRecording.Seek(4);

    PresentationFileWriter().WriteFile("Anatomy", "Ann", "Bones", 42, {{"Skull", "h1", "u1"}}, {slide},
                                       {PresentationFile::LearningModuleItem, PresentationFile::NarrationItem},
                                       {intro}, OneModule());

    const std::string bytes = ReadText(Written("Anatomy.zvp"));
    ASSERT_GE(bytes.size(), 2u);
    EXPECT_EQ(bytes.substr(0, 2), std::string("\x03\x00", 2));
    const PresentationFile read = ReadPresentationBytes(bytes);
    EXPECT_EQ(read.header.formatVersion, 3);
    EXPECT_EQ(read.header.minBuildNumber, 42u);
    EXPECT_EQ(read.header.title, "Anatomy");
    EXPECT_EQ(read.header.author, "Ann");
    EXPECT_EQ(read.header.description, "Bones");
    EXPECT_EQ(read.header.creationDateString, "2024-03-05T14:07:09Z");
    EXPECT_TRUE(read.tags.empty());
    EXPECT_EQ(read.preview.GetSize(), 0u);
    ASSERT_EQ(read.projects.size(), 1u);
    EXPECT_EQ(read.projects[0].hash, "h1");
    ASSERT_EQ(read.files.size(), 1u);
    EXPECT_EQ(Contents(read.files[0].file), "png");
    ASSERT_EQ(read.narrations.size(), 1u);
    EXPECT_EQ(Contents(read.narrations[0].narrationRecording), "recorded");
    ASSERT_EQ(read.learningModules.size(), 1u);
    EXPECT_EQ(read.learningModules[0].GetName(), "Quiz");
    EXPECT_EQ(ExerciseAt<PromptExercise>(read.learningModules[0], 0)->GetPrompt(), "Look");
    EXPECT_EQ(read.presentationOrder.size(), 2u);
}

TEST_F(PresentationFileWriterTest, TheClockGivesTheCreationDateInUtc)
{
    PresentationFileWriter().WriteFile("Now", "", "", 7, {}, {}, {}, {}, {});
    const std::string date = ReadWritten(Written("Now.zvp")).header.creationDateString;
    EXPECT_TRUE(std::regex_match(date, std::regex(R"(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\dZ)"))) << date;
}

TEST_F(PresentationFileWriterTest, ASecondPresentationOfTheSameTitleReplacesTheFirst)
{
    ProjectIO::SetUtcClock([] { return std::time_t(0); });
    PresentationFileWriter writer;
    writer.WriteFile("Anatomy", "", "", 7, {}, {}, {PresentationFile::NarrationItem},
                     {NarrationItem("Long", std::string(4096, 'r'))}, OneModule());
    writer.WriteFile("Anatomy", "", "", 7, {}, {}, {}, {}, {});
    EXPECT_EQ(ReadText(Written("Anatomy.zvp")), EmptyPresentation("Anatomy", "1970-01-01T00:00:00Z"));
}

TEST_F(PresentationFileWriterTest, TitlesBecomeOneFileNameInsideThePresentationFolder)
{
    const struct
    {
        std::string title;
        std::string fileName;
    } cases[] = {
        {"Anatomy", "Anatomy.zvp"},
        {"Herz \xE2\x80\x93 Kammern", "Herz \xE2\x80\x93 Kammern.zvp"},
        {"../escape", ".._escape.zvp"},
        {"/etc/passwd", "_etc_passwd.zvp"},
        {"a\\b", "a_b.zvp"},
        {"..", "...zvp"},
        {"", ".zvp"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.title);
        EXPECT_EQ(PresentationFileName(c.title), c.fileName);
        PresentationFileWriter().WriteFile(c.title, "", "", 7, {}, {}, {}, {}, {});
        // The title itself is kept in the header as it was given.
        EXPECT_EQ(ReadWritten(Written(c.fileName)).header.title, c.title);
    }
    EXPECT_FALSE(boost::filesystem::exists(ProgramData() / "escape.zvp"));
    EXPECT_FALSE(boost::filesystem::exists(ProgramData() / "presentation" / "a"));
}

TEST_F(PresentationFileWriterTest, FailuresThrowAndLeaveAnEarlierFileAlone)
{
    ProjectIO::SetUtcClock([] { return std::time_t(0); });
    PresentationFileWriter writer;
    writer.WriteFile("Kept", "", "", 7, {}, {}, {}, {}, {});

    LearningModuleList broken = OneModule();
    LearningModule::ExerciseInfo empty;
    empty.type = ExerciseTypes::kMenu;
    broken[0].AddExercise(empty);
    EXPECT_THROW(writer.WriteFile("Kept", "", "", 7, {}, {}, {}, {}, broken), std::invalid_argument);
    EXPECT_EQ(ReadText(Written("Kept.zvp")), EmptyPresentation("Kept", "1970-01-01T00:00:00Z"));

    // A presentation folder that cannot be made: the first write fails.
    boost::filesystem::remove_all(ProgramData() / "presentation");
    WriteText(ProgramData() / "presentation", "in the way");
    EXPECT_EQ(ExceptionText([&] { writer.WriteFile("Lost", "", "", 7, {}, {}, {}, {}, {}); }),
              SerialisationError("WriteUInt16", 102));
}

TEST(PresentationNarrationThumbnail, DecodesTheThumbnailAndLeavesItAtItsStart)
{
    PresentationFile::Narration narration;
    EXPECT_EQ(narration.GetRaster().GetSize(), glm::ivec3(0));
    EXPECT_FALSE(narration.GetRaster().Valid());

    Raster picture = Raster::ConstructEmpty(Raster::RGBA8, glm::ivec3(2, 3, 1));
    picture.GetData()[5] = 77;
    TQSerialisation::Serialise(narration.narrationThumbnail, picture);
    for (int call = 0; call < 2; ++call)
    {
        const Raster decoded = narration.GetRaster();
        ASSERT_EQ(decoded.GetSize(), glm::ivec3(2, 3, 1)) << call;
        EXPECT_EQ(decoded.GetDataType(), Raster::RGBA8);
        EXPECT_EQ(decoded.GetData()[5], 77);
        EXPECT_EQ(narration.narrationThumbnail.Tell(), 0u);
    }

    // A picture cut short is a read error, not a picture.
    PresentationFile::Narration cut;
    const std::string bytes = Contents(narration.narrationThumbnail);
    cut.narrationThumbnail.Write(bytes.data(), bytes.size() - 1);
    EXPECT_THROW(cut.GetRaster(), std::runtime_error);

    PresentationFile::Narration moved = std::move(narration);
    EXPECT_EQ(narration.GetRaster().GetSize(), glm::ivec3(0));
    EXPECT_EQ(moved.GetRaster().GetSize(), glm::ivec3(2, 3, 1));
}
