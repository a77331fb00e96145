#pragma once

#include <string>
#include <vector>

// zovista render <project> --out <png> [--size WxH] [--mode m]: opens the project
// without showing a window, waits until its view has streamed and writes one
// picture of it, rendered off screen.
// Ends with 0 when the picture shows every block it needed, with
// kRenderBlocksUnread when it was written without blocks that could not be read,
// and with 1 (writing no picture) on a failure or when no block could be read.
int RunRender(const std::vector<std::string>& arguments);

constexpr int kRenderBlocksUnread = 3;
