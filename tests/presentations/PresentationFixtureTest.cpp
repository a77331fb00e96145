// Files written by tests/fixtures/presentations/make_presentations.py, byte by byte
// from the layout tables, read to the values that script put in them.

#include "PresentationTestFiles.h"

#include "foundation/voxels/raster/Raster.h"
#include "foundation/voxels/raster/RasterSerialisation.h"
#include "learningmodules/ControllerExercise.h"
#include "learningmodules/MenuExercise.h"
#include "learningmodules/MeshSelectionExercise.h"
#include "learningmodules/MultipleChoiceExercise.h"
#include "learningmodules/PromptExercise.h"
#include "learningmodules/ToolSelectionExercise.h"
#include "narration/NarrationFile.h"
#include "narration/NarrationFileSerialisation.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
using namespace ZvTest;
using Button = TQ::VR::IController::Button;

void ExpectIntroNarration(const PresentationFile::Narration& intro)
{
    EXPECT_EQ(intro.narrationName, "Intro");
    EXPECT_EQ(intro.narrationDurationSeconds, 65);
    // The recording is a whole narration file, which the narration reader takes.
    NarrationFile recording;
    intro.narrationRecording.Seek(0);
    TQSerialisation::DeserialiseNarrationFile(intro.narrationRecording, recording);
    EXPECT_EQ(recording.header.minBuildNumber, 4711u);
    EXPECT_EQ(recording.projectNames, std::vector<std::string>{"Heart"});
    EXPECT_EQ(recording.narration.narrationDurationSeconds, 65);
    EXPECT_EQ(recording.narration.recording.GetSize(), 2u * 12u + 8u);

    const Raster thumbnail = intro.GetRaster();
    ASSERT_EQ(thumbnail.GetSize(), glm::ivec3(3, 1, 1));
    EXPECT_EQ(thumbnail.GetDataType(), Raster::R8);
    EXPECT_EQ(thumbnail.GetData()[0], 10);
    EXPECT_EQ(thumbnail.GetData()[2], 30);
}
} // namespace

TEST(PresentationFixture, LayoutTwoReadsToItsValuesAndWritesBackByteForByte)
{
    const std::string bytes = PresentationFixture("layout2.zvp");
    const PresentationFile read = ReadPresentationBytes(bytes);

    EXPECT_EQ(read.header.formatVersion, 2);
    EXPECT_EQ(read.header.GetVersion(), 2);
    EXPECT_FALSE(read.header.IsEncrypted());
    EXPECT_EQ(read.header.minBuildNumber, 4711u);
    EXPECT_EQ(read.header.title, "Heart tour");
    EXPECT_EQ(read.header.author, "Dr. Ada");
    EXPECT_EQ(read.header.creationDateString, "2024-03-05T14:07:09Z");
    EXPECT_EQ(read.header.description, "Kammern und Klappen \xE2\x80\x93 Herz");
    EXPECT_EQ(read.tags, (std::vector<std::string>{"anatomy", "cardio"}));

    Raster preview;
    read.preview.Seek(0);
    TQSerialisation::Deserialise(read.preview, preview);
    ASSERT_EQ(preview.GetSize(), glm::ivec3(2, 2, 1));
    EXPECT_EQ(preview.GetDataType(), Raster::RGB8);
    EXPECT_EQ(preview.GetData()[0], 255);
    // Rows are padded to four bytes: the second row starts at byte 8.
    EXPECT_EQ(preview.GetData()[8 + 5], 9);

    ASSERT_EQ(read.projects.size(), 1u);
    EXPECT_EQ(read.projects[0].name, "Heart");
    EXPECT_EQ(read.projects[0].hash, "a1b2c3");
    EXPECT_EQ(read.projects[0].url, "");

    ASSERT_EQ(read.files.size(), 2u);
    EXPECT_EQ(read.files[0].name, "slide1.png");
    EXPECT_EQ(read.files[0].format, PresentationFile::PNG);
    EXPECT_EQ(Contents(read.files[0].file), std::string("\x89PNG\r\n\x1a\nnot a real picture"));
    EXPECT_EQ(read.files[1].name, "notes.pdf");
    EXPECT_EQ(read.files[1].format, PresentationFile::PDF);
    ASSERT_TRUE(read.files[1].file.Valid());
    EXPECT_EQ(read.files[1].file.GetSize(), 0u);

    ASSERT_EQ(read.narrations.size(), 2u);
    ExpectIntroNarration(read.narrations[0]);
    EXPECT_EQ(read.narrations[1].narrationName, "Outro");
    EXPECT_EQ(read.narrations[1].narrationRecording.GetSize(), 0u);
    EXPECT_EQ(read.narrations[1].GetRaster().GetSize(), glm::ivec3(0));

    EXPECT_TRUE(read.learningModules.empty());
    EXPECT_TRUE(read.presentationOrder.empty());

    EXPECT_EQ(WrittenPresentation(read), bytes);
}

