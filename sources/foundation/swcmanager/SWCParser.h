#pragma once

#include "foundation/swcmanager/swcgraph/SWCP.h"

#include <cstdint>
#include <iosfwd>
#include <sstream>
#include <string>

namespace SWCP
{
// Reads SWC text into a graph: one record "id type x y z radius parent" per line,
// '#' comments into `meta`, roots (parent -1) into `rootIDs`. Numbers pass through
// unchanged. Every message is appended to the error text, which only grows.
class Parser
{
public:
    Parser() = default;

    // Parses NUL-terminated text; true when all of it was read. On an error the
    // graph keeps what came before the failing record.
    bool ReadSWC(const char* text, Graph& graph);
    // Reads the whole stream, then parses it.
    bool ReadSWC(std::istream& in, Graph& graph);
    // False, with a message and the graph untouched, when the file cannot be opened.
    bool ReadSWCFromFile(const char* path, Graph& graph);
    std::string GetErrorMessage() const { return m_error.str(); }

private:
    enum class Step
    {
        Done,
        Stopped,
        Failed,
    };
    Step ReadLine(Graph& graph);
    void SkipBlanks();
    // Reads one number at the read position; on failure the position stays.
    bool ReadInteger(int64_t& value);
    bool ReadReal(double& value);
    // Counts the line ends in [from, to) and moves the read position there.
    void Advance(const char* to);

    const char* m_position = nullptr;
    int32_t m_line = 1;
    std::ostringstream m_error;
};

// Writes a graph as SWC text: comment lines from `meta`, then one line per vertex
// with the one parent it is given from the edges (-1 for none).
class Generator
{
public:
    Generator() = default;

    // Always true; a loop met while choosing parents is reported in the error text.
    bool Write(std::ostream& out, const Graph& graph);
    bool Write(std::string& out, const Graph& graph);
    // False, with a message, when the file cannot be created or written.
    bool WriteToFile(const char* path, const Graph& graph);
    std::string GetErrorMessage() const { return m_error.str(); }

private:
    std::ostringstream m_error;
};
} // namespace SWCP
