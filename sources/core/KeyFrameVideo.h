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
