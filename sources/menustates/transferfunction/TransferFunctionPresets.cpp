#include "menustates/transferfunction/TransferFunctionPresets.h"

#include "tqframework/logging/Logging.h"
#include "tqframework/tqfilesystem/FileSystem.h"
#include "tqframework/tqfilesystem/JsonText.h"

#include <boost/filesystem/operations.hpp>
#include <json/writer.h>

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace fs = boost::filesystem;

namespace TransferFunctionPresets
{
namespace
{
// A number, or a string holding one, as a finite float.
bool ReadFloat(const Json::Value& value, float& result)
{
    if (value.isNumeric())
    {
        const double number = value.asDouble();
        if (!std::isfinite(number) || std::fabs(number) > 3.4028234663852886e38)
            return false;
        result = static_cast<float>(number);
        return true;
    }
    if (!value.isString())
        return false;
    const std::string text = value.asString();
    if (text.empty())
        return false;
    char* end = nullptr;
    errno = 0;
    const float number = std::strtof(text.c_str(), &end);
    if (errno == ERANGE || end != text.c_str() + text.size() || !std::isfinite(number))
        return false;
    result = number;
    return true;
}

bool ReadText(const fs::path& path, TQ::Location::Type location, std::string& text)
{
    if (!TQ::FileSystem::IsFile(path, location))
        return false;
    TQ::FileHandle file = TQ::FileSystem::OpenFile(path, TQ::IFile::FILE_READ, location);
    if (!file.Valid())
        return false;
    text = file.ReadAll();
    return true;
}

bool ReadDocument(const fs::path& path, TQ::Location::Type location, Json::Value& presets)
{
    presets = Json::Value();
    std::string text;
    if (!ReadText(path, location, text))
        return false;
    if (Parse(text, presets))
        return true;
    LogMessage(LogWarning, "Transfer function presets are not readable: %s", path.string().c_str());
    return false;
}
} // namespace

bool Parse(const std::string& text, Json::Value& presets)
{
    Json::CharReaderBuilder builder;
    builder["collectComments"] = true;
    std::string errors;
    Json::Value parsed;
    if (!TQ::ParseJson(builder, text, parsed, errors) || !parsed.isObject())
    {
        presets = Json::Value();
        return false;
    }
    presets = std::move(parsed);
    return true;
}

bool ReadDefaults(Json::Value& presets)
{
    return ReadDocument(kDefaultsFile, TQ::Location::Resources, presets);
}

fs::path UserFilePath()
{
    return TQ::FileSystem::GetAbsolutePath(kUserFile, TQ::Location::ProgramData);
}

bool ReadUserFile(Json::Value& presets)
{
    return ReadDocument(UserFilePath(), TQ::Location::WorkingDir, presets);
}

void SeedUserFile()
{
    const fs::path path = UserFilePath();
    if (path.empty() || TQ::FileSystem::IsFile(path, TQ::Location::WorkingDir))
        return;
    std::string text;
    if (!ReadText(kDefaultsFile, TQ::Location::Resources, text))
    {
        LogMessage(LogWarning, "Missing file: %s", kDefaultsFile);
        return;
    }
    boost::system::error_code error;
    fs::create_directories(path.parent_path(), error);
    std::ofstream out(path.string(), std::ios::binary | std::ios::trunc);
    out.write(text.data(), static_cast<std::streamsize>(text.size()));
    if (!out)
        LogMessage(LogWarning, "Could not write %s", path.string().c_str());
}

bool ReadPoints(const Json::Value& presets, const std::string& name, std::vector<TransferFunction::ColorPoint>& colors,
                std::vector<TransferFunction::AlphaPoint>& alphas)
{
    colors.clear();
    alphas.clear();
    if (!presets.isObject() || !presets.isMember(name) || !presets[name].isObject())
        return false;
    const Json::Value& preset = presets[name];
    const Json::Value& colorList = preset["colors"];
    if (colorList.isArray())
        for (const Json::Value& point : colorList)
        {
            TransferFunction::ColorPoint colorPoint;
            const Json::Value& color = point.isObject() ? point["color"] : Json::Value();
            if (point.isObject() && color.isArray() && color.size() >= 3 && ReadFloat(point["step"], colorPoint.first) &&
                ReadFloat(color[0], colorPoint.second.r) && ReadFloat(color[1], colorPoint.second.g) &&
                ReadFloat(color[2], colorPoint.second.b))
                colors.push_back(colorPoint);
            else
                LogMessage(LogWarning, "Preset \"%s\": a colour point without valid numbers is skipped", name.c_str());
        }
    const Json::Value& alphaList = preset["opacity"];
    if (alphaList.isArray())
        for (const Json::Value& point : alphaList)
        {
            TransferFunction::AlphaPoint alphaPoint;
            if (point.isObject() && ReadFloat(point["step"], alphaPoint.first) &&
                ReadFloat(point["value"], alphaPoint.second))
                alphas.push_back(alphaPoint);
            else
                LogMessage(LogWarning, "Preset \"%s\": an opacity point without valid numbers is skipped",
                           name.c_str());
        }
    return true;
}

Json::Value MakePreset(const std::vector<TransferFunction::ColorPoint>& colors,
                       const std::vector<TransferFunction::AlphaPoint>& alphas)
{
    Json::Value preset(Json::objectValue);
    Json::Value& colorList = preset["colors"] = Json::Value(Json::arrayValue);
    for (const TransferFunction::ColorPoint& point : colors)
    {
        Json::Value entry(Json::objectValue);
        entry["step"] = static_cast<double>(point.first);
        Json::Value& color = entry["color"] = Json::Value(Json::arrayValue);
        color.append(static_cast<double>(point.second.r));
        color.append(static_cast<double>(point.second.g));
        color.append(static_cast<double>(point.second.b));
        colorList.append(entry);
    }
    Json::Value& alphaList = preset["opacity"] = Json::Value(Json::arrayValue);
    for (const TransferFunction::AlphaPoint& point : alphas)
    {
        Json::Value entry(Json::objectValue);
        entry["step"] = static_cast<double>(point.first);
        entry["value"] = static_cast<double>(point.second);
        alphaList.append(entry);
    }
    return preset;
}

std::string Write(const Json::Value& presets)
{
    std::ostringstream out;
    Json::StyledStreamWriter writer("\t");
    writer.write(out, presets);
    return out.str();
}

bool Save(const Json::Value& presets)
{
    const fs::path path = UserFilePath();
    if (path.empty())
        return false;
    return SaveTo(presets, path);
}

bool SaveTo(const Json::Value& presets, const fs::path& path)
{
    const std::string text = Write(presets);
    const fs::path temporary = path.string() + ".tmp";
    const fs::path backup = path.string() + ".bak";
    boost::system::error_code error;
    fs::create_directories(path.parent_path(), error);
    {
        std::ofstream out(temporary.string(), std::ios::binary | std::ios::trunc);
        out.write(text.data(), static_cast<std::streamsize>(text.size()));
        out.flush();
        if (!out)
        {
            LogMessage(LogError, "Could not write %s", temporary.string().c_str());
            fs::remove(temporary, error);
            return false;
        }
    }
    if (fs::exists(path, error))
    {
        fs::remove(backup, error);
        fs::rename(path, backup, error);
        if (error)
        {
            LogMessage(LogError, "Could not keep %s as %s", path.string().c_str(), backup.string().c_str());
            fs::remove(temporary, error);
            return false;
        }
    }
    fs::rename(temporary, path, error);
    if (error)
    {
        LogMessage(LogError, "Could not replace %s", path.string().c_str());
        boost::system::error_code ignored;
        fs::rename(backup, path, ignored);
        return false;
    }
    return true;
}
} // namespace TransferFunctionPresets
