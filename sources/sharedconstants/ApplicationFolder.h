#pragma once

#include <string_view>

// The folder under every known location that holds the application's files.
inline constexpr std::wstring_view ApplicationFolderName = L"Zovista";
