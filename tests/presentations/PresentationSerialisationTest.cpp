#include "PresentationTestFiles.h"

#include "learningmodules/ControllerExercise.h"
#include "learningmodules/MenuExercise.h"
#include "learningmodules/MeshSelectionExercise.h"
#include "learningmodules/MultipleChoiceExercise.h"
#include "learningmodules/PromptExercise.h"
#include "learningmodules/ToolSelectionExercise.h"
#include "support/LittleEndianText.h"
#include "tqframework/tqfilesystem/DiskFile.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace
{
using namespace ZvTest;
using Button = TQ::VR::IController::Button;

std::string Le16(uint16_t v)
{
    return std::string{static_cast<char>(v & 0xFF), static_cast<char>(v >> 8)};
}

std::string Header(uint16_t formatVersion)
{
    return Le16(formatVersion) + Le32(9) + LeString("T") + LeString("A") + LeString("D") + LeString("");
}

LearningModule::ExerciseInfo Entry(int32_t type, std::shared_ptr<IExercise> exercise)
{
    LearningModule::ExerciseInfo info;
    info.type = type;
    info.exercise = std::move(exercise);
    return info;
}

// A record with one of everything, in the version given.
PresentationFile SampleRecord(uint16_t formatVersion)
{
    PresentationFile presentation;
    presentation.header.formatVersion = formatVersion;
    presentation.header.minBuildNumber = 9;
    presentation.header.title = "T";
    presentation.header.author = "A";
    presentation.header.creationDateString = "D";
    presentation.tags = {"x"};
    presentation.preview.Write("pv", 2);
    presentation.projects.push_back({"P", "h", "u"});
    presentation.files.emplace_back();
    presentation.files[0].name = "s.png";
    presentation.files[0].format = PresentationFile::ZVC;
    presentation.files[0].file.Write("f", 1);
    presentation.narrations.emplace_back();
    presentation.narrations[0].narrationName = "N";
    presentation.narrations[0].narrationDurationSeconds = 3;
    presentation.narrations[0].narrationRecording.Write("rec", 3);
    presentation.narrations[0].narrationThumbnail.Write("th", 2);

    LearningModule module("M");
    module.AddExercise(Entry(ExerciseTypes::kPrompt, std::make_shared<PromptExercise>(nullptr, "p", "e", 2)));
    presentation.learningModules.push_back(module);
    presentation.presentationOrder = {PresentationFile::NarrationItem, PresentationFile::LearningModuleItem};
    return presentation;
}

// The bytes of SampleRecord up to and including the narration's recording.
const std::string kBodyToRecording = Le32(1) + LeString("x")                                         // tags
                                     + Le64(2) + "pv"                                                // preview
                                     + Le32(1) + LeString("P") + LeString("h") + LeString("u")       // projects
                                     + Le32(1) + LeString("s.png") + Le32(3) + Le64(1) + "f"         // files
                                     + Le32(1) + LeString("N") + Le32(3) + Le64(3) + "rec";          // narrations
const std::string kThumbnail = Le64(2) + "th";
const std::string kModulesAndOrder = Le32(1) + Le32(1) + LeString("M") + Le32(1)                     // module
                                     + Le32(1) + Le32(3) + Le32(1) + LeString("p") + LeString("e") + Le32(2)
                                     + Le32(2) + Le32(0) + Le32(1);                                  // order
} // namespace

TEST(PresentationHeader, TheTopBitIsTheEncryptionFlagAndTheRestTheLayout)
{
    const struct
    {
        uint16_t field;
        uint16_t version;
        bool encrypted;
        uint16_t afterClear;
        uint16_t afterSet;
    } cases[] = {
        {0x8003, 3, true, 0x0003, 0x8003},
        {0x0003, 3, false, 0x0003, 0x8003},
        {0x0000, 0, false, 0x0000, 0x8000},
        {0xFFFF, 0x7FFF, true, 0x7FFF, 0xFFFF},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.field);
        PresentationFile::PresentationFileHeader header;
        header.formatVersion = c.field;
        EXPECT_EQ(header.GetVersion(), c.version);
        EXPECT_EQ(header.IsEncrypted(), c.encrypted);
        header.SetEncrypted(false);
        EXPECT_EQ(header.formatVersion, c.afterClear);
        header.SetEncrypted(true);
        EXPECT_EQ(header.formatVersion, c.afterSet);
    }
}

