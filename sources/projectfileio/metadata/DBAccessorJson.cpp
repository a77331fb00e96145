#include "projectfileio/metadata/DBAccessor.h"

#include "tqframework/logging/Logging.h"
#include "tqframework/tqfilesystem/JsonText.h"

#include <json/json.h>

#include <stdexcept>

namespace ProjectIO
{
bool DBAccessor::ReadJson(const std::string& key, Json::Value& value) const
{
    if (!Get(key, nullptr))
        return false;
    std::string text;
    try
    {
        text = ReadString(key, std::string());
    }
    catch (const std::runtime_error& error)
    {
        LogMessage(LogWarning, "The stored JSON under %s is cut short: %s", key.c_str(), error.what());
        return false;
    }

    Json::CharReaderBuilder builder;
    Json::Value parsed;
    std::string errors;
    if (!TQ::ParseJson(builder, text, parsed, errors))
    {
        LogMessage(LogWarning, "The stored JSON under %s does not parse: %s", key.c_str(), errors.c_str());
        return false;
    }
    value = std::move(parsed);
    return true;
}

bool DBAccessor::WriteJson(const std::string& key, const Json::Value& value)
{
    Json::StreamWriterBuilder builder;
    builder["indentation"] = "";
    std::string text = Json::writeString(builder, value);
    text += '\n';
    WriteString(key, text);
    return true;
}
} // namespace ProjectIO
