#pragma once

#include <string>
#include <vector>

// zovista link <link>: hands a `zovista:` link to the engine that runs for this user.
// 0 when the engine took it (and for --help, which prints the usage), and for a room's
// link ("zovista:room:CODE") when the engine joins the room (said on standard output);
// 1 with a message on standard error when none listens or none answers, or when the
// room's lookup or join failed; 2 for wrong arguments and for a text that is not a
// link the engine acts on, which is not sent.
int RunLink(const std::vector<std::string>& arguments);