TEST(PresentationFixture, LayoutThreeReadsEveryExerciseBody)
{
    const std::string bytes = PresentationFixture("layout3.zvp");
    const PresentationFile read = ReadPresentationBytes(bytes);

    EXPECT_EQ(read.header.GetVersion(), 3);
    EXPECT_EQ(read.header.title, "Lesson");
    EXPECT_TRUE(read.tags.empty());
    EXPECT_EQ(read.preview.GetSize(), 0u);
    ASSERT_EQ(read.narrations.size(), 1u);
    ExpectIntroNarration(read.narrations[0]);
    EXPECT_EQ(read.presentationOrder,
              (std::vector<PresentationFile::PresentationItemType>{PresentationFile::LearningModuleItem,
                                                                   PresentationFile::NarrationItem,
                                                                   PresentationFile::LearningModuleItem}));

    ASSERT_EQ(read.learningModules.size(), 2u);
    const LearningModule& basics = read.learningModules[0];
    EXPECT_EQ(basics.GetName(), "Basics");
    EXPECT_EQ(basics.version, 1);
    const auto entries = basics.GetExercises();
    ASSERT_EQ(entries.size(), 6u);
    const std::vector<int32_t> types = {0, 1, 1, 2, 7, 3};
    for (size_t i = 0; i < types.size(); ++i)
    {
        EXPECT_EQ(entries[i].type, types[i]) << i;
        EXPECT_EQ(entries[i].version, 1) << i;
    }

    const auto menu = ExerciseAt<MenuExercise>(basics, 0);
    ASSERT_TRUE(menu);
    EXPECT_EQ(menu->GetVersion(), 1);
    EXPECT_EQ(menu->GetPrompt(), "Open the tools");
    EXPECT_EQ(menu->GetExplanation(), "The tools are on the left");
    EXPECT_EQ(menu->GetPoints(), 2);
    ASSERT_EQ(menu->GetEvents().size(), 1u);
    const MenuExercise::MenuEvent& event = menu->GetEvents()[0];
    EXPECT_EQ(event.action, "OpenMenu");
    EXPECT_EQ(event.argument, "Tools");
    EXPECT_EQ(event.checked, "true");
    EXPECT_EQ(event.pressed, "");
    EXPECT_EQ(event.prompt, "Open it");

    const auto choice = ExerciseAt<MultipleChoiceExercise>(basics, 1);
    ASSERT_TRUE(choice);
    EXPECT_EQ(choice->GetVersion(), 2);
    EXPECT_EQ(choice->GetOptions(), (std::vector<std::string>{"Left", "Right"}));
    EXPECT_EQ(choice->GetPoints(), 3);
    EXPECT_EQ(choice->GetAnswer(), "Left");

    // Version 1 stores no points: it is worth one.
    const auto oldChoice = ExerciseAt<MultipleChoiceExercise>(basics, 2);
    ASSERT_TRUE(oldChoice);
    EXPECT_EQ(oldChoice->GetVersion(), 1);
    EXPECT_EQ(oldChoice->GetPrompt(), "Ready?");
    EXPECT_EQ(oldChoice->GetOptions(), (std::vector<std::string>{"Yes", "No"}));
    EXPECT_EQ(oldChoice->GetPoints(), 1);
    EXPECT_EQ(oldChoice->GetAnswer(), "Yes");

    // Points before explanation.
    const auto controller = ExerciseAt<ControllerExercise>(basics, 3);
    ASSERT_TRUE(controller);
    EXPECT_EQ(controller->GetPrompt(), "Squeeze");
    EXPECT_EQ(controller->GetPoints(), 4);
    EXPECT_EQ(controller->GetExplanation(), "Hold trigger and grip");
    ASSERT_EQ(controller->GetButtonActions().size(), 2u);
    EXPECT_EQ(controller->GetButtonActions()[0].button, Button::Trigger);
    EXPECT_TRUE(controller->GetButtonActions()[0].pressed);
    EXPECT_EQ(controller->GetButtonActions()[1].button, Button::Grip);
    EXPECT_FALSE(controller->GetButtonActions()[1].pressed);
    EXPECT_EQ(controller->GetButtonActions()[1].version, 1);

    // An unknown type is its eight bytes alone, and the entry after it still reads.
    EXPECT_EQ(entries[4].exercise, nullptr);
    const auto prompt = ExerciseAt<PromptExercise>(basics, 5);
    ASSERT_TRUE(prompt);
    EXPECT_EQ(prompt->GetPrompt(), "Read this");
    EXPECT_EQ(prompt->GetExplanation(), "Nothing to do");
    EXPECT_EQ(prompt->GetPoints(), 1);

    const LearningModule& meshes = read.learningModules[1];
    EXPECT_EQ(meshes.GetName(), "Meshes");
    const auto mesh = ExerciseAt<MeshSelectionExercise>(meshes, 0);
    ASSERT_TRUE(mesh);
    EXPECT_EQ(mesh->GetPrompt(), "Pick the aorta");
    EXPECT_EQ(mesh->GetExplanation(), "It is the large vessel");
    EXPECT_EQ(mesh->GetPoints(), 5);
    EXPECT_EQ(mesh->GetMeshName(), "Aorta");
    // Stores neither explanation nor points.
    const auto tool = ExerciseAt<ToolSelectionExercise>(meshes, 1);
    ASSERT_TRUE(tool);
    EXPECT_EQ(tool->GetPrompt(), "Take the ruler");
    EXPECT_EQ(tool->GetToolName(), "Ruler");
    EXPECT_EQ(tool->GetSecondToolName(), "");
    EXPECT_EQ(tool->GetExplanation(), "");
    EXPECT_EQ(tool->GetPoints(), 0);

    // Read exercises are new: not started, not completed.
    EXPECT_FALSE(menu->GetIsStarted());
    EXPECT_FALSE(menu->GetIsCompleted());

    // Old body versions and the unknown entry are written back as they were read.
    EXPECT_EQ(WrittenPresentation(read), bytes);
}

TEST(PresentationFixture, EveryCutOfTheFixturesFailsWithAnException)
{
    for (const char* name : {"layout2.zvp", "layout3.zvp"})
    {
        const std::string bytes = PresentationFixture(name);
        for (size_t length = 0; length < bytes.size(); ++length)
        {
            const std::string cut = bytes.substr(0, length);
            EXPECT_THROW(ReadPresentationBytes(cut), std::runtime_error) << name << " cut at " << length;
        }
    }
}
