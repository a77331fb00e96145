#pragma once

#include <string>

namespace TQ
{
// The key that scrambles the members of the resource archive "data.tq": a setting
// whose default comes from the build (ZV_RESOURCE_ARCHIVE_KEY) and which the
// application may replace before the archive is opened. It is never logged.
std::string GetResourceArchiveKey();
void SetResourceArchiveKey(const std::string& key);
} // namespace TQ
