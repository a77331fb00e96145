#include "foundation/swcmanager/HocWriter.h"

#include "foundation/swcmanager/HocTypeNames.h"

#include <memory>
#include <utility>

HocWriter::HocWriter(SWCP::Graph graph) : m_graph(std::move(graph))
{
    for (const auto& [number, name] : HocTypeNames::FromSettings())
        m_typeNames[number] = name;
    for (SWCP::Vertex& vertex : m_graph.vertices)
        m_vertexById[vertex.id] = &vertex;
    for (const SWCP::Edge& edge : m_graph.edges)
    {
        // An edge to a vertex that does not exist has nothing to walk to.
        if (m_vertexById.count(edge.idParent) == 0 || m_vertexById.count(edge.idChild) == 0)
            continue;
        m_neighbours[edge.idChild].insert(edge.idParent);
        m_neighbours[edge.idParent].insert(edge.idChild);
    }
    for (const auto& [id, neighbours] : m_neighbours)
        if (neighbours.size() == 1)
            m_ends.push_back(id);
    BuildSections();
}

std::string HocWriter::GetTypeName(int32_t type) const
{
    const auto found = m_typeNames.find(type);
    return found != m_typeNames.end() ? HocTypeNames::Identifier(found->second) : "Unknown";
}

void HocWriter::BuildSections()
{
    for (SWCP::Vertex& vertex : m_graph.vertices)
        vertex.visited = false;
    m_sections.clear();

    // A vertex still to be walked, with the section that was being built when it
    // was reached: the parent of a section that starts there.
    struct Pending
    {
        int64_t id;
        HocSectionPtr from;
    };
    std::set<int64_t> ends(m_ends.begin(), m_ends.end());
    std::vector<Pending> stack;
    const auto startSection = [&stack, this]() {
        auto section = std::make_shared<HocSection>();
        section->type = m_vertexById.at(stack.back().id)->type;
        section->parent = stack.back().from;
        return section;
    };

    while (!ends.empty())
    {
        const int64_t start = *ends.rbegin();
        ends.erase(start);
        stack.push_back({start, nullptr});
        HocSectionPtr current = startSection();
        while (!stack.empty())
        {
            const Pending top = stack.back();
            stack.pop_back();
            SWCP::Vertex& vertex = *m_vertexById.at(top.id);
            vertex.visited = true;
            const std::set<int64_t>& neighbours = m_neighbours.at(top.id);
            // Ascending, so the largest unvisited neighbour is walked next.
            for (const int64_t neighbour : neighbours)
                if (!m_vertexById.at(neighbour)->visited)
                    stack.push_back({neighbour, current});

            current->points.push_back(vertex);
            bool sectionEnds = vertex.type != current->type || neighbours.size() >= 3;
            if (!sectionEnds)
                sectionEnds = ends.erase(top.id) > 0;
            if (!sectionEnds)
                continue;
            m_sections.push_back(current);
            if (stack.empty())
                break;
            current = startSection();
        }
        // A walk that ends inside a section (an end already reached by an earlier
        // walk) drops it: its points were listed before.
    }
}
