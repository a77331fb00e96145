#include "foundation/oniontrackingmanager/OnionTrackingManager.h"

#include "foundation/oniontrackingmanager/OnionColorTable.h"
#include "misc/NarrowToFloat.h"
#include "misc/TextFile.h"
#include "projectfileio/metadata/CoordinateFrame.h"
#include "projectfileio/metadata/ImportTarget.h"
#include "tqframework/logging/Logging.h"

#include <boost/filesystem/path.hpp>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace
{
using Frame = ProjectIO::CoordinateFrame;
using Series = OnionTrackingManager::OnionPointSeries;

const char kHeader[] = "SERIES,COLOR,FRAME,X,Y,Z";
constexpr size_t kFieldCount = 6;

// Splits at any of the separators; a run of separators counts as one, so only a
// separator at the very start or end gives an empty piece.
std::vector<std::string> Split(const std::string& text, const char* separators)
{
    std::vector<std::string> pieces;
    size_t start = 0;
    for (;;)
    {
        const size_t end = text.find_first_of(separators, start);
        pieces.push_back(text.substr(start, end - start));
        if (end == std::string::npos)
            return pieces;
        start = text.find_first_not_of(separators, end);
        if (start == std::string::npos)
        {
            pieces.emplace_back();
            return pieces;
        }
    }
}

bool IsBlank(const std::string& line)
{
    return line.find_first_not_of(" \t\v\f") == std::string::npos;
}

// The number at the start of a field (leading white space skipped, anything after
// it ignored). A field without one, or a value outside the type, throws the
// conversion's error.
int ToInt(const std::string& field)
{
    const char* begin = field.c_str();
    char* end = nullptr;
    errno = 0;
    const long value = std::strtol(begin, &end, 10);
    if (end == begin)
        throw std::invalid_argument("invalid stoi argument");
    if (errno == ERANGE || value < INT_MIN || value > INT_MAX)
        throw std::out_of_range("stoi argument out of range");
    return static_cast<int>(value);
}

float ToFloat(const std::string& field)
{
    const char* begin = field.c_str();
    char* end = nullptr;
    errno = 0;
    const float value = std::strtof(begin, &end);
    if (end == begin)
        throw std::invalid_argument("invalid stof argument");
    if (errno == ERANGE)
        throw std::out_of_range("stof argument out of range");
    return value;
}

double ToDouble(const std::string& field)
{
    const char* begin = field.c_str();
    char* end = nullptr;
    errno = 0;
    const double value = std::strtod(begin, &end);
    if (end == begin)
        throw std::invalid_argument("invalid stod argument");
    if (errno == ERANGE)
        throw std::out_of_range("stod argument out of range");
    return value;
}
} // namespace

bool OnionTrackingManager::DumpCSV(const boost::filesystem::path& path, const ProjectIO::CoordinateFrame& frame)
{
    std::string text = kHeader;
    text += '\n';
    char line[512];
    std::lock_guard<std::mutex> lock(m_seriesMutex);
    for (const auto& [id, series] : m_multiTrackingPoints)
    {
        const std::string colorName = GetOnionColorName(GetOnionColorByValue(series.m_color));
        for (const auto& [index, local] : series.m_framePositions)
        {
            const glm::vec3 p = frame.ToCustomFrame(local, Frame::Center, Frame::PhysicalUnits);
            std::snprintf(line, sizeof(line), "%d,%s,%d,%f,%f,%f\n", id, colorName.c_str(), index, double(p.x),
                          double(p.y), double(p.z));
            text += line;
        }
    }
    return WriteTextFile(path, text, "tracking series");
}

bool OnionTrackingManager::IngestCSV(const boost::filesystem::path& path, const ProjectIO::CoordinateFrame& frame)
{
    if (!ProjectIO::CanImportInto(*this, "Tracking series"))
        return false;
    const std::optional<std::string> text = ReadTextFile(path, "tracking series");
    if (!text)
        return false;

    MultiTrackingPoints imported;
    const std::vector<std::string> lines = Split(*text, "\r\n");
    for (size_t i = 0; i < lines.size(); ++i)
    {
        const std::string& line = lines[i];
        if (line.starts_with("SERIES") || IsBlank(line))
            continue;
        const std::vector<std::string> fields = Split(line, ",");
        if (fields.size() != kFieldCount)
        {
            LogMessage(LogError, "Invalid number of fields in line %d of imported onion tracking CSV.",
                       static_cast<int>(i + 1));
            ZVLOG_LOCATION();
            return false;
        }
        const int id = ToInt(fields[0]);
        const int index = ToInt(fields[2]);
        const glm::vec3 user(ToFloat(fields[3]), ToFloat(fields[4]), NarrowToFloat(ToDouble(fields[5])));

        auto found = imported.find(id);
        if (found == imported.end())
        {
            Series series;
            series.m_color = GetOnionColorValue(GetOnionColorByName(fields[1]));
            series.m_isGrabHandleDirty = true;
            found = imported.emplace(id, std::move(series)).first;
        }
        found->second.m_framePositions[index] = frame.FromCustomFrame(user, Frame::Center, Frame::Voxels);
    }

    // Every key is made before anything is deleted, so that a key the database
    // refuses cannot cost the stored series.
    std::vector<std::pair<std::string, const Series*>> records;
    for (const auto& [id, series] : imported)
    {
        std::string key;
        if (!MakeKey(kSeriesName + std::to_string(id), key))
            return false;
        records.emplace_back(std::move(key), &series);
    }
    bool stored = DeleteAll(kSeriesName);
    for (const auto& [key, series] : records)
        stored = Write(key, *series) && stored;
    if (!stored)
    {
        LogMessage(LogError, "The tracking series of %s could not all be stored.", path.string().c_str());
        ZVLOG_LOCATION();
    }
    return stored;
}
