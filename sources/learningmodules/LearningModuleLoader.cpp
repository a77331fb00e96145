#include "learningmodules/LearningModuleLoader.h"

#include "learningmodules/ControllerExercise.h"
#include "learningmodules/MenuExercise.h"
#include "learningmodules/MeshSelectionExercise.h"
#include "learningmodules/MultipleChoiceExercise.h"
#include "learningmodules/PromptExercise.h"
#include "learningmodules/ToolSelectionExercise.h"
#include "tqframework/logging/Logging.h"
#include "tqframework/tqfilesystem/FileSystem.h"

#include <boost/filesystem/path.hpp>
#include <pugixml.hpp>

#include <array>
#include <memory>
#include <utility>

namespace
{
// Most error lines begin with this indent.
constexpr const char* kIndent = "  ";

constexpr std::array<std::pair<const char*, TQ::VR::IController::Button>, 5> kButtonNames{{
    {"Menu", TQ::VR::IController::Menu},
    {"AdditionalButton", TQ::VR::IController::Secondary},
    {"Grip", TQ::VR::IController::Grip},
    {"Touchpad", TQ::VR::IController::Pad},
    {"Trigger", TQ::VR::IController::Trigger},
}};

// The attributes every exercise element has.
struct CommonAttributes
{
    std::string prompt;
    std::string explanation;
    int32_t points = 1;
};

CommonAttributes ReadCommon(const pugi::xml_node& element)
{
    CommonAttributes common;
    common.prompt = element.attribute("prompt").as_string();
    common.explanation = element.attribute("explanation").as_string();
    common.points = element.attribute("points").as_int(1);
    return common;
}

LearningModule::ExerciseInfo Entry(int32_t type, std::shared_ptr<IExercise> exercise)
{
    LearningModule::ExerciseInfo info;
    info.type = type;
    info.exercise = std::move(exercise);
    return info;
}

// Each reader makes one exercise of its element and appends its problems to the
// error text.
class ExerciseReader
{
public:
    ExerciseReader(IExerciseHost* host, std::string& errors) : m_host(host), m_errors(errors) {}

    LearningModule::ExerciseInfo Read(const pugi::xml_node& element)
    {
        const std::string name = element.name();
        if (name == "PromptExercise")
            return ReadPrompt(element);
        if (name == "MultipleChoiceExercise")
            return ReadMultipleChoice(element);
        if (name == "MenuExercise")
            return ReadMenu(element);
        if (name == "MeshSelectionExercise")
            return ReadMeshSelection(element);
        if (name == "ControllerExercise")
            return ReadController(element);
        if (name == "ToolSelectionExercise")
            return ReadToolSelection(element);
        m_errors += kIndent + name + " is not a recognized exercise type\n";
        return {};
    }

private:
    void UnknownChild(const pugi::xml_node& child, const char* exerciseType)
    {
        m_errors += kIndent + std::string(child.name()) + " is not a recognized " + exerciseType + " tag\n";
    }

    LearningModule::ExerciseInfo ReadPrompt(const pugi::xml_node& element)
    {
        const CommonAttributes common = ReadCommon(element);
        return Entry(ExerciseTypes::kPrompt,
                     std::make_shared<PromptExercise>(m_host, common.prompt, common.explanation, common.points));
    }

    LearningModule::ExerciseInfo ReadMeshSelection(const pugi::xml_node& element)
    {
        const CommonAttributes common = ReadCommon(element);
        return Entry(ExerciseTypes::kMeshSelection,
                     std::make_shared<MeshSelectionExercise>(m_host, common.prompt, common.explanation, common.points,
                                                             element.attribute("name").as_string()));
    }

    LearningModule::ExerciseInfo ReadMultipleChoice(const pugi::xml_node& element)
    {
        const CommonAttributes common = ReadCommon(element);
        std::vector<std::string> options;
        for (const pugi::xml_node& child : element.children())
        {
            if (std::string(child.name()) == "option")
                options.emplace_back(child.attribute("value").as_string());
            else
                UnknownChild(child, "MultipleChoiceExercise");
        }
        return Entry(ExerciseTypes::kMultipleChoice,
                     std::make_shared<MultipleChoiceExercise>(m_host, common.prompt, common.explanation,
                                                              common.points, std::move(options),
                                                              element.attribute("answer").as_string()));
    }

