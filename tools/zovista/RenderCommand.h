#pragma once

#include <string>
#include <vector>

// zovista render <project> --out <png> [--size WxH] [--mode m]: opens the project
// without showing a window, waits until its view has streamed and writes one
// picture of it, rendered off screen.
int RunRender(const std::vector<std::string>& arguments);
