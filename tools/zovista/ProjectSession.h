#pragma once

#include <map>
#include <string>
#include <vector>

class ExecutionDriver;
class VoxelProject;

namespace TQ
{
class Camera;
}

// Steps that both the viewing and the rendering commands take with an engine the
// driver has started: open a project, run frames until it stands in the room with
// its first data streamed, choose how it is rendered and where the camera looks.

// Splits a command's arguments into its one project file and the values of the
// options it takes (each written "--name value"). False with the reason for an
// unknown option, a missing value, a second project or none.
bool ParseProjectArguments(const std::vector<std::string>& arguments, const std::vector<std::string>& valueOptions,
                           std::string& project, std::map<std::string, std::string>& values, std::string& error);

// False, with the message, when nothing stands at the project's path, or when the
// project there is read-only.
bool ProjectPathUsable(const std::string& project, std::string& error);

// Runs frames (on the driver's thread, in manual mode) until the project the
// application was asked to open is open and its coarsest block is on the graphics
// card or known to be unreadable. Null with the reason when it does not get there;
// a project that fails to open ends the wait at once.
VoxelProject* WaitForOpenProject(ExecutionDriver& driver, double timeoutSeconds, std::string& error);

// The message for a project whose opening failed; empty while it has not.
std::string DescribeFailedOpening(const VoxelProject& project);

// How many of the blocks the view asked for the project could not deliver.
int CountAbsentBlocks(VoxelProject& project);
// Whether a block of the shown time point is readable, or not tried yet: false when
// every one of them failed to read.
bool HasReadableBlocks(VoxelProject& project);

// The render modes the commands offer: "emission", "mip", "surface", "cinematic",
// "slice". False with the list of names for an unknown one.
bool SelectRenderMode(VoxelProject& project, const std::string& mode, std::string& error);
const char* RenderModeNames();
// Checks a mode's name before anything opens; the error names the modes.
bool CheckRenderModeName(const std::string& mode, std::string& error);

// Places the camera in front of the project, slightly above it, so that its whole
// box fills most of a picture with the given vertical field of view and aspect.
void AimCameraAtProject(TQ::Camera& camera, const VoxelProject& project, float fieldOfViewDegrees, float aspect);
