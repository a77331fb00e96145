#pragma once

#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include <map>

// Enters node `index` of a complete tree with childCount children per node as
// (cell x, cell y, cell z, depth), then its children 8n+1.. in heap order, as long
// as a node's first child number stays below limit. Children beyond the eighth
// have no octant and get the cell (-1000, -1000, -1000).
void FillTable(int childCount, std::map<int, glm::ivec4>& table, int index, int depth, glm::ivec3 position, int limit);
