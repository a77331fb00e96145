#pragma once

#include "tqframework/tqvr/IController.h"

#include <glm/vec3.hpp>

#include <utility>

class Core;
class VoxelProject;

// The two opened projects whose surfaces the mesh selector and its mover work on:
// the current project, and the other one. While the attached project is the current
// one, the other is the first-opened project, so that no project is handled twice
// and both stay reachable.
namespace MeshSelectorProjects
{
VoxelProject* Current(const Core* core);
// Null while only one project is open.
VoxelProject* Other(const Core* core);
// The current project has no surface and none is loading or being made: the mesh
// tools have nothing to work on. False without a current project.
bool LacksSurfaces(const Core* core);
// Where a controller's pointing ray starts in the world and where it points: its tip
// and its negated z axis, carried into the world.
std::pair<glm::vec3, glm::vec3> PointerRay(const Core* core, const TQ::VR::IController& controller);
} // namespace MeshSelectorProjects
