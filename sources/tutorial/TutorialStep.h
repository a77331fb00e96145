#pragma once

#include <cstdint>
#include <map>
#include <string>

// One step of the tutorial script.
struct TutorialStep
{
    // Names the step for the script's author only.
    std::string name;
    // Shown while the step is current; empty shows nothing.
    std::string text;
    // The event that ends the step; empty: no event does.
    std::string endEvent;
    // Milliseconds after which the step ends by itself; 0: never.
    int32_t duration = 0;
    // Yes/no switches that the tools read while the step is current.
    std::map<std::string, bool> variables;
};
