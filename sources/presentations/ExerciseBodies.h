#pragma once

#include "learningmodules/LearningModule.h"
#include "tqframework/tqfilesystem/FileHandle.h"

#include <cstdint>
#include <memory>

// The stored body of each exercise type, as learning modules keep them inside a
// presentation. Every body begins with the exercise's own 32-bit version; the
// fields after it depend on the type (and, for multiple choice, on that version).
namespace TQSerialisation
{
// True for the type ids that have a body (0 to 5).
bool HasExerciseBody(int32_t type);

// A new exercise of the type in its default state, filled from the body at the
// file's position; null, with nothing read, for a type without a body.
std::shared_ptr<IExercise> ReadExerciseBody(const TQ::FileHandle& file, int32_t type);

// True when the entry can be written: a type without a body, or an exercise of the
// class that its type id names.
bool HoldsExerciseOfItsType(const LearningModule::ExerciseInfo& info);

// Writes the body of the entry's exercise; nothing for a type without a body. An
// entry that does not hold an exercise of its type is refused with
// std::invalid_argument before anything is written.
void WriteExerciseBody(const TQ::FileHandle& file, const LearningModule::ExerciseInfo& info);
} // namespace TQSerialisation
