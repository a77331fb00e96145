#pragma once

#include <json/reader.h>

#include <string>
#include <string_view>

namespace TQ
{
// Parses JSON text with the builder's settings. False, with the reason in errors,
// for text that is no JSON, including text nested deeper than the parser goes:
// the parser throws for that instead of returning, and files from outside must
// not end the program.
bool ParseJson(const Json::CharReaderBuilder& builder, std::string_view text, Json::Value& value,
               std::string& errors);
} // namespace TQ
