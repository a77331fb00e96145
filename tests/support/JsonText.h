#pragma once

#include <json/json.h>

#include <sstream>
#include <string>

namespace ZvTest
{
// The document the text holds; a null value when it is not JSON.
inline Json::Value ParseJson(const std::string& text)
{
    Json::Value root;
    std::istringstream(text) >> root;
    return root;
}
} // namespace ZvTest
