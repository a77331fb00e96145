#pragma once

#include "learningmodules/IExercise.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// Record versions: of a module, and of the multiple-choice exercise, whose version 2
// stores its points.
constexpr int32_t k_learningModuleVersion = 1;
constexpr int32_t k_mutipleChoiceExerciseVersion = 2;

// Exercise type ids as modules and presentation files store them.
namespace ExerciseTypes
{
constexpr int32_t kMenu = 0;
constexpr int32_t kMultipleChoice = 1;
constexpr int32_t kController = 2;
constexpr int32_t kPrompt = 3;
constexpr int32_t kMeshSelection = 4;
constexpr int32_t kToolSelection = 5;
// An entry for which no exercise was made; never added to a module.
constexpr int32_t kNone = 2048;
} // namespace ExerciseTypes

// A lesson: a named list of exercises, run in order. Copies share the exercises.
class LearningModule
{
public:
    struct ExerciseInfo
    {
        int32_t version = 1;
        int32_t type = ExerciseTypes::kNone;
        std::shared_ptr<IExercise> exercise;
    };

    LearningModule() = default;
    explicit LearningModule(std::string name) : m_name(std::move(name)) {}

    void AddExercise(const ExerciseInfo& info) { m_exercises.push_back(info); }
    std::vector<ExerciseInfo> GetExercises() const { return m_exercises; }
    std::string GetName() const { return m_name; }

    int32_t version = k_learningModuleVersion;

private:
    std::string m_name;
    std::vector<ExerciseInfo> m_exercises;
};

using LearningModuleList = std::vector<LearningModule>;
