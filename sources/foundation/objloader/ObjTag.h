#pragma once

#include <cstdint>
#include <string>
#include <vector>

// One "t" statement: a named list of integers, floats and strings.
struct ObjTag
{
    std::string name;
    std::vector<int32_t> ints;
    std::vector<float> floats;
    std::vector<std::string> strings;
};
