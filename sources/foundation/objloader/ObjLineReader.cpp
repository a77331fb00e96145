#include "foundation/objloader/ObjLineReader.h"

bool ObjLineReader::Next()
{
    using Traits = std::istream::traits_type;
    while (!Traits::eq_int_type(m_stream.peek(), Traits::eof()))
    {
        m_stream.getline(m_buffer.data(), std::streamsize(m_buffer.size()));
        ++m_lineNumber;
        if (m_stream.bad())
            return false;
        // A full buffer without the line's end: the rest of the line is not in it,
        // and what is would be read as a different statement.
        if (m_stream.fail() && !m_stream.eof())
        {
            m_longLine = true;
            return false;
        }
        m_line.assign(m_buffer.data());
        if (!m_line.empty() && m_line.back() == '\r')
            m_line.pop_back();
        m_start = m_line.find_first_not_of(" \t");
        if (m_start == std::string::npos || m_line[m_start] == '#')
            continue;
        return true;
    }
    return false;
}
