#pragma once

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
} // namespace MeshSelectorProjects
