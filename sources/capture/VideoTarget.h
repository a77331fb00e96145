#pragma once

#include <glm/vec2.hpp>

#include <string>

// Where a captured video goes and how large its frames are.

// The stem resolved in the user's videos folder, followed by nothing, 2, 3, ... :
// the first base whose "<base>.mp4" is not a file yet. The result has no ".mp4".
std::string ChooseFreeVideoBase(const std::string& stem);

// Whether a "videoCaptureMode" renders stereo panoramas: "Stereo for PC" or "Stereo for Phone".
bool IsStereoCaptureMode(const std::string& mode);

// From the settings: r = "videoCaptureResolution"; r by r when "videoCaptureMode" is
// "Stereo for PC" or "Stereo for Phone", else r * 16 / 9 by r (in integers).
glm::ivec2 VideoCaptureFrameSize();
