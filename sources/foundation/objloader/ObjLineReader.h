#pragma once

#include <cstddef>
#include <istream>
#include <string>

// Reads the statement lines of OBJ and MTL text, each whole whatever its length,
// into one reused string: the line feed and one trailing carriage return are
// removed, a line ends at its first NUL byte, and empty lines and comment lines
// ("#") are passed over.
class ObjLineReader
{
public:
    explicit ObjLineReader(std::istream& stream) : m_stream(stream) {}

    // Moves to the next statement line; false at the end of the text and at a read error.
    bool Next();
    // The current line with its leading spaces and tabs skipped; NUL-terminated.
    const char* Line() const { return m_line.c_str() + m_start; }
    // 1-based number of the current line, or of the line where reading stopped.
    size_t LineNumber() const { return m_lineNumber; }
    // Reading stopped because the stream failed.
    bool StoppedAtReadError() const { return m_stream.bad(); }

private:
    std::istream& m_stream;
    std::string m_line;
    size_t m_start = 0;
    size_t m_lineNumber = 0;
};
