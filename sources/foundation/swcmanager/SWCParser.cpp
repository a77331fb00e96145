#include "foundation/swcmanager/SWCParser.h"

#include "foundation/swcmanager/SkeletonNumbers.h"
#include "misc/NarrowToFloat.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <vector>

namespace SWCP
{
namespace
{
bool IsLineEnd(char c)
{
    return c == '\n' || c == '\r';
}

// The shortest record ("0 0 0 0 0 0 0" and a line end) bounds how many vertices
// a text can hold, whatever its line count.
constexpr size_t kShortestRecord = 14;
} // namespace

void Parser::Advance(const char* to)
{
    for (const char* c = m_position; c < to; ++c)
        if (*c == '\n' || (*c == '\r' && c[1] != '\n'))
            ++m_line;
    m_position = to;
}

void Parser::SkipBlanks()
{
    while (*m_position == ' ' || *m_position == '\t')
        ++m_position;
}

bool Parser::ReadInteger(int64_t& value)
{
    char* end = nullptr;
    const long long number = std::strtoll(m_position, &end, 0);
    if (end == m_position)
        return false;
    value = static_cast<int64_t>(number);
    Advance(end);
    SkipBlanks();
    return true;
}

bool Parser::ReadReal(double& value)
{
    // Like an integer, a number may follow white space and line ends; it ends at
    // the next blank or line end at the latest.
    const char* start = m_position;
    while (*start == ' ' || *start == '\t' || *start == '\v' || *start == '\f' || IsLineEnd(*start))
        ++start;
    const char* token = start;
    while (*token != '\0' && *token != ' ' && *token != '\t' && !IsLineEnd(*token))
        ++token;
    double number = 0.0;
    const char* end = SkeletonNumbers::ReadDoubleAsStrtod(start, token, number);
    if (end == start)
        return false;
    value = number;
    Advance(end);
    SkipBlanks();
    return true;
}

Parser::Step Parser::ReadLine(Graph& graph)
{
    SkipBlanks();
    if (IsLineEnd(*m_position))
    {
        m_position += (m_position[0] == '\r' && m_position[1] == '\n') ? 2 : 1;
        ++m_line;
        return Step::Done;
    }
    if (*m_position == '#')
    {
        const char* begin = ++m_position;
        while (*m_position != '\0' && !IsLineEnd(*m_position))
            ++m_position;
        graph.meta.emplace_back(begin, m_position);
        if (IsLineEnd(*m_position))
        {
            m_position += (m_position[0] == '\r' && m_position[1] == '\n') ? 2 : 1;
            ++m_line;
        }
        return Step::Done;
    }

    int64_t id = 0;
    if (!ReadInteger(id))
        return Step::Stopped;
    int64_t type = 0;
    if (!ReadInteger(type))
    {
        m_error << "Error at line: " << m_line
                << ", wrong coordinates. You need to specify type as an integer value.\n";
        return Step::Failed;
    }
    double position[3] = {0.0, 0.0, 0.0};
    for (double& coordinate : position)
        if (!ReadReal(coordinate))
        {
            m_error << "Error at line: " << m_line
                    << ", wrong coordinates. You need to specify coordinates as three double values.\n";
            return Step::Failed;
        }
    double radius = 0.0;
    if (!ReadReal(radius))
    {
        m_error << "Error at line: " << m_line << ", wrong radius. You need to specify a radius as a float value.\n";
        return Step::Failed;
    }
    int64_t parent = 0;
    if (!ReadInteger(parent))
    {
        m_error << "Error at line: " << m_line
                << ", wrong parent. You need to specify an id of a perent, or -1 if there is no parent.\n";
        return Step::Failed;
    }

    graph.vertices.emplace_back(id, static_cast<int32_t>(static_cast<uint64_t>(type) & 0xffffffffu), position[0],
                                position[1], position[2], NarrowToFloat(radius));
    if (parent == -1)
        graph.rootIDs.push_back(id);
    else
        graph.edges.emplace_back(parent, id);
    return Step::Done;
}

bool Parser::ReadSWC(const char* text, Graph& graph)
{
    m_error.clear();
    graph.vertices.clear();
    graph.edges.clear();
    graph.rootIDs.clear();
    graph.meta.clear();

    size_t lines = 0, length = 0;
    for (const char* c = text; *c != '\0'; ++c, ++length)
        if (*c == '\n')
            ++lines;
    const size_t expected = std::min(lines + 1, length / kShortestRecord + 1);
    graph.vertices.reserve(expected);
    graph.edges.reserve(expected);

    m_position = text;
    m_line = 1;
    Step step = Step::Done;
    while ((step = ReadLine(graph)) == Step::Done)
    {
    }
    if (step == Step::Stopped && *m_position == '\0')
        return true;
    if (*m_position != '\0')
        m_error << "Error at line: " << m_line << ", unexpected symbol:" << *m_position << "\n";
    return false;
}

bool Parser::ReadSWC(std::istream& in, Graph& graph)
{
    std::vector<char> buffer;
    char chunk[4096];
    while (in.read(chunk, sizeof(chunk)) || in.gcount() > 0)
        buffer.insert(buffer.end(), chunk, chunk + in.gcount());
    buffer.push_back('\0');
    return ReadSWC(buffer.data(), graph);
}

bool Parser::ReadSWCFromFile(const char* path, Graph& graph)
{
    std::ifstream file;
    if (path)
        file.open(path, std::ios::binary);
    if (!path || !file)
    {
        m_error << "Error: Can not open file: " << (path ? path : "") << "\n";
        return false;
    }
    return ReadSWC(file, graph);
}
} // namespace SWCP
