#include "misc/CommentedJson.h"

#include "misc/TextFile.h"
#include "tqframework/logging/Logging.h"
#include "tqframework/tqfilesystem/JsonText.h"

#include <json/reader.h>
#include <json/value.h>
#include <json/writer.h>

#include <cmath>
#include <limits>
#include <optional>

bool ParseCommentedJson(const std::string& text, Json::Value& document)
{
    Json::CharReaderBuilder builder;
    builder["allowComments"] = true;
    builder["collectComments"] = false;
    std::string errors;
    if (!TQ::ParseJson(builder, text, document, errors))
    {
        LogMessage(LogError, "Error parsing json file\n");
        ZVLOG_LOCATION();
        return false;
    }
    return true;
}

bool ReadCommentedJsonFile(const boost::filesystem::path& path, const char* what, Json::Value& document)
{
    const std::optional<std::string> text = ReadTextFile(path, what);
    return text && ParseCommentedJson(*text, document);
}

std::string StyledJson(const Json::Value& document)
{
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
    return Json::StyledWriter().write(document);
#pragma GCC diagnostic pop
}

bool ReadJsonFloat(const Json::Value& value, float& out)
{
    if (!value.isNumeric())
        return false;
    const double number = value.asDouble();
    if (!std::isfinite(number) || std::fabs(number) > double(std::numeric_limits<float>::max()))
        return false;
    out = static_cast<float>(number);
    return true;
}

bool ReadJsonCoordinate(const Json::Value& value, float& out)
{
    if (value.isNull())
    {
        out = 0.0f;
        return true;
    }
    return ReadJsonFloat(value, out);
}
