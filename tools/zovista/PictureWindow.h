#pragma once

#include <glm/vec2.hpp>

class ExecutionDriver;
class VoxelProject;

// The window a picture of a project is drawn with. Data that fills only a little
// of its type (a 12-bit camera's values in a 16-bit file) shows as near black under
// the stored default window, so a picture takes the automatic window that the
// volume-action menu's auto button computes, from the data the picture's view
// shows, but with the empty voxels counted among the dimmest share it leaves dark:
// the sparse structures of a mostly empty volume keep their grey. Only the open
// project's render settings change; nothing is written to the project.

// Draws the picture's view off screen until the histogram that the automatic
// window is computed from has been read back and the window is in place. False
// when that did not happen within the draws given to it; the project's window is
// then left as it was.
bool ApplyAutomaticWindow(ExecutionDriver& driver, VoxelProject& project, glm::ivec2 size, float fieldOfView);

// A surface picture drawn at the render's default level in the automatic window
// leaves out all but the brightest structures. This draws the picture's view until
// a histogram of the values it shows has been read back, and puts the surface level
// of the current render where that histogram parts into the background and what
// stands out of it (in the channel where that is lowest). False when the render has
// no surface level or the histogram could not be read; the level is then left as
// it was.
bool ApplyAutomaticSurfaceLevel(ExecutionDriver& driver, VoxelProject& project, glm::ivec2 size, float fieldOfView);
