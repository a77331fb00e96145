#include "foundation/countingpointmanager/CountingPointManager.h"

#include "foundation/countingpointmanager/AnnotationPalette.h"
#include "foundation/countingpointmanager/CountProofreader.h"
#include "misc/CommentedJson.h"
#include "misc/TextFields.h"
#include "misc/TextFile.h"
#include "projectfileio/metadata/CoordinateFrame.h"
#include "projectfileio/metadata/ImportTarget.h"
#include "tqframework/logging/Logging.h"

#include <boost/filesystem/path.hpp>
#include <json/value.h>

#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <optional>

namespace
{
using Frame = ProjectIO::CoordinateFrame;

// What became of one line or element of an import file.
enum class Parsed
{
    Taken,
    Skipped,
    Malformed,
};

std::string Format(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::string Format(const char* format, ...)
{
    char buffer[512];
    va_list args;
    va_start(args, format);
    const int length = std::vsnprintf(buffer, sizeof(buffer), format, args);
    va_end(args);
    return length < 0 ? std::string() : std::string(buffer, std::min<size_t>(size_t(length), sizeof(buffer) - 1));
}

// Import lines end at any run of carriage returns and line feeds, so empty lines do
// not count; their fields lie between commas, a run of commas separating once.
const char kLineBreaks[] = "\r\n";

// A class given by number (from a leading digit, read as far as it is numeric) or by
// its palette name. An unknown name skips the line; a number out of range is malformed.
Parsed ParseClass(const std::string& field, int32_t& color)
{
    if (!field.empty() && std::isdigit(static_cast<unsigned char>(field[0])))
    {
        errno = 0;
        const long value = std::strtol(field.c_str(), nullptr, 10);
        if (errno == ERANGE || value > INT_MAX)
            return Parsed::Malformed;
        color = static_cast<int32_t>(value);
        return Parsed::Taken;
    }
    color = AnnotationPalette::GetIDByColorName(field);
    return color < 0 ? Parsed::Skipped : Parsed::Taken;
}

std::optional<glm::vec3> ParsePosition(const std::vector<std::string>& fields, size_t first)
{
    const auto x = ParseFiniteFloat(fields[first]);
    const auto y = ParseFiniteFloat(fields[first + 1]);
    const auto z = ParseFiniteFloat(fields[first + 2]);
    if (!x || !y || !z)
        return std::nullopt;
    return glm::vec3(*x, *y, *z);
}

// A JSON coordinate: absent reads as 0 and a boolean as 0 or 1; anything else but a
// number that a float holds is malformed.
std::optional<float> JsonCoordinate(const Json::Value& value)
{
    if (value.isBool())
        return value.asBool() ? 1.0f : 0.0f;
    float coordinate = 0.0f;
    if (!ReadJsonCoordinate(value, coordinate))
        return std::nullopt;
    return coordinate;
}

const char kWhat[] = "counting points";

void ReportMalformed(const boost::filesystem::path& path, const std::string& where)
{
    LogMessage(LogError, "%s of %s is not a counting point; no point was imported.", where.c_str(),
               path.string().c_str());
    ZVLOG_LOCATION();
}
} // namespace

bool CountingPointManager::CanImport() const
{
    std::lock_guard<std::mutex> lock(m_pointsMutex);
    return ProjectIO::CanImportInto(m_db, "Counting points");
}

std::string CountingPointManager::StatisticsBlock(bool json) const
{
    if (!m_db.IsOpen())
        return std::string();
    const CountProofreader::SessionRecord s = CountProofreader::GetProofSession(m_db);
    if (!(s.proofreadingTime > 0.0f))
        return std::string();
    const char* p = json ? "* " : "# ";
    std::string block = json ? "/**\n" : "/###\n";
    block += Format("%sProofreading Statistics\n", p);
    block += Format("%s%d of %d Regions Proofed\n", p, s.regionsVisited, s.regionCount);
    block += Format("%sPercent of Volume Proofed: %f\n", p, double(s.percentProofed));
    block += Format("%sFalse Positives (Deletions): %d\n", p, s.falsePositives);
    block += Format("%sFalse Negatives (Additions): %d\n", p, s.falseNegatives);
    block += Format("%sSample Mean: %f\n", p, double(s.sampleMean));
    block += Format("%sSample Standard Deviation: %f\n", p, double(s.sampleStandardDeviation));
    // Twice the error: the half-width of the 95 percent interval per region.
    block += Format("%sSampling Error: %f\n", p, double(s.samplingError) * 2.0);
    block += Format("%sOriginal Count: %d\n", p, s.originalCount);
    block += Format("%sFinal Count: %d\n", p, s.finalCount);
    block += Format("%s%f +/- %f points predicted at a 95 percent confidence level\n", p, double(s.predictedTotal),
                    double(float(s.regionCount) * s.samplingError));
    block += Format("%sProofread Time (s): %f\n", p, double(s.proofreadingTime));
    block += json ? "**/\n" : "###\n";
    return block;
}

bool CountingPointManager::DumpCSV(const boost::filesystem::path& path, const ProjectIO::CoordinateFrame& frame)
{
    std::lock_guard<std::mutex> lock(m_pointsMutex);
    std::string text = StatisticsBlock(false);
    text += "color,x,y,z\n";
    for (const ColorPoint& point : m_points)
    {
        const glm::vec3 p = frame.ToCustomFrame(point.position, Frame::Center, Frame::PhysicalUnits);
        text += GetColorNameByID(point.color);
        text += Format(",%f,%f,%f\n", double(p.x), double(p.y), double(p.z));
    }
    return WriteTextFile(path, text, kWhat);
}

bool CountingPointManager::DumpJSON(const boost::filesystem::path& path, const ProjectIO::CoordinateFrame& frame)
{
    std::lock_guard<std::mutex> lock(m_pointsMutex);
    Json::Value list(Json::arrayValue);
    for (const auto& [color, count] : m_countMap)
    {
        Json::Value entry(Json::objectValue);
        entry["color"] = GetColorNameByID(color);
        entry["count"] = count;
        list.append(entry);
    }
    Json::Value points(Json::arrayValue);
    for (const ColorPoint& point : m_points)
    {
        const glm::vec3 p = frame.ToCustomFrame(point.position, Frame::Center, Frame::PhysicalUnits);
        Json::Value entry(Json::objectValue);
        entry["color"] = GetColorNameByID(point.color);
        entry["x"] = double(p.x);
        entry["y"] = double(p.y);
        entry["z"] = double(p.z);
        points.append(entry);
    }
    Json::Value document(Json::objectValue);
    document["countingList"] = list;
    document["countingPoints"] = points;

    return WriteTextFile(path, StatisticsBlock(true) + StyledJson(document), kWhat);
}

bool CountingPointManager::IngestCSV(const boost::filesystem::path& path, const ProjectIO::CoordinateFrame& frame)
{
    if (!CanImport())
        return false;
    const std::optional<std::string> text = ReadTextFile(path, kWhat);
    if (!text)
        return false;
    const std::vector<std::string> lines = SplitDroppingEmpty(*text, kLineBreaks);
    std::vector<StoredPoint> points;
    // The first line is the header, whatever it holds.
    for (size_t i = 1; i < lines.size(); ++i)
    {
        const std::string& line = lines[i];
        const std::vector<std::string> fields = SplitDroppingEmpty(line, ",");
        if (fields.size() != 4 || line.starts_with('#') || line.starts_with("color,x,y,z"))
            continue;
        int32_t color = 0;
        const Parsed parsed = ParseClass(fields[0], color);
        if (parsed == Parsed::Skipped)
            continue;
        const std::optional<glm::vec3> position = ParsePosition(fields, 1);
        if (parsed == Parsed::Malformed || !position)
        {
            ReportMalformed(path, "Line \"" + line + "\"");
            return false;
        }
        points.push_back({frame.FromCustomFrame(*position, Frame::Center, Frame::Voxels), color});
    }
    ReplaceStoredPoints(points);
    return true;
}

bool CountingPointManager::IngestJSON(const boost::filesystem::path& path, const ProjectIO::CoordinateFrame& frame)
{
    if (!CanImport())
        return false;
    Json::Value document;
    if (!ReadCommentedJsonFile(path, kWhat, document))
        return false;

    const Json::Value none;
    const Json::Value& list = document.isObject() ? document["countingPoints"] : none;
    if (!document.isObject() || !(list.isNull() || list.isArray()))
    {
        ReportMalformed(path, "The document");
        return false;
    }
    if (!list.empty())
        LogMessage(LogInfo, "loading: countingPoints");

    std::vector<StoredPoint> points;
    for (Json::ArrayIndex i = 0; i < list.size(); ++i)
    {
        const Json::Value& element = list[i];
        const Json::Value& name = element.isObject() ? element["color"] : none;
        const std::optional<float> x = element.isObject() ? JsonCoordinate(element["x"]) : std::nullopt;
        const std::optional<float> y = element.isObject() ? JsonCoordinate(element["y"]) : std::nullopt;
        const std::optional<float> z = element.isObject() ? JsonCoordinate(element["z"]) : std::nullopt;
        int32_t color = 0;
        Parsed parsed = Parsed::Malformed;
        if (element.isObject() && (name.isNull() || name.isConvertibleTo(Json::stringValue)))
            parsed = ParseClass(name.isNull() ? std::string() : name.asString(), color);
        if (parsed == Parsed::Skipped)
            continue;
        if (parsed == Parsed::Malformed || !x || !y || !z)
        {
            ReportMalformed(path, "Element " + std::to_string(i) + " of \"countingPoints\"");
            return false;
        }
        points.push_back({frame.FromCustomFrame(glm::vec3(*x, *y, *z), Frame::Center, Frame::Voxels), color});
    }
    ReplaceStoredPoints(points);
    return true;
}

bool CountingPointManager::IngestCSVFromVaa3D(const boost::filesystem::path& path, glm::vec3 volumeSize)
{
    if (!CanImport())
        return false;
    const std::optional<std::string> text = ReadTextFile(path, kWhat);
    if (!text)
        return false;
    std::vector<StoredPoint> points;
    for (const std::string& line : SplitDroppingEmpty(*text, kLineBreaks))
    {
        const std::vector<std::string> fields = SplitDroppingEmpty(line, ",");
        if (fields.size() < 4 || line.starts_with('#'))
            continue;
        const std::optional<glm::vec3> marker = ParsePosition(fields, 0);
        if (!marker)
        {
            ReportMalformed(path, "Line \"" + line + "\"");
            return false;
        }
        // Voxels from the corner, y pointing down, into voxels from the centre.
        const glm::vec3 half = volumeSize / 2.0f;
        points.push_back({glm::vec3(marker->x - half.x, half.y - marker->y, marker->z - half.z), 0});
    }
    ReplaceStoredPoints(points);
    return true;
}

void CountingPointManager::ReplaceStoredPoints(const std::vector<StoredPoint>& points)
{
    {
        std::lock_guard<std::mutex> lock(m_pointsMutex);
        m_db.DeleteAll(kPointsName);
        for (size_t i = 0; i < points.size(); ++i)
            PutPoint(points[i].position, points[i].color, static_cast<uint32_t>(i));
        m_nextUniqueID = static_cast<uint32_t>(points.size());
        PutNextUniqueID();
    }
    // The statistics of a session no longer describe these points.
    DiscardProofSession();
    // Memory and the counts follow the records at once, so that later edits continue
    // after the imported ids rather than overwriting them.
    std::lock_guard<std::mutex> lock(m_pointsMutex);
    LoadLocked(m_db);
}