TEST(PresentationSerialisation, EachLayoutWritesOnlyItsParts)
{
    const struct
    {
        uint16_t version;
        std::string body;
    } cases[] = {
        {0, kBodyToRecording},
        {1, kBodyToRecording},
        {2, kBodyToRecording + kThumbnail},
        {3, kBodyToRecording + kThumbnail + kModulesAndOrder},
        {7, kBodyToRecording + kThumbnail + kModulesAndOrder},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.version);
        const std::string bytes = Header(c.version) + c.body;
        ASSERT_EQ(WrittenPresentation(SampleRecord(c.version)), bytes);

        const PresentationFile read = ReadPresentationBytes(bytes);
        EXPECT_EQ(read.header.formatVersion, c.version);
        EXPECT_EQ(Contents(read.narrations.at(0).narrationRecording), "rec");
        const bool thumbnails = c.version >= 2;
        EXPECT_EQ(Contents(read.narrations.at(0).narrationThumbnail), thumbnails ? "th" : "");
        EXPECT_TRUE(read.narrations.at(0).narrationThumbnail.Valid());
        EXPECT_EQ(read.learningModules.size(), c.version >= 3 ? 1u : 0u);
        EXPECT_EQ(read.presentationOrder.size(), c.version >= 3 ? 2u : 0u);
        EXPECT_EQ(WrittenPresentation(read), bytes);
    }
}

TEST(PresentationSerialisation, TheLayoutComesFromTheVersionWithoutTheEncryptionBit)
{
    // A plain layout-2 body under a header whose raw field reads as 0x8002: the
    // serialiser does not unscramble, but it must not read modules that are not there.
    const std::string bytes = Header(0x8002) + kBodyToRecording + kThumbnail;
    const PresentationFile read = ReadPresentationBytes(bytes);
    EXPECT_TRUE(read.header.IsEncrypted());
    EXPECT_EQ(Contents(read.narrations.at(0).narrationThumbnail), "th");
    EXPECT_TRUE(read.learningModules.empty());
    EXPECT_EQ(WrittenPresentation(read), bytes);

    // The header alone leaves the handle at the first byte of the body.
    PresentationFile::PresentationFileHeader header;
    const TQ::FileHandle file = ViewHandle(bytes);
    TQSerialisation::ReadPresentationHeader(file, header);
    EXPECT_EQ(header.title, "T");
    EXPECT_EQ(header.author, "A");
    EXPECT_EQ(header.creationDateString, "D");
    EXPECT_EQ(header.minBuildNumber, 9u);
    EXPECT_EQ(file.Tell(), Header(0).size());
    TQ::FileHandle out = NewMemoryHandle();
    TQSerialisation::WritePresentationHeader(out, header);
    EXPECT_EQ(Contents(out), Header(0x8002));
}

TEST(PresentationSerialisation, ANewRecordWritesEmptyBlobsAsEightZeroBytes)
{
    PresentationFile presentation;
    presentation.header.formatVersion = 3;
    presentation.narrations.emplace_back();
    const std::string expected = Le16(3) + Le32(0) + std::string(16, '\0') // header
                                 + Le32(0) + Le64(0) + Le32(0) + Le32(0)  // tags, preview, projects, files
                                 + Le32(1) + Le32(0) + Le32(0) + Le64(0) + Le64(0) // one empty narration
                                 + Le32(0) + Le32(0);                     // modules, order
    EXPECT_EQ(WrittenPresentation(presentation), expected);

    const PresentationFile read = ReadPresentationBytes(expected);
    ASSERT_EQ(read.narrations.size(), 1u);
    ASSERT_TRUE(read.preview.Valid());
    EXPECT_EQ(read.preview.GetSize(), 0u);
    ASSERT_TRUE(read.narrations[0].narrationRecording.Valid());
    EXPECT_EQ(read.narrations[0].narrationRecording.GetSize(), 0u);
    EXPECT_NE(read.narrations[0].narrationRecording.GetFile(), read.narrations[0].narrationThumbnail.GetFile());
}

