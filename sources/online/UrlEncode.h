#pragma once

#include <string>

namespace WebUtils
{
// Percent-encodes every byte but ASCII letters, digits and "$-_.+!*'(),", with
// upper-case hexadecimal digits; the output is emptied first. Always true.
bool UrlEncode(const std::string& input, std::string& output);
} // namespace WebUtils
