#pragma once

#include <glm/vec2.hpp>

#include <cstdint>
#include <string>

class Core;

// Records a key-frame video: the capture manager gets a video receiver for
// <name>.mp4 at the size, and the key-frame manager starts capturing on the next
// frame. A duration of 2147483647 ms runs until the receiver's end time is set.
// False when Core has no capture or key-frame manager.
bool StartKeyFrameVideo(Core& core, const std::string& name, glm::ivec2 size, int32_t durationMs);

// Records the user's key frames from the start to the end of the last one as
// "<project name><date and time>.mp4" in the user's videos folder (with 2, 3, ...
// after the name when that file exists), at the size the capture settings give:
// playback stops, the markers are cleared and the time goes to 0. The project's
// name comes from files and peers, so it is reduced to one file-name component; a
// path that still leaves the videos folder starts nothing and is logged. False when
// nothing was started.
bool RecordKeyFrameSequence(Core& core);

// The file the sequence would be written to (without ".mp4"), or empty when the
// name does not resolve inside the user's videos folder.
std::string KeyFrameSequencePath(const std::string& projectName, const std::string& stamp);
