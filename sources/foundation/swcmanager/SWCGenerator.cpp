#include "foundation/swcmanager/SWCParser.h"

#include "foundation/swcmanager/SkeletonNumbers.h"

#include <string>
#include <fstream>
#include <map>

namespace SWCP
{
bool Generator::Write(std::ostream& out, const Graph& graph)
{
    // One parent per vertex: the first edge into a vertex gives its parent; a
    // further edge {P, C} hangs P below C by reversing the parent chain above P.
    std::map<int64_t, int64_t> parentOf;
    std::map<int64_t, int64_t> extra;
    for (const Edge& edge : graph.edges)
    {
        if (parentOf.count(edge.idChild))
            extra[edge.idParent] = edge.idChild;
        else
            parentOf[edge.idChild] = edge.idParent;
    }
    for (const auto& [parent, child] : extra)
    {
        int64_t current = parent;
        int64_t next = child;
        // Each step re-points one vertex, so the walk ends within as many steps as
        // there are parents; the bound only guards against malformed chains.
        size_t steps = parentOf.size() + 1;
        for (;; --steps)
        {
            const auto it = parentOf.find(current);
            if (it == parentOf.end())
            {
                parentOf[current] = next;
                break;
            }
            if (current == child || steps == 0)
            {
                m_error << "Loop detected!" << "\n";
                break;
            }
            const int64_t old = it->second;
            it->second = next;
            next = current;
            current = old;
        }
    }

    for (const std::string& line : graph.meta)
        out << "#" << line << "\n";
    using SkeletonNumbers::General;
    for (const Vertex& vertex : graph.vertices)
    {
        const auto it = parentOf.find(vertex.id);
        const int64_t parent = it == parentOf.end() ? -1 : it->second;
        const std::string line = " " + std::to_string(vertex.id) + " " + std::to_string(vertex.type) + " " +
                                 General(vertex.x, 15) + " " + General(vertex.y, 15) + " " + General(vertex.z, 15) +
                                 " " + General(double(vertex.radius), 7) + " " + std::to_string(parent) + "\n";
        out.write(line.data(), std::streamsize(line.size()));
    }
    return true;
}

bool Generator::Write(std::string& out, const Graph& graph)
{
    std::ostringstream text;
    const bool written = Write(text, graph);
    out = text.str();
    return written;
}

bool Generator::WriteToFile(const char* path, const Graph& graph)
{
    std::ofstream file;
    if (path)
        file.open(path, std::ios::binary | std::ios::trunc);
    if (!path || !file)
    {
        m_error << "Error: Can not open file: " << (path ? path : "") << "\n";
        return false;
    }
    std::string text;
    Write(text, graph);
    file.write(text.data(), static_cast<std::streamsize>(text.size()));
    file.close();
    if (!file)
    {
        m_error << "Error: Can not write file: " << path << "\n";
        return false;
    }
    return true;
}
} // namespace SWCP
