#include "foundation/measuringtoolmanager/MeasuringToolManager.h"

#include "foundation/measuringtoolmanager/MeasurementKeys.h"
#include "misc/CommentedJson.h"
#include "misc/NarrowToFloat.h"
#include "misc/TextFields.h"
#include "misc/TextFile.h"
#include "projectfileio/metadata/CoordinateFrame.h"
#include "projectfileio/metadata/ImportTarget.h"
#include "tqframework/logging/Logging.h"

#include <boost/filesystem/fstream.hpp>
#include <boost/filesystem/path.hpp>
#include <json/value.h>

#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

namespace
{
using Anchor = MeasuringToolManager::Anchor;
using AngleAnchor = MeasuringToolManager::AngleAnchor;
using Measurement = MeasuringToolManager::Measurement;
using Frame = ProjectIO::CoordinateFrame;
using namespace MeasurementKeys;

const char kCsvHeader[] = "x1,y1,z1,...,xn,yn,zn\n";

glm::vec3 ToUserFrame(const Frame& frame, const glm::vec3& local)
{
    return frame.ToCustomFrame(local, Frame::Center, Frame::PhysicalUnits);
}

glm::vec3 FromUserFrame(const Frame& frame, const glm::vec3& user)
{
    return frame.FromCustomFrame(user, Frame::Center, Frame::Voxels);
}

const char kWhat[] = "measurements";

bool CanStore(const ProjectIO::DBAccessor& db)
{
    return ProjectIO::CanImportInto(db, "Measurements");
}

// One line of x,y,z triples; an incomplete last triple (the trailing comma of
// every exported line leaves one empty field) is not an anchor.
std::vector<glm::vec3> ParseCsvLine(const std::string& line)
{
    std::vector<float> values;
    for (const std::string& field : SplitAt(TrimWhiteSpace(line), ','))
        values.push_back(NarrowToFloat(std::atof(field.c_str())));
    std::vector<glm::vec3> points;
    for (size_t i = 0; i + 3 <= values.size(); i += 3)
        points.emplace_back(values[i], values[i + 1], values[i + 2]);
    return points;
}

Json::Value ToJson(const glm::vec3& point)
{
    Json::Value value(Json::objectValue);
    value["x"] = double(point.x);
    value["y"] = double(point.y);
    value["z"] = double(point.z);
    return value;
}

// {"x", "y", "z"} in the user's frame, converted to voxels; absent members read as 0.
bool ReadPoint(const Json::Value& value, const Frame& frame, glm::vec3& out)
{
    if (!value.isNull() && !value.isObject())
        return false;
    glm::vec3 point(0.0f);
    if (value.isObject() && (!ReadJsonCoordinate(value["x"], point.x) || !ReadJsonCoordinate(value["y"], point.y) ||
                             !ReadJsonCoordinate(value["z"], point.z)))
        return false;
    out = FromUserFrame(frame, point);
    return true;
}

// An array member, or nothing when absent or null.
bool ReadList(const Json::Value& parent, const char* name, const Json::Value*& out)
{
    out = nullptr;
    if (!parent.isObject() || !parent.isMember(name) || parent[name].isNull())
        return parent.isNull() || parent.isObject();
    out = &parent[name];
    return out->isArray();
}

// Both lists of the document in voxels: the anchor points of each measurement, and
// the angles recomputed there.
bool ReadJsonDocument(const Json::Value& document, const Frame& frame,
                      std::vector<std::vector<glm::vec3>>& measurements, std::vector<AngleAnchor>& angles)
{
    if (!document.isObject())
        return false;
    const Json::Value* list = nullptr;
    if (!ReadList(document, "measurements", list))
        return false;
    for (Json::ArrayIndex i = 0; list && i < list->size(); ++i)
    {
        const Json::Value* anchors = nullptr;
        if (!ReadList((*list)[i], "anchors", anchors))
            return false;
        std::vector<glm::vec3> points;
        for (Json::ArrayIndex j = 0; anchors && j < anchors->size(); ++j)
        {
            points.emplace_back();
            if (!ReadPoint((*anchors)[j], frame, points.back()))
                return false;
        }
        measurements.push_back(std::move(points));
    }
    if (!ReadList(document, "angles", list))
        return false;
    for (Json::ArrayIndex i = 0; list && i < list->size(); ++i)
    {
        const Json::Value& item = (*list)[i];
        if (!item.isNull() && !item.isObject())
            return false;
        AngleAnchor angle;
        if (!ReadPoint(item.isObject() ? item["position"] : Json::Value(), frame, angle.position) ||
            !ReadPoint(item.isObject() ? item["ref1"] : Json::Value(), frame, angle.ref1) ||
            !ReadPoint(item.isObject() ? item["ref2"] : Json::Value(), frame, angle.ref2))
            return false;
        angle.angle = MeasuringToolManager::ComputeAngle(angle.ref1, angle.position, angle.ref2);
        angles.push_back(angle);
    }
    return true;
}
} // namespace

