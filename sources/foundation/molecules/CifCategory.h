#pragma once

#include <functional>
#include <string>
#include <vector>

// A category that a reader of CIF text asked for: its callback runs once for each
// occurrence of the category, after the categories it depends on were seen in the
// same data block.
struct CifCategory
{
    std::string m_name;
    std::function<void()> m_callback;
    // Lowercase names of categories registered before this one.
    std::vector<std::string> m_dependencies;
};
