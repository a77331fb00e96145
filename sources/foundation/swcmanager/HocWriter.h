#pragma once

#include "foundation/swcmanager/HocSection.h"
#include "foundation/swcmanager/swcgraph/SWCP.h"

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace boost::filesystem
{
class path;
}

// Cuts a copy of a skeleton into hoc sections and writes them as a NEURON hoc
// file. A section ends at every branch vertex (three or more neighbours), at
// every vertex whose type differs from the section's, and at every end vertex;
// the sections that continue after a branch name the section ending there as
// their parent. Walks start at the end vertex with the largest id left. Edges
// whose ends are not both vertices of the graph are left out of the cut.
class HocWriter
{
public:
    // Keeps the graph, reads the type names and cuts the sections.
    explicit HocWriter(SWCP::Graph graph);
    HocWriter(const HocWriter&) = delete;
    HocWriter& operator=(const HocWriter&) = delete;

    // The type's name in "swcTypes" as a hoc identifier, or "Unknown".
    std::string GetTypeName(int32_t type) const;
    // The sections in file order; every parent precedes its children.
    const std::vector<HocSectionPtr>& GetSections() const { return m_sections; }

    // Writes the file (CR LF line ends) with each point's SWC id in a comment; a
    // point whose vertex has no SWC id is listed with 0. False (logged) when the
    // file cannot be created or written.
    bool Write(const boost::filesystem::path& path, const std::string& projectName,
               const std::map<int64_t, int64_t>& swcIds);

private:
    void BuildSections();

    SWCP::Graph m_graph;
    std::vector<HocSectionPtr> m_sections;
    std::map<int32_t, std::string> m_typeNames;
    // Neighbour ids over the edges in either direction, each once.
    std::map<int64_t, std::set<int64_t>> m_neighbours;
    // Into m_graph's vertex list; the later of two vertices with one id.
    std::map<int64_t, SWCP::Vertex*> m_vertexById;
    // Ids with exactly one neighbour, ascending.
    std::vector<int64_t> m_ends;
};
