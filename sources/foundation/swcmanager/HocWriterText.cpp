#include "foundation/swcmanager/HocWriter.h"

#include "misc/TextFields.h"
#include "projectfileio/metadata/UtcTimestamp.h"
#include "tqframework/logging/Logging.h"
#include "tqframework/tqfilesystem/FileSystem.h"

#include <boost/filesystem/path.hpp>

#include <locale>
#include <sstream>
#include <unordered_map>

namespace
{
// Default stream output (six significant digits, exponent form for very small or
// large values), independent of the process locale.
template <typename T>
std::string Format(T value)
{
    std::ostringstream text;
    text.imbue(std::locale::classic());
    text << value;
    return text.str();
}

// Text goes to the file section by section; the first failed write is remembered.
class HocText
{
public:
    explicit HocText(TQ::FileHandle& file) : m_file(file) {}

    HocText& operator<<(const std::string& text)
    {
        m_pending += text;
        return *this;
    }

    bool Flush()
    {
        m_ok = m_ok && m_file.WriteString(m_pending);
        m_pending.clear();
        return m_ok;
    }

private:
    TQ::FileHandle& m_file;
    std::string m_pending;
    bool m_ok = true;
};
} // namespace

bool HocWriter::Write(const boost::filesystem::path& path, const std::string& projectName,
                      const std::map<int64_t, int64_t>& swcIds)
{
    TQ::FileHandle file = TQ::FileSystem::OpenFile(path, TQ::IFile::FILE_WRITE, TQ::Location::WorkingDir);
    if (!file.Valid())
    {
        LogMessage(LogError, "The hoc file %s could not be created.", path.string().c_str());
        ZVLOG_LOCATION();
        return false;
    }

    HocText out(file);
    out << "//  \r\n"
        << "//  Exported from Zovista:\r\n"
        << "//  \r\n"
        << "//    Project = " + WithoutLineBreaks(projectName) + "\r\n"
        << "//    Export Timestamp = " + ProjectIO::UtcTimestamp() + "\r\n"
        << "//  \r\n\r\n";

    std::set<int32_t> types;
    for (const HocSectionPtr& section : m_sections)
        types.insert(section->type);
    for (const int32_t type : types)
    {
        const std::string name = GetTypeName(type);
        out << "objref " + name + "\r\n" << name + " = new SectionList()\r\n";
    }
    out << "create sections[" + Format(m_sections.size()) + "]\r\n" << "\r\n";

    std::unordered_map<const HocSection*, size_t> positionOf;
    for (size_t i = 0; i < m_sections.size(); ++i)
    {
        const HocSection& section = *m_sections[i];
        positionOf.emplace(&section, i);
        const std::string number = Format(i);
        out << "access sections[" + number + "]\r\n" << GetTypeName(section.type) + ".append()\r\n";
        // Parents are listed before their children.
        const auto parent = section.parent ? positionOf.find(section.parent.get()) : positionOf.end();
        if (parent != positionOf.end())
            out << "connect sections[" + number + "](0), sections[" + Format(parent->second) + "](1)\r\n";
        out << "sections[" + number + "] {\r\n";
        for (const SWCP::Vertex& point : section.points)
        {
            const auto swcId = swcIds.find(point.id);
            const float diameter = point.radius * 2.0f;
            out << "\tpt3dadd(" + Format(point.x) + ", " + Format(point.y) + ", " + Format(point.z) + ", " +
                       Format(diameter) + ") // SWC ID = " + Format(swcId != swcIds.end() ? swcId->second : 0) +
                       "\r\n";
        }
        out << "}\r\n" << "\r\n";
        if (!out.Flush())
            break;
    }
    if (!out.Flush())
    {
        LogMessage(LogError, "The hoc file %s could not be written.", path.string().c_str());
        ZVLOG_LOCATION();
        return false;
    }
    return true;
}
