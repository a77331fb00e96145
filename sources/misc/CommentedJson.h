#pragma once

#include <string>

namespace boost::filesystem
{
class path;
}

namespace Json
{
class Value;
}

// Parses a JSON document that a user may have annotated with comments (they are not
// kept). On a parse error "Error parsing json file" is logged and false returned;
// document is then unspecified.
bool ParseCommentedJson(const std::string& text, Json::Value& document);

// Reads the whole file (logging "The <what> could not be read from <path>." when it
// cannot) and parses it as above.
bool ReadCommentedJsonFile(const boost::filesystem::path& path, const char* what, Json::Value& document);

// The document in the classic styled form of the annotation exports: three-space
// indentation, members in key order, short arrays on one line, a final newline.
std::string StyledJson(const Json::Value& document);

// A JSON number that a float holds: finite and within the float range.
bool ReadJsonFloat(const Json::Value& value, float& out);

// A coordinate member: a number as above, or 0 when the member is absent (null).
bool ReadJsonCoordinate(const Json::Value& value, float& out);
