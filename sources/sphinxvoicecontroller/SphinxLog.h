#pragma once

namespace VoiceCmd
{
// Sends the speech library's warnings and errors to the engine's log as warnings
// and drops its progress messages, which it would otherwise print to the standard
// error stream. Process-wide; installing it again changes nothing.
void RouteSphinxLog();
} // namespace VoiceCmd
