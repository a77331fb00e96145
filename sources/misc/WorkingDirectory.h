#pragma once

#include <string>

// The process's current working folder (UTF-8); empty when it cannot be determined.
std::string GetWorkingDirectory();
