#include "aboutjsonparser/AboutJSONParser.h"

#include "tqframework/logging/Logging.h"
#include "tqframework/tqfilesystem/FileSystem.h"
#include "tqframework/tqfilesystem/JsonText.h"

#include <json/json.h>


namespace
{
// Strings as they are, numbers and booleans as text; anything else (an array or
// object where text belongs) reads as empty rather than failing the whole list.
std::string MemberText(const Json::Value& entry, const char* key)
{
    const Json::Value& value = entry[key];
    if (value.isString() || value.isNumeric() || value.isBool())
        return value.asString();
    return {};
}
} // namespace

void AboutJSONParser::ParseAboutInfo()
{
    m_entries.clear();
    LogMessage(LogInfo, "Reading Licenses JSON file: %s", kFileName);
    const TQ::FileHandle file = TQ::FileSystem::OpenFileByName(kFileName, TQ::IFile::FILE_READ);
    if (!file.Valid())
    {
        LogMessage(LogWarning, "Missing About JSON file: %s", kFileName);
        ZVLOG_LOCATION();
        return;
    }
    const std::string text = file.ReadAll();

    Json::CharReaderBuilder builder;
    builder["collectComments"] = false;
    Json::Value root;
    std::string errors;
    if (!TQ::ParseJson(builder, text, root, errors))
    {
        LogMessage(LogWarning, "Failed to parse licenses.json: %s", errors.c_str());
        ZVLOG_LOCATION();
        return;
    }
    if (!root.isObject())
        return;
    const Json::Value& libraries = root["ZovistaLibs"];
    if (!libraries.isArray())
        return;
    for (const Json::Value& library : libraries)
    {
        if (!library.isObject())
            continue;
        AboutLicenseEntry entry;
        entry.license = MemberText(library, "license");
        entry.name = MemberText(library, "name");
        entry.website = MemberText(library, "website");
        m_entries.push_back(std::move(entry));
    }
}

AboutJSONParser::AboutLicenseEntry AboutJSONParser::GetLicenseEntry(const std::string& name) const
{
    for (const AboutLicenseEntry& entry : m_entries)
        if (entry.name == name)
            return entry;
    return {};
}
