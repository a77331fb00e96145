#pragma once

#include <boost/graph/adjacency_list.hpp>

// The graph of assisted tracing: vertex k is helper node k, every edge carries
// its length. Parallel edges are allowed.
struct HelperGraph
{
    using Graph = boost::adjacency_list<boost::vecS, boost::vecS, boost::undirectedS, boost::no_property,
                                        boost::property<boost::edge_weight_t, double>, boost::no_property,
                                        boost::listS>;
    Graph graph;
};
