#include "foundation/objloader/ObjLineReader.h"

bool ObjLineReader::Next()
{
    using Traits = std::istream::traits_type;
    while (!Traits::eq_int_type(m_stream.peek(), Traits::eof()))
    {
        std::getline(m_stream, m_line);
        ++m_lineNumber;
        if (m_stream.bad())
            return false;
        const size_t nul = m_line.find('\0');
        if (nul != std::string::npos)
            m_line.resize(nul);
        if (!m_line.empty() && m_line.back() == '\r')
            m_line.pop_back();
        m_start = m_line.find_first_not_of(" \t");
        if (m_start == std::string::npos || m_line[m_start] == '#')
            continue;
        return true;
    }
    return false;
}
