#include "foundation/pointtracemanager/PointTraceManager.h"

#include "foundation/countingpointmanager/AnnotationPalette.h"
#include "misc/CommentedJson.h"
#include "misc/TextFields.h"
#include "misc/TextFile.h"
#include "projectfileio/metadata/CoordinateFrame.h"
#include "projectfileio/metadata/ImportTarget.h"
#include "tqframework/logging/Logging.h"

#include <boost/filesystem/fstream.hpp>
#include <boost/filesystem/path.hpp>
#include <json/value.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <optional>

namespace
{
using Trace = PointTraceManager::Trace;
using Frame = ProjectIO::CoordinateFrame;

glm::vec3 ToUserFrame(const Frame& frame, const glm::vec3& local)
{
    return frame.ToCustomFrame(local, Frame::Center, Frame::PhysicalUnits);
}

glm::vec3 FromUserFrame(const Frame& frame, const glm::vec3& user)
{
    return frame.FromCustomFrame(user, Frame::Center, Frame::Voxels);
}

std::vector<Trace> EmptyPaletteTraces()
{
    std::vector<Trace> traces(PointTraceManager::kTraceCount);
    for (int i = 0; i < PointTraceManager::kTraceCount; ++i)
        traces[size_t(i)].name = AnnotationPalette::GetColorNameByID(i);
    return traces;
}

// A decimal int as the start of the field (leading white space skipped, the
// rest ignored); a negative value stands for its unsigned 32-bit pattern.
std::optional<uint32_t> ParseFrame(const std::string& field)
{
    const char* begin = field.c_str();
    char* end = nullptr;
    errno = 0;
    const long value = std::strtol(begin, &end, 10);
    if (end == begin || errno == ERANGE || value < INT_MIN || value > INT_MAX)
        return std::nullopt;
    return static_cast<uint32_t>(static_cast<int32_t>(value));
}

// One member of "traceList": an array of {"frame", "x", "y", "z"} objects.
bool ReadJsonTrace(const std::string& name, const Json::Value& points, const Frame& frame, Trace& trace)
{
    if (!points.isArray())
        return false;
    trace.name = name;
    for (const Json::Value& point : points)
    {
        if (!point.isObject() || !point["frame"].isUInt())
            return false;
        glm::vec3 position;
        if (!ReadJsonFloat(point["x"], position.x) || !ReadJsonFloat(point["y"], position.y) ||
            !ReadJsonFloat(point["z"], position.z))
            return false;
        trace.pointMap[point["frame"].asUInt()] = FromUserFrame(frame, position);
    }
    return true;
}
} // namespace

bool PointTraceManager::DumpCSV(const boost::filesystem::path& path, const ProjectIO::CoordinateFrame& frame)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    std::string text = "series,frame,x,y,z\n";
    char line[256];
    for (const Trace& trace : m_traces)
        for (const auto& [index, local] : trace.pointMap)
        {
            const glm::vec3 p = ToUserFrame(frame, local);
            std::snprintf(line, sizeof(line), ",%u,%f,%f,%f\n", index, double(p.x), double(p.y), double(p.z));
            text += trace.name;
            text += line;
        }
    return WriteTextFile(path, text, "point traces");
}

bool PointTraceManager::DumpJSON(const boost::filesystem::path& path, const ProjectIO::CoordinateFrame& frame)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    Json::Value list(Json::objectValue);
    for (const Trace& trace : m_traces)
    {
        // Traces sharing a name share one member rather than hiding each other.
        Json::Value& points = list[trace.name];
        if (points.isNull())
            points = Json::Value(Json::arrayValue);
        for (const auto& [index, local] : trace.pointMap)
        {
            const glm::vec3 p = ToUserFrame(frame, local);
            Json::Value point(Json::objectValue);
            point["frame"] = Json::Value(static_cast<Json::UInt>(index));
            point["x"] = double(p.x);
            point["y"] = double(p.y);
            point["z"] = double(p.z);
            points.append(point);
        }
    }
    Json::Value document(Json::objectValue);
    document["traceList"] = list;

    return WriteTextFile(path, StyledJson(document), "point traces");
}

bool PointTraceManager::IngestCSV(const boost::filesystem::path& path, const ProjectIO::CoordinateFrame& frame)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    boost::filesystem::ifstream file;
    if (!ProjectIO::CanImportInto(m_db, "Point traces") || !OpenTextFile(path, "point traces", file))
        return false;
    std::vector<Trace> traces = EmptyPaletteTraces();
    std::string line;
    std::getline(file, line); // the header, whatever it holds
    int lineNumber = 1;
    while (std::getline(file, line))
    {
        ++lineNumber;
        const std::vector<std::string> fields = SplitAt(line, ',');
        const int id = GetIDNameByColor(fields[0]);
        if (id < 0 || id >= kTraceCount)
            continue;
        std::optional<uint32_t> index;
        std::optional<float> x, y, z;
        if (fields.size() >= 5)
        {
            index = ParseFrame(fields[1]);
            x = ParseFiniteFloat(fields[2]);
            y = ParseFiniteFloat(fields[3]);
            z = ParseFiniteFloat(fields[4]);
        }
        if (!index || !x || !y || !z)
        {
            LogMessage(LogError, "Line %d of %s is not a trace point; no trace was imported.", lineNumber,
                       path.string().c_str());
            ZVLOG_LOCATION();
            return false;
        }
        traces[size_t(id)].pointMap[*index] = FromUserFrame(frame, glm::vec3(*x, *y, *z));
    }
    ReplaceStoredTraces(traces);
    return true;
}

bool PointTraceManager::IngestJSON(const boost::filesystem::path& path, const ProjectIO::CoordinateFrame& frame)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    Json::Value document;
    if (!ProjectIO::CanImportInto(m_db, "Point traces") || !ReadCommentedJsonFile(path, "point traces", document))
        return false;

    std::vector<Trace> traces;
    bool wellFormed = document.isObject();
    if (wellFormed && document.isMember("traceList"))
    {
        const Json::Value& list = document["traceList"];
        wellFormed = list.isObject();
        for (auto it = list.begin(); wellFormed && it != list.end(); ++it)
        {
            traces.emplace_back();
            wellFormed = ReadJsonTrace(it.name(), *it, frame, traces.back());
        }
    }
    if (!wellFormed)
    {
        LogMessage(LogError, "%s is not a list of point traces; no trace was imported.", path.string().c_str());
        ZVLOG_LOCATION();
        return false;
    }
    ReplaceStoredTraces(traces);
    return true;
}