TEST(PresentationSerialisation, ExerciseBodiesRoundTripWithTheFieldsTheyStore)
{
    PresentationFile presentation;
    presentation.header.formatVersion = 3;
    LearningModule module("All");
    module.version = 4;
    module.AddExercise(Entry(ExerciseTypes::kMenu,
                             std::make_shared<MenuExercise>(nullptr, "mp", "me", 6,
                                                            std::vector<MenuExercise::MenuEvent>{
                                                                {"a", "b", "false", "true", "c"}, {}})));
    module.AddExercise(Entry(ExerciseTypes::kMultipleChoice,
                             std::make_shared<MultipleChoiceExercise>(nullptr, "cp", "ce", 7,
                                                                      std::vector<std::string>{"o1", "", "o3"},
                                                                      "o3")));
    auto oldChoice = std::make_shared<MultipleChoiceExercise>(nullptr, "op", "oe", 5, std::vector<std::string>{}, "");
    oldChoice->SetVersion(1);
    module.AddExercise(Entry(ExerciseTypes::kMultipleChoice, oldChoice));
    module.AddExercise(Entry(ExerciseTypes::kController,
                             std::make_shared<ControllerExercise>(
                                 nullptr, "kp", "ke", 8,
                                 std::vector<ControllerExercise::ButtonAction>{{1, Button::Pad, true},
                                                                               {2, Button::Secondary, false}})));
    LearningModule::ExerciseInfo unknown;
    unknown.version = 5;
    unknown.type = 9;
    module.AddExercise(unknown);
    module.AddExercise(Entry(ExerciseTypes::kMeshSelection,
                             std::make_shared<MeshSelectionExercise>(nullptr, "sp", "se", 9, "Liver")));
    module.AddExercise(Entry(ExerciseTypes::kToolSelection,
                             std::make_shared<ToolSelectionExercise>(nullptr, "tp", "te", 10, "Pen", "Ruler")));
    presentation.learningModules = {module, LearningModule("")};
    presentation.presentationOrder = {PresentationFile::LearningModuleItem, PresentationFile::LearningModuleItem};

    const std::string bytes = WrittenPresentation(presentation);
    const PresentationFile read = ReadPresentationBytes(bytes);
    ASSERT_EQ(read.learningModules.size(), 2u);
    EXPECT_EQ(read.learningModules[1].GetName(), "");
    EXPECT_TRUE(read.learningModules[1].GetExercises().empty());
    const LearningModule& all = read.learningModules[0];
    EXPECT_EQ(all.GetName(), "All");
    EXPECT_EQ(all.version, 4);
    ASSERT_EQ(all.GetExercises().size(), 7u);

    const auto menu = ExerciseAt<MenuExercise>(all, 0);
    ASSERT_TRUE(menu);
    EXPECT_EQ(menu->GetPoints(), 6);
    ASSERT_EQ(menu->GetEvents().size(), 2u);
    EXPECT_EQ(menu->GetEvents()[0].checked, "false");
    EXPECT_EQ(menu->GetEvents()[0].pressed, "true");
    EXPECT_EQ(menu->GetEvents()[1].action, "");

    const auto choice = ExerciseAt<MultipleChoiceExercise>(all, 1);
    ASSERT_TRUE(choice);
    EXPECT_EQ(choice->GetVersion(), k_mutipleChoiceExerciseVersion);
    EXPECT_EQ(choice->GetOptions(), (std::vector<std::string>{"o1", "", "o3"}));
    EXPECT_EQ(choice->GetPoints(), 7);
    EXPECT_EQ(choice->GetAnswer(), "o3");
    // Version 1 is written without its points and comes back worth one.
    const auto old = ExerciseAt<MultipleChoiceExercise>(all, 2);
    ASSERT_TRUE(old);
    EXPECT_EQ(old->GetVersion(), 1);
    EXPECT_EQ(old->GetPoints(), 1);
    EXPECT_EQ(old->GetExplanation(), "oe");

    const auto controller = ExerciseAt<ControllerExercise>(all, 3);
    ASSERT_TRUE(controller);
    EXPECT_EQ(controller->GetPoints(), 8);
    EXPECT_EQ(controller->GetExplanation(), "ke");
    ASSERT_EQ(controller->GetButtonActions().size(), 2u);
    EXPECT_EQ(controller->GetButtonActions()[1].version, 2);
    EXPECT_EQ(controller->GetButtonActions()[1].button, Button::Secondary);
    EXPECT_FALSE(controller->GetButtonActions()[1].pressed);

    EXPECT_EQ(all.GetExercises()[4].version, 5);
    EXPECT_EQ(all.GetExercises()[4].type, 9);
    EXPECT_EQ(all.GetExercises()[4].exercise, nullptr);

    const auto mesh = ExerciseAt<MeshSelectionExercise>(all, 5);
    ASSERT_TRUE(mesh);
    EXPECT_EQ(mesh->GetMeshName(), "Liver");
    EXPECT_EQ(mesh->GetExplanation(), "se");

    // The tool selection keeps its tools and loses explanation and points.
    const auto tool = ExerciseAt<ToolSelectionExercise>(all, 6);
    ASSERT_TRUE(tool);
    EXPECT_EQ(tool->GetPrompt(), "tp");
    EXPECT_EQ(tool->GetToolName(), "Pen");
    EXPECT_EQ(tool->GetSecondToolName(), "Ruler");
    EXPECT_EQ(tool->GetExplanation(), "");
    EXPECT_EQ(tool->GetPoints(), 0);

    // What was lost on the way is not lost again: the second write is the first.
    EXPECT_EQ(WrittenPresentation(read), bytes);
}

