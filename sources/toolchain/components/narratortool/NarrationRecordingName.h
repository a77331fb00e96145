#pragma once

#include <string>

class Core;

// The name a new narration recording gets: the shown teleprompter's current script,
// else the current project's name, else the player's time stamp. Script and project
// names are reduced to one file-name component first; one left empty falls through.
std::string NarrationRecordingName(const Core* core);
