#pragma once

#include "learningmodules/LearningModule.h"
#include "tqframework/tqfilesystem/FileHandle.h"

// The learning modules of a presentation: a 32-bit count, then each module's
// version, name and exercise entries (version, type id, then the type's body).
namespace TQSerialisation
{
// Replaces the list with the modules read; on a failure it keeps those read before.
// An entry whose type has no body is kept without an exercise, and the entries after
// it read on.
void ReadLearningModules(const TQ::FileHandle& file, LearningModuleList& modules);
void WriteLearningModules(const TQ::FileHandle& file, const LearningModuleList& modules);

// Refuses with std::invalid_argument a list that holds an entry whose exercise is
// missing or of another class than its type id names: checked before a file is
// opened or written, so that such a list leaves no half-written file behind.
void CheckLearningModulesWritable(const LearningModuleList& modules);
} // namespace TQSerialisation
