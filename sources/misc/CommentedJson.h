#pragma once

#include <string>

namespace Json
{
class Value;
}

// Parses a JSON document that a user may have annotated with comments (they are not
// kept). On a parse error "Error parsing json file" is logged and false returned;
// document is then unspecified.
bool ParseCommentedJson(const std::string& text, Json::Value& document);