bool MeasuringToolManager::DumpCSV(const boost::filesystem::path& path, const ProjectIO::CoordinateFrame& frame)
{
    std::string text = kCsvHeader;
    char field[64];
    for (const Measurement& measurement : m_distances)
    {
        for (const Anchor& anchor : measurement)
        {
            const glm::vec3 p = ToUserFrame(frame, anchor.position);
            for (int axis = 0; axis < 3; ++axis)
            {
                std::snprintf(field, sizeof(field), "%f,", double(p[axis]));
                text += field;
            }
        }
        text += '\n';
    }
    return WriteTextFile(path, text, kWhat);
}

bool MeasuringToolManager::DumpJSON(const boost::filesystem::path& path, const ProjectIO::CoordinateFrame& frame)
{
    Json::Value document(Json::objectValue);
    // Empty lists are written as null.
    document["measurements"] = Json::Value();
    document["angles"] = Json::Value();
    for (const Measurement& measurement : m_distances)
    {
        std::vector<glm::vec3> points;
        for (const Anchor& anchor : measurement)
            points.push_back(ToUserFrame(frame, anchor.position));
        const Measurement converted = MakeMeasurement(points);
        Json::Value item(Json::objectValue);
        item["anchors"] = Json::Value(Json::arrayValue);
        for (const Anchor& anchor : converted)
            item["anchors"].append(ToJson(anchor.position));
        item["length"] = double(converted.empty() ? 0.0f : converted.back().totalLength);
        document["measurements"].append(item);
    }
    for (const AngleAnchor& angle : m_angles)
    {
        const glm::vec3 position = ToUserFrame(frame, angle.position);
        const glm::vec3 ref1 = ToUserFrame(frame, angle.ref1);
        const glm::vec3 ref2 = ToUserFrame(frame, angle.ref2);
        Json::Value item(Json::objectValue);
        item["position"] = ToJson(position);
        item["ref1"] = ToJson(ref1);
        item["ref2"] = ToJson(ref2);
        item["angle"] = double(ComputeAngle(ref1, position, ref2));
        document["angles"].append(item);
    }
    return WriteTextFile(path, StyledJson(document), kWhat);
}

bool MeasuringToolManager::IngestCSV(const boost::filesystem::path& path)
{
    if (!CanStore(m_db))
        return false;
    boost::filesystem::ifstream file(path, std::ios::binary);
    if (!file)
    {
        LogMessage(LogWarning, "Path provided to MeasuringToolManager::IngestCSV could not be used to open file.");
        ZVLOG_LOCATION();
        return false;
    }
    const std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());

    // Every line after the header is one measurement. Blank lines (the one after
    // the final newline of every exported file, for a start) hold none, so they
    // are not counted as one.
    std::vector<std::string> lines = SplitAt(text, '\n');
    std::vector<Measurement> measurements;
    for (size_t i = 1; i < lines.size(); ++i)
        if (!TrimWhiteSpace(lines[i]).empty())
            measurements.push_back(MakeMeasurement(ParseCsvLine(lines[i])));

    m_db.DeleteAll(kDistancePrefix);
    m_db.DeleteAll(kLabelPrefix);
    PutInt(kMeasurementCount, 0);
    StoreMeasurements(std::move(measurements));
    return true;
}

bool MeasuringToolManager::IngestJSON(const boost::filesystem::path& path, const ProjectIO::CoordinateFrame& frame)
{
    if (!CanStore(m_db))
        return false;
    Json::Value document;
    if (!ReadCommentedJsonFile(path, kWhat, document))
        return false;

    std::vector<std::vector<glm::vec3>> measurements;
    std::vector<AngleAnchor> angles;
    if (!ReadJsonDocument(document, frame, measurements, angles))
    {
        LogMessage(LogError, "%s does not hold measurements as coordinates; nothing was imported.",
                   path.string().c_str());
        ZVLOG_LOCATION();
        return false;
    }

    // Positions are in voxels already, and so are the recomputed lengths.
    m_db.DeleteAll(kDistancePrefix);
    m_db.DeleteAll(kLabelPrefix);
    for (size_t i = 0; i < measurements.size(); ++i)
    {
        const Measurement measurement = MakeMeasurement(measurements[i]);
        for (size_t j = 0; j < measurement.size(); ++j)
            PutAnchor(static_cast<int>(i) + 1, static_cast<int>(j) + 1, measurement[j]);
    }
    PutInt(kMeasurementCount, static_cast<int32_t>(measurements.size()));

    m_db.DeleteAll(kAnglePrefix);
    for (size_t i = 0; i < angles.size(); ++i)
        PutAngleAnchor(static_cast<int>(i) + 1, angles[i]);
    PutInt(kAngleCount, static_cast<int32_t>(angles.size()));
    return true;
}
