#include "foundation/swcmanager/SWCManager.h"

#include "foundation/swcmanager/HocTypeNames.h"
#include "foundation/swcmanager/SkeletonNumbers.h"
#include "foundation/swcmanager/SkeletonUnits.h"
#include "misc/TextFields.h"
#include "projectfileio/metadata/UtcTimestamp.h"
#include "tqframework/logging/Logging.h"
#include "tqframework/tqfilesystem/FileSystem.h"

#include <boost/filesystem/fstream.hpp>
#include <boost/filesystem/path.hpp>

#include <cstdio>
#include <locale>
#include <sstream>

namespace
{
using Frame = ProjectIO::CoordinateFrame;

// The path's text without its last four characters (the whole text when shorter).
std::string WithoutExtension(const boost::filesystem::path& path)
{
    const std::string text = path.string();
    return text.size() < 4 ? text : text.substr(0, text.size() - 4);
}

bool OpenForExport(const std::string& name, boost::filesystem::ofstream& file)
{
    file.open(boost::filesystem::path(name), std::ios::binary | std::ios::trunc);
    if (file)
        return true;
    LogMessage(LogError, "Error cannot open file: %s\n", name.c_str());
    ZVLOG_LOCATION();
    return false;
}

bool FinishExport(const std::string& name, boost::filesystem::ofstream& file)
{
    file.close();
    if (!file.fail())
        return true;
    LogMessage(LogError, "Error cannot write file: %s\n", name.c_str());
    ZVLOG_LOCATION();
    return false;
}

// The type names of "swcTypes" as header lines.
void WriteTypeMapping(std::ostream& out)
{
    for (const auto& [number, name] : HocTypeNames::FromSettings())
        out << "#|    " << number << " = " << name << "\n";
}

// One line per listed vertex, numbered from 1, in the user's frame: number, type,
// x, y, z, radius and parent number, apart by the separator (a space or a comma).
void WriteVertexLines(std::ostream& file, const std::vector<SWCP::Vertex>& vertices,
                      const std::vector<int64_t>& parents, const Frame& frame, char separator)
{
    using SkeletonNumbers::General;
    const std::string apart(1, separator);
    for (size_t k = 0; k < vertices.size(); ++k)
    {
        const SWCP::Vertex written = SkeletonUnits::ToUserFrame(frame, vertices[k]);
        const std::string line = std::to_string(k + 1) + apart + std::to_string(vertices[k].type) + apart +
                                 General(written.x, 15) + apart + General(written.y, 15) + apart +
                                 General(written.z, 15) + apart + General(double(written.radius), 7) + apart +
                                 std::to_string(parents[k]) + "\n";
        file.write(line.data(), std::streamsize(line.size()));
    }
}

// Ids are written from 1; the largest id wraps rather than overflows.
long long OneBased(int64_t id)
{
    return static_cast<long long>(static_cast<uint64_t>(id) + 1u);
}

// Writes the text through the file handle as it stands, from the start.
bool WriteWhole(const boost::filesystem::path& path, const std::string& text)
{
    TQ::FileHandle file = TQ::FileSystem::OpenFile(path.string(), TQ::IFile::FILE_WRITE, TQ::Location::WorkingDir);
    if (!file.Valid())
        return false;
    file.Seek(0);
    return file.WriteString(text);
}
} // namespace

std::vector<SWCManager::ComponentListing> SWCManager::ListComponents()
{
    std::vector<ComponentListing> listings;
    std::map<int64_t, int64_t> parentOf;
    for (const auto& [component, members] : m_componentMembers)
    {
        if (members.empty())
            continue;
        const auto start = m_vertexIndex.find(members.front());
        if (start == m_vertexIndex.end())
            continue;
        ComponentListing listing;
        const SWCP::Vertex& first = m_graph.vertices[size_t(start->second)];
        std::map<int64_t, bool> visited{{first.id, true}};
        listing.vertices.push_back(first);
        parentOf[first.id] = -1;
        DfsCollect(first, visited, first.id, listing.vertices, 1, parentOf);
        listing.parents.reserve(listing.vertices.size());
        for (const SWCP::Vertex& vertex : listing.vertices)
            listing.parents.push_back(parentOf[vertex.id]);
        listings.push_back(std::move(listing));
    }
    return listings;
}

bool SWCManager::DumpSWC(const boost::filesystem::path& path, const ProjectIO::CoordinateFrame& frame,
                         const std::string& projectName)
{
    const std::vector<ComponentListing> listings = ListComponents();
    for (size_t i = 0; i < listings.size(); ++i)
    {
        char number[32];
        std::snprintf(number, sizeof(number), "%05zu", i);
        const std::string name = WithoutExtension(path) + number + ".swc";
        boost::filesystem::ofstream file;
        if (!OpenForExport(name, file))
            return false;

        std::ostringstream text;
        text.imbue(std::locale::classic());
        for (const std::string& meta : m_graph.meta)
            text << "#" << meta << "\n";
        text << "#|\n"
             << "#|  Exported from Zovista:\n"
             << "#|\n"
             << "#|    Project = " << WithoutLineBreaks(projectName) << "\n"
             << "#|    Export Timestamp = " << ProjectIO::UtcTimestamp() << "\n"
             << "#|\n"
             << "#|  Type mapping:\n"
             << "#| \n";
        WriteTypeMapping(text);
        text << "#|\n\n";
        file << text.str();

        WriteVertexLines(file, listings[i].vertices, listings[i].parents, frame, ' ');
        if (!FinishExport(name, file))
            return false;
    }
    return true;
}

bool SWCManager::DumpCSV(const boost::filesystem::path& path, const ProjectIO::CoordinateFrame& frame)
{
    const std::vector<ComponentListing> listings = ListComponents();
    for (size_t i = 0; i < listings.size(); ++i)
    {
        const std::string name =
            i == 0 ? path.string() : WithoutExtension(path) + " (" + std::to_string(i) + ").csv";
        boost::filesystem::ofstream file;
        if (!OpenForExport(name, file))
            return false;
        file << "id,type,x,y,z,radius,parent_id\n";
        WriteVertexLines(file, listings[i].vertices, listings[i].parents, frame, ',');
        if (!FinishExport(name, file))
            return false;
    }
    return true;
}

bool SWCManager::DumpPositionsCSV(const boost::filesystem::path& path, const ProjectIO::CoordinateFrame& frame)
{
    std::string text = "ID, X, Y, Z, Radius, Type\n";
    using SkeletonNumbers::Fixed;
    for (const SWCP::Vertex& vertex : m_graph.vertices)
    {
        const SWCP::Vertex written = SkeletonUnits::ToUserFrame(frame, vertex);
        text += std::to_string(OneBased(vertex.id)) + ", " + Fixed(written.x, 4) + ", " + Fixed(written.y, 4) + ", " +
                Fixed(written.z, 4) + ", " + Fixed(double(written.radius), 4) + ", " + std::to_string(vertex.type) +
                "\n";
    }
    return WriteWhole(path, text);
}

bool SWCManager::DumpAdjListCSV(const boost::filesystem::path& path)
{
    std::string text = "Node ID, Adjacent Node IDs\n";
    for (const auto& [id, neighbours] : m_adjacency)
    {
        text += std::to_string(OneBased(id));
        for (int64_t neighbour : neighbours)
            text += ", " + std::to_string(OneBased(neighbour));
        text += "\n";
    }
    return WriteWhole(path, text);
}
