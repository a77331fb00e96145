#pragma once

#include <string>
#include <vector>

// zovista convert [<input>...] --out <folder> [--name <name>]: converts image
// files into a project. Returns the process's exit code.
int RunConvert(const std::vector<std::string>& arguments);
