#include "JsonText.h"

#include <memory>

namespace TQ
{
bool ParseJson(const Json::CharReaderBuilder& builder, std::string_view text, Json::Value& value,
               std::string& errors)
{
    const std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
    try
    {
        return reader->parse(text.data(), text.data() + text.size(), &value, &errors);
    }
    catch (const Json::Exception& error)
    {
        errors = error.what();
        value = Json::Value();
        return false;
    }
}
} // namespace TQ
