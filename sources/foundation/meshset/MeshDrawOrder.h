#pragma once

class SurfaceMesh;

// The draw order of a set's stored meshes: opaque meshes (opacity exactly 1) first,
// the one whose box centre lies farther from the head first; then every other mesh,
// also those of opacity 0, the one whose box lies farther first, so translucent
// surfaces draw back to front. A strict weak ordering.
struct MeshDrawOrder
{
    bool operator()(const SurfaceMesh& a, const SurfaceMesh& b) const;
};