TEST(PresentationSerialisation, EntriesWithoutAnExerciseOfTheirTypeAreRefusedBeforeWriting)
{
    const struct
    {
        const char* what;
        int32_t type;
        std::shared_ptr<IExercise> exercise;
    } cases[] = {
        {"no exercise", ExerciseTypes::kMultipleChoice, nullptr},
        {"another class", ExerciseTypes::kController, std::make_shared<PromptExercise>()},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        PresentationFile presentation = SampleRecord(3);
        LearningModule module("Broken");
        module.AddExercise(Entry(c.type, c.exercise));
        presentation.learningModules.push_back(module);
        TQ::FileHandle out = NewMemoryHandle();
        EXPECT_THROW(TQSerialisation::WritePresentation(out, presentation), std::invalid_argument);
        EXPECT_EQ(out.GetSize(), 0u);

        // A layout without modules does not write them, and so does not refuse them.
        presentation.header.formatVersion = 2;
        EXPECT_NO_THROW(WrittenPresentation(presentation));
    }
}

TEST(PresentationSerialisation, DamagedAndHostileFilesFailWithAnException)
{
    const std::string header = Header(3);
    const std::string emptyStart = header + Le32(0) + Le64(0); // no tags, no preview
    const std::string noLists = emptyStart + Le32(0) + Le32(0) + Le32(0);
    const std::string module = Le32(1) + LeString("M");
    const std::string padding(40, 'x');
    const struct
    {
        const char* what;
        std::string bytes;
        std::string message;
    } cases[] = {
        {"a negative title length", Le16(3) + Le32(0) + Le32(0xFFFFFFFF) + padding, SerialisationError("Read", 159)},
        {"a title longer than the file", Le16(3) + Le32(0) + Le32(0x7FFFFFFF) + padding,
         SerialisationError("Read", 159)},
        {"a negative tag count", header + Le32(0x80000000) + padding, SerialisationError("ReadInt", 191)},
        {"a tag count of 2^31 - 1", header + Le32(0x7FFFFFFF) + padding, SerialisationError("ReadInt", 191)},
        {"a preview of 2^64 - 1 bytes", header + Le32(0) + Le64(std::numeric_limits<uint64_t>::max()) + padding,
         SerialisationError("ReadUInt64", 231)},
        {"a preview longer than the file", header + Le32(0) + Le64(41) + padding,
         SerialisationError("ReadUInt64", 231)},
        // Four projects need at least 48 bytes.
        {"more projects than bytes for them", emptyStart + Le32(4) + padding, SerialisationError("ReadInt", 191)},
        {"a negative project count", emptyStart + Le32(0xFFFFFFFE) + padding, SerialisationError("ReadInt", 191)},
        {"a negative hash length", emptyStart + Le32(1) + LeString("P") + Le32(0xFFFFFFFF) + padding,
         SerialisationError("Read", 159)},
        {"more files than bytes for them", emptyStart + Le32(0) + Le32(3) + padding,
         SerialisationError("ReadInt", 191)},
        {"a slide cut short", emptyStart + Le32(0) + Le32(1) + LeString("s") + Le32(0) + Le64(50) + padding,
         SerialisationError("ReadUInt64", 231)},
        // Two narrations of layout 3 need at least 48 bytes.
        {"more narrations than bytes for them", emptyStart + Le32(0) + Le32(0) + Le32(2) + padding,
         SerialisationError("ReadInt", 191)},
        {"a thumbnail cut short",
         emptyStart + Le32(0) + Le32(0) + Le32(1) + LeString("N") + Le32(0) + Le64(0) + Le64(9) + "12345678",
         SerialisationError("ReadUInt64", 231)},
        {"a negative module count", noLists + Le32(0xFFFFFFFF) + padding, SerialisationError("ReadInt", 191)},
        {"more modules than bytes for them", noLists + Le32(4) + padding, SerialisationError("ReadInt", 191)},
        {"more exercises than bytes for them", noLists + Le32(1) + module + Le32(6) + padding,
         SerialisationError("ReadInt", 191)},
        {"a negative exercise count", noLists + Le32(1) + module + Le32(0xFFFFFFFF) + padding,
         SerialisationError("ReadInt", 191)},
        {"more menu events than bytes for them",
         noLists + Le32(1) + module + Le32(1) + Le32(1) + Le32(0) + Le32(1) + LeString("") + LeString("") + Le32(0) +
             Le32(3) + padding,
         SerialisationError("ReadInt", 191)},
        {"a negative option count",
         noLists + Le32(1) + module + Le32(1) + Le32(1) + Le32(1) + Le32(2) + LeString("") + LeString("") +
             Le32(0xFFFFFFFF) + padding,
         SerialisationError("ReadInt", 191)},
        {"more buttons than bytes for them",
         noLists + Le32(1) + module + Le32(1) + Le32(1) + Le32(2) + Le32(1) + LeString("") + Le32(0) + LeString("") +
             Le32(5) + padding,
         SerialisationError("ReadInt", 191)},
        {"a mesh name longer than the file",
         noLists + Le32(1) + module + Le32(1) + Le32(1) + Le32(4) + Le32(1) + LeString("") + LeString("") + Le32(0) +
             Le32(1000) + padding,
         SerialisationError("Read", 159)},
        {"more order entries than bytes for them", noLists + Le32(0) + Le32(11) + padding,
         SerialisationError("ReadInt", 191)},
        {"an order cut short", noLists + Le32(0) + Le32(2) + Le32(0) + "xy", SerialisationError("ReadInt", 191)},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(ExceptionText([&] { ReadPresentationBytes(c.bytes); }), c.message);
    }
}

