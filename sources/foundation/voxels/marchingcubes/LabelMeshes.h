#pragma once

#include <cstdint>
#include <memory>
#include <vector>

namespace MarchingCubes
{
class LabelResults;
struct TriangleMesh;

// The deposits of one label welded into one indexed mesh: vertices shared across
// rasters by their key and numbered in ascending key order. With components set
// the connected components are labelled as well. An empty label gives an empty
// mesh. Called once every deposit of the creation is done.
std::shared_ptr<TriangleMesh> BuildLabelMesh(const LabelResults& results, bool components, int32_t label);
// The same, reduced to about a third of its triangles by quadric edge collapse
// before the components are labelled.
std::shared_ptr<TriangleMesh> BuildSimplifiedLabelMesh(const LabelResults& results, bool components,
                                                       int32_t label);

// Labels the connected components of the mesh's triangles; a component of at
// least 100 vertices and 100 triangles is kept and listed, in ascending root order.
void LabelConnectedComponents(TriangleMesh& mesh);
// One mesh per kept component, in the order of the mesh's component lists, with
// its own vertex numbering and bounds.
std::vector<std::shared_ptr<TriangleMesh>> SplitConnectedComponents(const TriangleMesh& mesh);
} // namespace MarchingCubes
