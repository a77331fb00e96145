#include "learningmodules/LearningModuleLoader.h"

#include "learningmodules/ControllerExercise.h"
#include "learningmodules/FakeExerciseHost.h"
#include "learningmodules/MenuExercise.h"
#include "learningmodules/MeshSelectionExercise.h"
#include "learningmodules/MultipleChoiceExercise.h"
#include "learningmodules/PromptExercise.h"
#include "learningmodules/ToolSelectionExercise.h"
#include "support/LogCapture.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <boost/filesystem/operations.hpp>

#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace
{
using TQ::VR::IController;

std::string Fixture(const std::string& name)
{
    return std::string(ZV_LEARNING_FIXTURES) + "/" + name;
}

template <class T>
std::shared_ptr<T> As(const LearningModule& module, size_t index)
{
    const std::vector<LearningModule::ExerciseInfo> exercises = module.GetExercises();
    if (index >= exercises.size())
        return nullptr;
    return std::dynamic_pointer_cast<T>(exercises[index].exercise);
}

class LearningModuleLoaderTest : public ::testing::Test
{
protected:
    std::string Write(const std::string& text, const std::string& name = "lesson.xml")
    {
        const boost::filesystem::path path = m_dir / name;
        std::ofstream(path.string(), std::ios::binary) << text;
        return path.string();
    }

    ZvTest::FakeExerciseHost m_host;
    LearningModuleLoader m_loader{&m_host};
    ZvTest::TempDir m_dir;
};

TEST_F(LearningModuleLoaderTest, ReadsEveryExerciseTypeOfAHandWrittenLesson)
{
    const LearningModuleList modules = m_loader.LoadFromXML(Fixture("Lessons.xml"));
    EXPECT_EQ(m_loader.GetErrorMessage(), "");
    ASSERT_EQ(modules.size(), 2u);
    EXPECT_EQ(modules[1].GetName(), "Second lesson");
    EXPECT_EQ(modules[1].GetExercises().size(), 1u);

    const LearningModule& basics = modules[0];
    EXPECT_EQ(basics.GetName(), "Basics");
    EXPECT_EQ(basics.version, k_learningModuleVersion);
    const std::vector<LearningModule::ExerciseInfo> exercises = basics.GetExercises();
    ASSERT_EQ(exercises.size(), 6u);
    const std::vector<int32_t> types = {ExerciseTypes::kPrompt,        ExerciseTypes::kMultipleChoice,
                                        ExerciseTypes::kMenu,          ExerciseTypes::kMeshSelection,
                                        ExerciseTypes::kController,    ExerciseTypes::kToolSelection};
    for (size_t i = 0; i < exercises.size(); ++i)
    {
        EXPECT_EQ(exercises[i].type, types[i]) << i;
        EXPECT_EQ(exercises[i].version, 1) << i;
    }

    const auto prompt = As<PromptExercise>(basics, 0);
    ASSERT_NE(prompt, nullptr);
    EXPECT_EQ(prompt->GetPrompt(), "Welcome to the room");
    EXPECT_EQ(prompt->GetExplanation(), "Read the welcome panel");
    EXPECT_EQ(prompt->GetPoints(), 2);

    const auto question = As<MultipleChoiceExercise>(basics, 1);
    ASSERT_NE(question, nullptr);
    EXPECT_EQ(question->GetOptions(), (std::vector<std::string>{"Frontal", "Parietal", "Occipital & temporal"}));
    EXPECT_EQ(question->GetAnswer(), "Frontal");
    EXPECT_EQ(question->GetPoints(), 3);
    EXPECT_EQ(question->GetVersion(), k_mutipleChoiceExerciseVersion);

    const auto menu = As<MenuExercise>(basics, 2);
    ASSERT_NE(menu, nullptr);
    ASSERT_EQ(menu->GetEvents().size(), 2u);
    const MenuExercise::MenuEvent& toggle = menu->GetEvents()[1];
    EXPECT_EQ(toggle.action, "toggle");
    EXPECT_EQ(toggle.argument, "shadows");
    EXPECT_EQ(toggle.checked, "true");
    EXPECT_EQ(toggle.pressed, "false");
    EXPECT_EQ(toggle.prompt, "Turn shadows on");
    EXPECT_EQ(menu->GetEvents()[0].checked, "");
    // "points" absent: one point.
    EXPECT_EQ(menu->GetPoints(), 1);

    const auto mesh = As<MeshSelectionExercise>(basics, 3);
    ASSERT_NE(mesh, nullptr);
    EXPECT_EQ(mesh->GetMeshName(), "Hippocampus L");

    const auto chord = As<ControllerExercise>(basics, 4);
    ASSERT_NE(chord, nullptr);
    ASSERT_EQ(chord->GetButtonActions().size(), 2u);
    EXPECT_EQ(chord->GetButtonActions()[0].button, IController::Trigger);
    EXPECT_TRUE(chord->GetButtonActions()[0].pressed);
    EXPECT_EQ(chord->GetButtonActions()[1].button, IController::Grip);
    EXPECT_FALSE(chord->GetButtonActions()[1].pressed);
    EXPECT_EQ(chord->GetPoints(), 5);

    const auto tools = As<ToolSelectionExercise>(basics, 5);
    ASSERT_NE(tools, nullptr);
    EXPECT_EQ(tools->GetToolName(), "Measuring Tool");
    EXPECT_EQ(tools->GetSecondToolName(), "Cut Plane");

    // The exercises reach the application through the loader's host.
    chord->Init(nullptr);
    chord->Update(0.0f);
    EXPECT_TRUE(m_host.messages.empty());
    tools->Update(0.0f);
    EXPECT_EQ(m_host.LastMessage().text, "Take the ruler and the cut plane");
}

TEST_F(LearningModuleLoaderTest, ReadsLessonsThatOtherProgramsWrote)
{
    // Python's ElementTree with its default settings, and the same lesson in UTF-16
    // with a byte-order mark and CRLF lines, as Windows tools save it.
    for (const char* name : {"ElementTree.xml", "Utf16Windows.xml"})
    {
        SCOPED_TRACE(name);
        LearningModuleLoader loader(&m_host);
        const LearningModuleList modules = loader.LoadFromXML(Fixture(name));
        EXPECT_EQ(loader.GetErrorMessage(), "");
        ASSERT_EQ(modules.size(), 1u);
        EXPECT_EQ(modules[0].GetName(), "Written by ElementTree");
        const auto question = As<MultipleChoiceExercise>(modules[0], 0);
        ASSERT_NE(question, nullptr);
        EXPECT_EQ(question->GetPrompt(), "Gr\xC3\xB6\xC3\x9F" "e?");
        EXPECT_EQ(question->GetOptions(), (std::vector<std::string>{"Klein", "Gro\xC3\x9F"}));
        EXPECT_EQ(question->GetAnswer(), "Gro\xC3\x9F");
        EXPECT_EQ(question->GetPoints(), 16);
        const auto chord = As<ControllerExercise>(modules[0], 1);
        ASSERT_NE(chord, nullptr);
        ASSERT_EQ(chord->GetButtonActions().size(), 1u);
        EXPECT_EQ(chord->GetButtonActions()[0].button, IController::Menu);
    }
}

TEST_F(LearningModuleLoaderTest, ReportsWhatItDoesNotKnowAndLoadsTheRest)
{
    struct Case
    {
        const char* what;
        std::string xml;
        size_t modules;
        size_t exercises; // of the first module
        std::string errors;
    };
    const std::vector<Case> cases = {
        {"a wrapper element", "<Lessons><LearningModule name='a'/></Lessons>", 0, 0, "  Lessons is an invalid tag\n"},
        {"an empty module", "<LearningModule name='a'/>", 1, 0, ""},
        {"an unknown exercise",
         "<LearningModule><QuizExercise/><PromptExercise/></LearningModule>", 1, 1,
         "  QuizExercise is not a recognized exercise type\n"},
        {"a text child of a module", "<LearningModule>hello<PromptExercise/></LearningModule>", 1, 1,
         "   is not a recognized exercise type\n"},
        {"unknown children of the exercises",
         "<LearningModule><MenuExercise><event/><step/></MenuExercise>"
         "<MultipleChoiceExercise><option value='x'/><choice/></MultipleChoiceExercise>"
         "<ControllerExercise><button value='Menu'/><key/></ControllerExercise>"
         "<ToolSelectionExercise><tool value='A'/><hand/></ToolSelectionExercise></LearningModule>",
         1, 4,
         "  step is not a recognized MenuExercise tag\n  choice is not a recognized MultipleChoiceExercise tag\n"
         "  key is not a recognized ControllerExercise tag\n  hand is not a recognized ToolSelectionExercise tag\n"},
        {"children of prompt and mesh exercises are ignored",
         "<LearningModule><PromptExercise><x/></PromptExercise><MeshSelectionExercise><y/>"
         "</MeshSelectionExercise></LearningModule>",
         1, 2, ""},
        {"button names are case-sensitive",
         "<LearningModule><ControllerExercise><button value='Trigger'/><button value='trigger'/>"
         "</ControllerExercise></LearningModule>",
         1, 1, "  trigger is not a recognized button\n"},
        {"no tool", "<LearningModule><ToolSelectionExercise/></LearningModule>", 1, 0, "No valid tool found\n"},
        {"only empty tools", "<LearningModule><ToolSelectionExercise><tool value=''/></ToolSelectionExercise>"
                             "</LearningModule>",
         1, 0, "The tool name entered is empty\nNo valid tool found\n"},
        {"two modules", "<LearningModule name='1'/><LearningModule name='2'><PromptExercise/></LearningModule>", 2, 0,
         ""},
        {"comments and a declaration are skipped",
         "<?xml version='1.0'?><!-- lesson --><LearningModule><!-- c --><PromptExercise/></LearningModule>", 1, 1,
         ""},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        LearningModuleLoader loader(&m_host);
        const LearningModuleList modules = loader.LoadFromXML(Write(c.xml));
        EXPECT_EQ(loader.GetErrorMessage(), c.errors);
        ASSERT_EQ(modules.size(), c.modules);
        if (c.modules > 0)
        {
            EXPECT_EQ(modules[0].GetExercises().size(), c.exercises);
        }
    }
}

TEST_F(LearningModuleLoaderTest, ReadsPointsAsPugixmlReadsIntegers)
{
    const std::vector<std::pair<std::string, int32_t>> cases = {
        {"", 0},        {"0x10", 16},      {" 7", 7},           {"-3", -3},
        {"12abc", 12},  {"abc", 0},        {"99999999999", 2147483647}, {"-99999999999", -2147483647 - 1},
    };
    for (const auto& [text, points] : cases)
    {
        SCOPED_TRACE("'" + text + "'");
        const LearningModuleList modules =
            m_loader.LoadFromXML(Write("<LearningModule><PromptExercise points='" + text + "'/></LearningModule>"));
        ASSERT_EQ(modules.size(), 1u);
        ASSERT_EQ(modules[0].GetExercises().size(), 1u);
        EXPECT_EQ(modules[0].GetExercises()[0].exercise->GetPoints(), points);
    }
}

TEST_F(LearningModuleLoaderTest, TheFirstToolIsTheToolAndTheLastLaterOneTheSecond)
{
    struct Case
    {
        std::vector<std::string> values;
        std::string tool;
        std::string second;
        std::string errors;
    };
    const std::vector<Case> cases = {
        {{"A", "", "B"}, "A", "B", "The tool name entered is empty\n"},
        {{"A", "B", ""}, "A", "", "The tool name entered is empty\n"},
        {{"", "A"}, "A", "", "The tool name entered is empty\n"},
        {{"A", "B", "C"}, "A", "C", ""},
        {{"A"}, "A", "", ""},
    };
    for (const Case& c : cases)
    {
        std::string xml = "<LearningModule><ToolSelectionExercise>";
        for (const std::string& value : c.values)
            xml += "<tool value='" + value + "'/>";
        xml += "</ToolSelectionExercise></LearningModule>";
        SCOPED_TRACE(xml);
        LearningModuleLoader loader(&m_host);
        const LearningModuleList modules = loader.LoadFromXML(Write(xml));
        EXPECT_EQ(loader.GetErrorMessage(), c.errors);
        ASSERT_EQ(modules.size(), 1u);
        const auto tools = As<ToolSelectionExercise>(modules[0], 0);
        ASSERT_NE(tools, nullptr);
        EXPECT_EQ(tools->GetToolName(), c.tool);
        EXPECT_EQ(tools->GetSecondToolName(), c.second);
    }
}

TEST_F(LearningModuleLoaderTest, AMissingOrBrokenFileGivesNothingAndReplacesTheErrors)
{
    const std::string unknown = Write("<LearningModule><Quiz/></LearningModule>");
    m_loader.LoadFromXML(unknown);
    m_loader.LoadFromXML(unknown);
    // The lines of several loads accumulate.
    EXPECT_EQ(m_loader.GetErrorMessage(),
              "  Quiz is not a recognized exercise type\n  Quiz is not a recognized exercise type\n");

    const std::string missing = (m_dir / "missing.xml").string();
    for (const std::string& path : {missing, std::string(), m_dir.Path().string()})
    {
        SCOPED_TRACE("'" + path + "'");
        ZvTest::LogCapture log;
        m_loader.LoadFromXML(unknown);
        EXPECT_TRUE(m_loader.LoadFromXML(path).empty());
        EXPECT_EQ(m_loader.GetErrorMessage(), "  The file is invalid");
        EXPECT_TRUE(log.Contains("E: Missing file: " + path)) << log.Text();
        EXPECT_TRUE(log.Contains("line:")) << log.Text();
    }

    const std::vector<std::string> broken = {"<LearningModule>", "<LearningModule name='a></LearningModule>", "",
                                             "<LearningModule></Other>"};
    for (const std::string& xml : broken)
    {
        SCOPED_TRACE(xml);
        m_loader.LoadFromXML(unknown);
        EXPECT_TRUE(m_loader.LoadFromXML(Write(xml)).empty());
        const std::string errors = m_loader.GetErrorMessage();
        ASSERT_GT(errors.size(), 2u);
        EXPECT_EQ(errors.substr(0, 2), "  ");
        EXPECT_EQ(errors.find("Quiz"), std::string::npos);
    }
    // pugixml's own words.
    m_loader.LoadFromXML(Write("<LearningModule>"));
    EXPECT_EQ(m_loader.GetErrorMessage(), "  Start-end tags mismatch");
}
} // namespace
