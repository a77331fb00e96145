#pragma once

// Keeps the sound libraries' own messages off the terminal: OpenAL's log is turned
// off unless the user set ALSOFT_LOGLEVEL, and libasound's errors (a machine without
// a sound card gives several for every device it looks at) go to the engine's log at
// information level. Call before the first use of either library; later calls do
// nothing.
void RouteAudioLibraryMessages();
