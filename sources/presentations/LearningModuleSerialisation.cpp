#include "presentations/LearningModuleSerialisation.h"

#include "presentations/ExerciseBodies.h"
#include "presentations/StoredFields.h"
#include "tqframework/tqfilesystem/TQSerialisation.h"

#include <cstddef>
#include <stdexcept>
#include <string>
#include <utility>

namespace TQSerialisation
{
namespace
{
// A module is at least its version, an empty name and an exercise count; an entry
// at least its version and type id.
constexpr size_t kModuleBytes = 4 + 4 + 4;
constexpr size_t kEntryBytes = 4 + 4;

LearningModule ReadModule(const TQ::FileHandle& file)
{
    int32_t version = 0;
    ReadInt(file, version);
    std::string name;
    ReadString(file, name);
    LearningModule module(std::move(name));
    module.version = version;
    const int32_t count = ReadStoredCount(file, kEntryBytes);
    for (int32_t i = 0; i < count; ++i)
    {
        LearningModule::ExerciseInfo info;
        ReadInt(file, info.version);
        ReadInt(file, info.type);
        info.exercise = ReadExerciseBody(file, info.type);
        module.AddExercise(info);
    }
    return module;
}

void WriteModule(const TQ::FileHandle& file, const LearningModule& module)
{
    WriteInt(file, module.version);
    WriteText(file, module.GetName());
    const std::vector<LearningModule::ExerciseInfo> exercises = module.GetExercises();
    WriteStoredCount(file, exercises.size());
    for (const LearningModule::ExerciseInfo& info : exercises)
    {
        WriteInt(file, info.version);
        WriteInt(file, info.type);
        WriteExerciseBody(file, info);
    }
}
} // namespace

void ReadLearningModules(const TQ::FileHandle& file, LearningModuleList& modules)
{
    modules.clear();
    const int32_t count = ReadStoredCount(file, kModuleBytes);
    modules.reserve(static_cast<size_t>(count));
    for (int32_t i = 0; i < count; ++i)
        modules.push_back(ReadModule(file));
}

void WriteLearningModules(const TQ::FileHandle& file, const LearningModuleList& modules)
{
    CheckLearningModulesWritable(modules);
    WriteStoredCount(file, modules.size());
    for (const LearningModule& module : modules)
        WriteModule(file, module);
}

void CheckLearningModulesWritable(const LearningModuleList& modules)
{
    for (const LearningModule& module : modules)
        for (const LearningModule::ExerciseInfo& info : module.GetExercises())
            if (!HoldsExerciseOfItsType(info))
                throw std::invalid_argument("Learning module \"" + module.GetName() + "\" holds an entry of type " +
                                            std::to_string(info.type) + " without an exercise of that type");
}
} // namespace TQSerialisation
