#pragma once

#include <string>

// The names of the tools in the user's hands, as a tool-selection exercise checks
// them. Frame thread only.
class IExerciseToolchain
{
public:
    virtual ~IExerciseToolchain() = default;
    // The active tool of hand 0 and of hand 1; empty when the hand has none.
    virtual const std::string& GetPrimaryToolName() const = 0;
    virtual const std::string& GetSecondaryToolName() const = 0;
};
