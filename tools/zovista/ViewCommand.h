#pragma once

#include <string>
#include <vector>

// zovista view <project> [--mode m]: opens the project in the engine's window and
// runs frames until the window is closed.
int RunView(const std::vector<std::string>& arguments);
