#include "foundation/swcmanager/SWCManager.h"

#include "foundation/swcmanager/SWCRecords.h"
#include "foundation/swcmanager/SkeletonNumbers.h"
#include "foundation/swcmanager/SkeletonUnits.h"
#include "misc/TextFields.h"
#include "misc/TextFile.h"
#include "projectfileio/metadata/CoordinateFrame.h"
#include "projectfileio/metadata/ImportTarget.h"
#include "tqframework/logging/Logging.h"
#include "tqframework/tqfilesystem/FileSystem.h"

#include <boost/filesystem/fstream.hpp>
#include <boost/filesystem/path.hpp>

#include <cerrno>
#include <climits>
#include <cmath>
#include <limits>
#include <cstdlib>
#include <exception>
#include <memory>
#include <optional>

namespace
{
using Frame = ProjectIO::CoordinateFrame;

// One record line: id, type, x, y, z, radius, parent.
struct Record
{
    int64_t id = 0;
    int32_t type = 0;
    glm::vec3 position{0.0f};
    float radius = 0.0f;
    int32_t parent = -1;
};

// Numbers at the start of a field; whatever follows them (a CR kept from the line
// end, say) is ignored. A field that does not start with a number is refused.
std::optional<int64_t> ParseInt64(const std::string& field)
{
    char* end = nullptr;
    errno = 0;
    const long long value = std::strtoll(field.c_str(), &end, 10);
    if (end == field.c_str() || errno == ERANGE)
        return std::nullopt;
    return static_cast<int64_t>(value);
}

std::optional<int32_t> ParseInt32(const std::string& field)
{
    const std::optional<int64_t> value = ParseInt64(field);
    if (!value || *value < INT_MIN || *value > INT_MAX)
        return std::nullopt;
    return static_cast<int32_t>(*value);
}

std::optional<float> ParseFloat(const std::string& field)
{
    double value = 0.0;
    const char* begin = field.c_str();
    if (SkeletonNumbers::ReadDouble(begin, begin + field.size(), value) == begin ||
        std::fabs(value) > double(std::numeric_limits<float>::max()))
        return std::nullopt;
    return float(value);
}

std::optional<Record> ParseRecord(const std::vector<std::string>& fields)
{
    if (fields.size() < 7)
        return std::nullopt;
    Record record;
    const auto id = ParseInt64(fields[0]);
    const auto type = ParseInt32(fields[1]);
    const auto x = ParseFloat(fields[2]);
    const auto y = ParseFloat(fields[3]);
    const auto z = ParseFloat(fields[4]);
    const auto radius = ParseFloat(fields[5]);
    const auto parent = ParseInt32(fields[6]);
    if (!id || !type || !x || !y || !z || !radius || !parent)
        return std::nullopt;
    return Record{*id, *type, glm::vec3(*x, *y, *z), *radius, *parent};
}

void SkippedLine(const boost::filesystem::path& file, size_t line)
{
    LogMessage(LogWarning, "Line %zu of %s is not a skeleton record and was skipped.", line, file.string().c_str());
    ZVLOG_LOCATION();
}

// A header line "# OFFSET x y z" shifts the file's positions; one that does not
// hold three numbers is ignored.
void ReadOffset(const std::string& line, glm::vec3& offset)
{
    const std::vector<std::string> fields = SplitAt(line, ' ');
    if (fields.size() < 5)
        return;
    const auto x = ParseFloat(fields[2]), y = ParseFloat(fields[3]), z = ParseFloat(fields[4]);
    if (x && y && z)
        offset = glm::vec3(*x, *y, *z);
}

bool StartsHeader(const std::string& line)
{
    return !line.empty() && line[0] == '#';
}

// Reads past the header lines (those starting with '#'), taking the offset from an
// "# OFFSET" line among them when asked to. True with the first line after the header
// in line; false when the file ends first.
bool SkipHeader(std::istream& file, std::string& line, size_t& lineNumber, glm::vec3* offset)
{
    while (std::getline(file, line))
    {
        ++lineNumber;
        if (!StartsHeader(line))
            return true;
        if (offset && line.compare(0, 8, "# OFFSET") == 0)
            ReadOffset(line, *offset);
    }
    return false;
}

bool CanStore(const ProjectIO::DBAccessor& db)
{
    return ProjectIO::CanImportInto(db, "Skeletons");
}

// The proofreading record names vertex ids that an import makes meaningless.
void DeleteProofreadingRecord(const std::string& projectName)
{
    const boost::filesystem::path name(SWCManager::ProofreadingFileName(projectName));
    try
    {
        TQ::FileSystem::Delete(name, TQ::Location::LocalAppData);
    }
    catch (const std::exception& e)
    {
        LogMessage(LogWarning, "The proofreading record %s could not be deleted: %s", name.string().c_str(), e.what());
        ZVLOG_LOCATION();
    }
}
} // namespace

