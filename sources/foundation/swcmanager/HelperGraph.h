#pragma once

#include <boost/graph/adjacency_list.hpp>

#include "foundation/voxels/autoannotation/autocounting/KdTree.h"

// The graph of assisted tracing: vertex k is helper node k of the nodes it was built
// over, every edge carries its length. Parallel edges are allowed. A built graph is
// never changed: a search keeps the one it started with while a new one replaces it.
struct HelperGraph
{
    using Graph = boost::adjacency_list<boost::vecS, boost::vecS, boost::undirectedS, boost::no_property,
                                        boost::property<boost::edge_weight_t, double>, boost::no_property,
                                        boost::listS>;
    Graph graph;
    // The helper nodes as they were when the graph was built.
    pointVec nodes;
};