TEST(PresentationSerialisation, WritingToAFileThatCannotBeWrittenThrows)
{
    const TQ::FileHandle closed(std::make_shared<TQ::DiskFile>(boost::filesystem::path(), TQ::IFile::FILE_WRITE), "");
    EXPECT_EQ(ExceptionText([&] { TQSerialisation::WritePresentation(closed, SampleRecord(3)); }),
              SerialisationError("WriteUInt16", 102));
}

TEST(PresentationFileRecord, CopiesShareBlobsAndExercisesAndMovesLeaveNothing)
{
    PresentationFile source = SampleRecord(3);
    PresentationFile copy = source;
    EXPECT_EQ(copy.preview.GetFile(), source.preview.GetFile());
    EXPECT_EQ(copy.narrations[0].narrationRecording.GetFile(), source.narrations[0].narrationRecording.GetFile());
    EXPECT_EQ(copy.learningModules[0].GetExercises()[0].exercise, source.learningModules[0].GetExercises()[0].exercise);

    // Reading into a record whose blobs are shared leaves the other record's bytes alone.
    TQSerialisation::ReadPresentation(ViewHandle(Header(3) + Le32(0) + Le64(3) + "new" + Le32(0) + Le32(0) + Le32(0) +
                                                 Le32(0) + Le32(0)),
                                      copy);
    EXPECT_EQ(Contents(copy.preview), "new");
    EXPECT_EQ(Contents(source.preview), "pv");
    EXPECT_TRUE(copy.narrations.empty());
    EXPECT_TRUE(copy.learningModules.empty());

    PresentationFile moved = std::move(source);
    EXPECT_TRUE(source.header.title.empty());
    EXPECT_TRUE(source.tags.empty());
    EXPECT_TRUE(source.narrations.empty());
    EXPECT_TRUE(source.learningModules.empty());
    EXPECT_EQ(source.preview.GetFile(), nullptr);
    EXPECT_EQ(moved.narrations.size(), 1u);
    EXPECT_EQ(Contents(moved.preview), "pv");
}