bool SWCManager::IngestSWCs(const std::vector<boost::filesystem::path>& files, const std::string& projectName,
                            const ProjectIO::CoordinateFrame& frame)
{
    if (!CanStore(m_db))
        return false;
    // A file list of which nothing can be read (a mistyped name, say) leaves the
    // stored skeleton alone; files that cannot be opened beside readable ones are
    // passed over.
    std::vector<std::pair<boost::filesystem::path, std::unique_ptr<boost::filesystem::ifstream>>> opened;
    for (const boost::filesystem::path& path : files)
    {
        auto file = std::make_unique<boost::filesystem::ifstream>(path, std::ios::binary);
        if (file->is_open())
            opened.emplace_back(path, std::move(file));
        else
        {
            LogMessage(LogWarning, "The skeleton file %s could not be opened and was skipped.", path.string().c_str());
            ZVLOG_LOCATION();
        }
    }
    if (!files.empty() && opened.empty())
    {
        LogMessage(LogError, "None of the skeleton files could be opened; the stored skeleton is kept.");
        ZVLOG_LOCATION();
        return false;
    }
    DeleteStoredSkeleton();
    if (!files.empty())
        DeleteProofreadingRecord(projectName);
    int32_t offset = 0;
    for (auto& [path, stream] : opened)
    {
        std::istream& file = *stream;
        std::string line;
        glm::vec3 shift(0.0f);
        size_t lineNumber = 0;
        bool haveLine = SkipHeader(file, line, lineNumber, &shift);

        int32_t count = 0;
        for (; haveLine; haveLine = static_cast<bool>(std::getline(file, line)), ++lineNumber)
        {
            const size_t first = line.find_first_not_of(" \t\r\n\v\f");
            if (first == std::string::npos)
                continue;
            const std::string text = line.substr(first);
            const char separator = text.find('\t') != std::string::npos ? '\t' : ' ';
            const std::optional<Record> record = ParseRecord(SplitAt(text, separator));
            if (!record)
            {
                SkippedLine(path, lineNumber);
                continue;
            }
            // Wraps rather than overflows at the end of the id range.
            const int64_t id =
                static_cast<int64_t>(static_cast<uint64_t>(record->id) + static_cast<uint64_t>(int64_t(offset)));
            const int64_t parent = record->parent == -1 ? -1 : int64_t(record->parent) + offset;
            const glm::vec3 position =
                frame.FromCustomFrame(record->position + shift, Frame::Center, Frame::Voxels);
            const float radius = frame.FromCustomFrame(record->radius, Frame::Voxels);
            if (parent != -1)
                SWCRecords::WriteEdge(m_db, SWCP::Edge(parent, id));
            SWCRecords::WriteVertex(m_db, SWCP::Vertex(id, record->type, position.x, position.y, position.z, radius));
            ++count;
        }
        offset += count;
    }
    return true;
}

bool SWCManager::IngestSWCFromVaa3D(const boost::filesystem::path& path, const glm::vec3& dimensions,
                                    const std::string& projectName)
{
    if (!CanStore(m_db))
        return false;
    // The stored skeleton stays as it is when the file cannot be read.
    boost::filesystem::ifstream file;
    if (!OpenTextFile(path, "skeleton", file))
        return false;
    const glm::vec3 voxelSize = ReadVoxelSize();
    const float meanEdge = SkeletonUnits::MeanVoxelEdge(voxelSize);

    std::string line;
    size_t lineNumber = 0;
    bool haveLine = SkipHeader(file, line, lineNumber, nullptr);
    // The stored skeleton goes only once the file has shown a record.
    bool replaced = false;

    for (; haveLine; haveLine = static_cast<bool>(std::getline(file, line)), ++lineNumber)
    {
        if (line.empty() || line == "\r")
            continue;
        const std::optional<Record> record = ParseRecord(SplitAt(line, ' '));
        if (!record)
        {
            SkippedLine(path, lineNumber);
            continue;
        }
        if (!replaced)
        {
            DeleteProofreadingRecord(projectName);
            DeleteStoredSkeleton();
            replaced = true;
        }
        // Vaa3D counts voxels from the corner with y growing the other way.
        const glm::vec3 position(record->position.x / voxelSize.x - dimensions.x * 0.5f,
                                 dimensions.y * 0.5f - record->position.y / voxelSize.y,
                                 record->position.z / voxelSize.z - dimensions.z * 0.5f);
        if (record->parent != -1)
            SWCRecords::WriteEdge(m_db, SWCP::Edge(record->parent, record->id));
        SWCRecords::WriteVertex(m_db, SWCP::Vertex(record->id, record->type, position.x, position.y, position.z,
                                                   record->radius / meanEdge));
    }
    if (!replaced)
    {
        LogMessage(LogError, "The skeleton file %s holds no record; the stored skeleton is kept.",
                   path.string().c_str());
        ZVLOG_LOCATION();
    }
    return replaced;
}

bool SWCManager::IngestSWCGraph(const SWCP::Graph& graph, const ProjectIO::CoordinateFrame& frame)
{
    if (!CanStore(m_db))
        return false;
    for (const SWCP::Vertex& vertex : graph.vertices)
    {
        // Stored without the proofreading mark.
        SWCP::Vertex stored = SkeletonUnits::FromUserFrame(frame, vertex);
        stored.visited = false;
        SWCRecords::WriteVertex(m_db, stored);
    }
    for (const SWCP::Edge& edge : graph.edges)
        SWCRecords::WriteEdge(m_db, edge);
    return true;
}
