#pragma once

#include "learningmodules/LearningModule.h"

#include <string>

class IExerciseHost;

// Reads lesson files: XML documents of top-level "LearningModule" elements, each
// holding its exercises in the order they are run. Lenient: what it does not know is
// reported in the error text and skipped, and the rest is still loaded.
class LearningModuleLoader
{
public:
    // The host is given to every exercise the loader makes; it is not owned.
    explicit LearningModuleLoader(IExerciseHost* host) : m_host(host) {}

    // Empty when the file is missing or is not well-formed XML; such a file replaces
    // the error text, while the problems of readable files add to it.
    LearningModuleList LoadFromXML(const std::string& path);
    std::string GetErrorMessage() const { return m_errorMessage; }

private:
    IExerciseHost* m_host = nullptr;
    std::string m_errorMessage;
};
