#pragma once

#include "foundation/swcmanager/HocSection.h"
#include "foundation/swcmanager/swcgraph/SWCP.h"

#include <cstdint>
#include <iosfwd>
#include <map>
#include <string>
#include <vector>

namespace boost::filesystem
{
class path;
}

// Reads NEURON hoc skeletons of the shape the hoc export writes: SectionList
// membership lines give the type of the next section, "connect" lines its parent
// among the sections already read from the same file, and each "sections[N] {"
// block its 3-D points (x, y, z, diameter). Every other line is ignored. Points
// are numbered from 0 in reading order over all files of one read. Lives for one
// import.
class HocReader
{
public:
    // Binds the graph to fill and reads the type names, each under its hoc
    // identifier (see HocTypeNames).
    explicit HocReader(SWCP::Graph& graph);

    // Parse, then BuildGraph. False, with the graph untouched, when a file cannot
    // be read or holds a number that does not convert.
    bool Read(const std::vector<boost::filesystem::path>& files);
    // Reads the sections of every file in order, then lists them in reverse. False
    // (logged) at the first file that cannot be read or holds a bad number.
    bool Parse(const std::vector<boost::filesystem::path>& files);
    // Replaces the graph's vertices and edges by the sections' points, each
    // section's first point joined to the last point of its parent. The graph's
    // root ids and meta lines stay.
    void BuildGraph();
    // The section number of every point read.
    std::map<int64_t, int32_t> GetSectionMapping() const;
    const std::vector<HocSectionPtr>& GetSections() const { return m_sections; }

private:
    void ParseFile(std::istream& file, int64_t& pointCounter, int& lineNumber);
    void ApplyTypeName(const std::string& name, int32_t& currentType);

    SWCP::Graph* m_graph;
    std::map<std::string, int32_t> m_typeByName;
    std::vector<HocSectionPtr> m_sections;
};
