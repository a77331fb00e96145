#pragma once

#include <string>
#include <vector>

// zovista link <text>: hands the text of a `zovista:` link to the engine that runs
// for this user. 0 when the engine took it; 1 with a message on standard error when
// none listens or none answers; 2 for wrong arguments.
int RunLink(const std::vector<std::string>& arguments);
