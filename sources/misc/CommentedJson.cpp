#include "misc/CommentedJson.h"

#include "tqframework/logging/Logging.h"

#include <json/reader.h>
#include <json/value.h>

#include <memory>

bool ParseCommentedJson(const std::string& text, Json::Value& document)
{
    Json::CharReaderBuilder builder;
    builder["allowComments"] = true;
    builder["collectComments"] = false;
    std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
    std::string errors;
    if (!reader->parse(text.data(), text.data() + text.size(), &document, &errors))
    {
        LogMessage(LogError, "Error parsing json file\n");
        ZVLOG_LOCATION();
        return false;
    }
    return true;
}
