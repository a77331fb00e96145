#pragma once

#include <string>

namespace WebUtils
{
// What log lines show of an address: scheme, host and the first path segment.
// Log-in and catalogue addresses carry credentials in their later segments and in
// the query, so the rest is replaced by "...".
std::string RedactedUrl(const std::string& url);
} // namespace WebUtils
