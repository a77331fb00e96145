#include "presentations/ExerciseBodies.h"

#include "learningmodules/ControllerExercise.h"
#include "learningmodules/MenuExercise.h"
#include "learningmodules/MeshSelectionExercise.h"
#include "learningmodules/MultipleChoiceExercise.h"
#include "learningmodules/PromptExercise.h"
#include "learningmodules/ToolSelectionExercise.h"
#include "narration/NarrationFileSerialisation.h"
#include "presentations/StoredFields.h"
#include "tqframework/tqfilesystem/TQSerialisation.h"

#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace TQSerialisation
{
namespace
{
// The smallest stored sizes of list elements: a menu event is five strings, a
// controller button its version, button and pressed byte.
constexpr size_t kMenuEventBytes = 5 * 4;
constexpr size_t kButtonBytes = 4 + 4 + 1;

std::string ReadText(const TQ::FileHandle& file)
{
    std::string text;
    ReadString(file, text);
    return text;
}

int32_t ReadInt32(const TQ::FileHandle& file)
{
    int32_t value = 0;
    ReadInt(file, value);
    return value;
}

// Prompt, explanation and points, in the order that most bodies keep them.
void ReadCommonFields(const TQ::FileHandle& file, IExercise& exercise)
{
    exercise.SetPrompt(ReadText(file));
    exercise.SetExplanation(ReadText(file));
    exercise.SetPoints(ReadInt32(file));
}

void WriteCommonFields(const TQ::FileHandle& file, const IExercise& exercise)
{
    WriteText(file, exercise.GetPrompt());
    WriteText(file, exercise.GetExplanation());
    WriteInt(file, exercise.GetPoints());
}

void ReadBody(const TQ::FileHandle& file, MenuExercise& exercise)
{
    ReadCommonFields(file, exercise);
    std::vector<MenuExercise::MenuEvent> events(static_cast<size_t>(ReadStoredCount(file, kMenuEventBytes)));
    for (MenuExercise::MenuEvent& event : events)
    {
        event.action = ReadText(file);
        event.argument = ReadText(file);
        event.checked = ReadText(file);
        event.pressed = ReadText(file);
        event.prompt = ReadText(file);
    }
    exercise.SetEvents(std::move(events));
}

void WriteBody(const TQ::FileHandle& file, const MenuExercise& exercise)
{
    WriteCommonFields(file, exercise);
    const std::vector<MenuExercise::MenuEvent>& events = exercise.GetEvents();
    WriteStoredCount(file, events.size());
    for (const MenuExercise::MenuEvent& event : events)
    {
        WriteText(file, event.action);
        WriteText(file, event.argument);
        WriteText(file, event.checked);
        WriteText(file, event.pressed);
        WriteText(file, event.prompt);
    }
}

// Version 1 of this body has no points: such an exercise is worth one point.
void ReadBody(const TQ::FileHandle& file, MultipleChoiceExercise& exercise)
{
    exercise.SetPrompt(ReadText(file));
    exercise.SetExplanation(ReadText(file));
    std::vector<std::string> options;
    ReadStringList(file, options);
    exercise.SetOptions(std::move(options));
    exercise.SetPoints(exercise.GetVersion() >= 2 ? ReadInt32(file) : 1);
    exercise.SetAnswer(ReadText(file));
}

void WriteBody(const TQ::FileHandle& file, const MultipleChoiceExercise& exercise)
{
    WriteText(file, exercise.GetPrompt());
    WriteText(file, exercise.GetExplanation());
    WriteStringList(file, exercise.GetOptions());
    if (exercise.GetVersion() >= 2)
        WriteInt(file, exercise.GetPoints());
    WriteText(file, exercise.GetAnswer());
}

// This body keeps its points before its explanation.
void ReadBody(const TQ::FileHandle& file, ControllerExercise& exercise)
{
    exercise.SetPrompt(ReadText(file));
    exercise.SetPoints(ReadInt32(file));
    exercise.SetExplanation(ReadText(file));
    std::vector<ControllerExercise::ButtonAction> actions(static_cast<size_t>(ReadStoredCount(file, kButtonBytes)));
    for (ControllerExercise::ButtonAction& action : actions)
    {
        action.version = ReadInt32(file);
        action.button = static_cast<TQ::VR::IController::Button>(ReadInt32(file));
        ReadBool(file, action.pressed);
    }
    exercise.SetButtonActions(std::move(actions));
}

void WriteBody(const TQ::FileHandle& file, const ControllerExercise& exercise)
{
    WriteText(file, exercise.GetPrompt());
    WriteInt(file, exercise.GetPoints());
    WriteText(file, exercise.GetExplanation());
    const std::vector<ControllerExercise::ButtonAction>& actions = exercise.GetButtonActions();
    WriteStoredCount(file, actions.size());
    for (const ControllerExercise::ButtonAction& action : actions)
    {
        WriteInt(file, action.version);
        WriteInt(file, static_cast<int32_t>(action.button));
        WriteBool(file, action.pressed);
    }
}

void ReadBody(const TQ::FileHandle& file, PromptExercise& exercise)
{
    ReadCommonFields(file, exercise);
}

void WriteBody(const TQ::FileHandle& file, const PromptExercise& exercise)
{
    WriteCommonFields(file, exercise);
}

void ReadBody(const TQ::FileHandle& file, MeshSelectionExercise& exercise)
{
    ReadCommonFields(file, exercise);
    exercise.SetMeshName(ReadText(file));
}

void WriteBody(const TQ::FileHandle& file, const MeshSelectionExercise& exercise)
{
    WriteCommonFields(file, exercise);
    WriteText(file, exercise.GetMeshName());
}

// This body keeps neither explanation nor points: they stay at the class's defaults.
void ReadBody(const TQ::FileHandle& file, ToolSelectionExercise& exercise)
{
    exercise.SetPrompt(ReadText(file));
    std::string toolName = ReadText(file);
    std::string secondToolName = ReadText(file);
    exercise.SetToolNames(std::move(toolName), std::move(secondToolName));
}

void WriteBody(const TQ::FileHandle& file, const ToolSelectionExercise& exercise)
{
    WriteText(file, exercise.GetPrompt());
    WriteText(file, exercise.GetToolName());
    WriteText(file, exercise.GetSecondToolName());
}

template <typename Exercise>
std::shared_ptr<IExercise> Read(const TQ::FileHandle& file)
{
    auto exercise = std::make_shared<Exercise>();
    exercise->SetVersion(ReadInt32(file));
    ReadBody(file, *exercise);
    return exercise;
}

template <typename Exercise>
void Write(const TQ::FileHandle& file, const IExercise& exercise)
{
    WriteInt(file, exercise.GetVersion());
    WriteBody(file, dynamic_cast<const Exercise&>(exercise));
}

template <typename Exercise>
bool Holds(const LearningModule::ExerciseInfo& info)
{
    return dynamic_cast<const Exercise*>(info.exercise.get()) != nullptr;
}
} // namespace

bool HasExerciseBody(int32_t type)
{
    return type >= ExerciseTypes::kMenu && type <= ExerciseTypes::kToolSelection;
}

std::shared_ptr<IExercise> ReadExerciseBody(const TQ::FileHandle& file, int32_t type)
{
    switch (type)
    {
    case ExerciseTypes::kMenu: return Read<MenuExercise>(file);
    case ExerciseTypes::kMultipleChoice: return Read<MultipleChoiceExercise>(file);
    case ExerciseTypes::kController: return Read<ControllerExercise>(file);
    case ExerciseTypes::kPrompt: return Read<PromptExercise>(file);
    case ExerciseTypes::kMeshSelection: return Read<MeshSelectionExercise>(file);
    case ExerciseTypes::kToolSelection: return Read<ToolSelectionExercise>(file);
    default: return nullptr;
    }
}

bool HoldsExerciseOfItsType(const LearningModule::ExerciseInfo& info)
{
    switch (info.type)
    {
    case ExerciseTypes::kMenu: return Holds<MenuExercise>(info);
    case ExerciseTypes::kMultipleChoice: return Holds<MultipleChoiceExercise>(info);
    case ExerciseTypes::kController: return Holds<ControllerExercise>(info);
    case ExerciseTypes::kPrompt: return Holds<PromptExercise>(info);
    case ExerciseTypes::kMeshSelection: return Holds<MeshSelectionExercise>(info);
    case ExerciseTypes::kToolSelection: return Holds<ToolSelectionExercise>(info);
    default: return true;
    }
}

void WriteExerciseBody(const TQ::FileHandle& file, const LearningModule::ExerciseInfo& info)
{
    if (!HasExerciseBody(info.type))
        return;
    if (!HoldsExerciseOfItsType(info))
        throw std::invalid_argument("Exercise entry of type " + std::to_string(info.type) +
                                    " holds no exercise of that type");
    const IExercise& exercise = *info.exercise;
    switch (info.type)
    {
    case ExerciseTypes::kMenu: return Write<MenuExercise>(file, exercise);
    case ExerciseTypes::kMultipleChoice: return Write<MultipleChoiceExercise>(file, exercise);
    case ExerciseTypes::kController: return Write<ControllerExercise>(file, exercise);
    case ExerciseTypes::kPrompt: return Write<PromptExercise>(file, exercise);
    case ExerciseTypes::kMeshSelection: return Write<MeshSelectionExercise>(file, exercise);
    default: return Write<ToolSelectionExercise>(file, exercise);
    }
}
} // namespace TQSerialisation