    LearningModule::ExerciseInfo ReadMenu(const pugi::xml_node& element)
    {
        const CommonAttributes common = ReadCommon(element);
        std::vector<MenuExercise::MenuEvent> events;
        for (const pugi::xml_node& child : element.children())
        {
            if (std::string(child.name()) != "event")
            {
                UnknownChild(child, "MenuExercise");
                continue;
            }
            MenuExercise::MenuEvent event;
            event.action = child.attribute("action").as_string();
            event.argument = child.attribute("argument").as_string();
            event.checked = child.attribute("checked").as_string();
            event.pressed = child.attribute("pressed").as_string();
            event.prompt = child.attribute("prompt").as_string();
            events.push_back(std::move(event));
        }
        return Entry(ExerciseTypes::kMenu, std::make_shared<MenuExercise>(m_host, common.prompt, common.explanation,
                                                                          common.points, std::move(events)));
    }

    LearningModule::ExerciseInfo ReadController(const pugi::xml_node& element)
    {
        const CommonAttributes common = ReadCommon(element);
        std::vector<ControllerExercise::ButtonAction> actions;
        for (const pugi::xml_node& child : element.children())
        {
            if (std::string(child.name()) != "button")
            {
                UnknownChild(child, "ControllerExercise");
                continue;
            }
            const std::string value = child.attribute("value").as_string();
            bool known = false;
            for (const auto& [name, button] : kButtonNames)
            {
                if (value != name)
                    continue;
                ControllerExercise::ButtonAction action;
                action.button = button;
                action.pressed = std::string(child.attribute("action").as_string()) != "untouch";
                actions.push_back(action);
                known = true;
                break;
            }
            if (!known)
                m_errors += kIndent + value + " is not a recognized button\n";
        }
        // An exercise without a valid button is still made: any press completes it.
        return Entry(ExerciseTypes::kController,
                     std::make_shared<ControllerExercise>(m_host, common.prompt, common.explanation, common.points,
                                                          std::move(actions)));
    }

    LearningModule::ExerciseInfo ReadToolSelection(const pugi::xml_node& element)
    {
        const CommonAttributes common = ReadCommon(element);
        std::string tool;
        std::string secondTool;
        for (const pugi::xml_node& child : element.children())
        {
            if (std::string(child.name()) != "tool")
            {
                UnknownChild(child, "ToolSelectionExercise");
                continue;
            }
            const std::string value = child.attribute("value").as_string();
            if (value.empty())
                m_errors += "The tool name entered is empty\n";
            // The first name is the tool; every later one replaces the second tool.
            if (tool.empty())
                tool = value;
            else
                secondTool = value;
        }
        if (tool.empty())
        {
            m_errors += "No valid tool found\n";
            return {};
        }
        return Entry(ExerciseTypes::kToolSelection,
                     std::make_shared<ToolSelectionExercise>(m_host, common.prompt, common.explanation,
                                                             common.points, tool, secondTool));
    }

    IExerciseHost* m_host;
    std::string& m_errors;
};
} // namespace

LearningModuleList LearningModuleLoader::LoadFromXML(const std::string& path)
{
    const boost::filesystem::path file(path);
    // Only a check that the file is there: pugixml reads it.
    const TQ::FileHandle handle = TQ::FileSystem::OpenFile(file, TQ::IFile::FILE_READ, TQ::Location::WorkingDir);
    if (path.empty() || !handle.Valid() || !TQ::FileSystem::IsFile(file, TQ::Location::WorkingDir))
    {
        LogMessage(LogError, "Missing file: %s", path.c_str());
        ZVLOG_LOCATION();
        m_errorMessage = "  The file is invalid";
        return {};
    }

    pugi::xml_document document;
    const pugi::xml_parse_result parsed = document.load_file(file.c_str());
    if (!parsed)
    {
        m_errorMessage = std::string(kIndent) + parsed.description();
        return {};
    }

    LearningModuleList modules;
    ExerciseReader reader(m_host, m_errorMessage);
    for (const pugi::xml_node& node : document.children())
    {
        if (std::string(node.name()) != "LearningModule")
        {
            m_errorMessage += kIndent + std::string(node.name()) + " is an invalid tag\n";
            continue;
        }
        LearningModule module(node.attribute("name").as_string());
        for (const pugi::xml_node& child : node.children())
        {
            const LearningModule::ExerciseInfo entry = reader.Read(child);
            if (entry.type != ExerciseTypes::kNone)
                module.AddExercise(entry);
        }
        // Kept even without exercises.
        modules.push_back(std::move(module));
    }
    return modules;
}
