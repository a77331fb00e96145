#pragma once

#include <boost/filesystem/path.hpp>

#include <optional>
#include <string>

// Whole files of an annotation import or export, byte for byte. A failure is
// logged as "The <what> could not be read from <path>." (or "written to").
std::optional<std::string> ReadTextFile(const boost::filesystem::path& path, const char* what);

// Replaces the file with the text.
bool WriteTextFile(const boost::filesystem::path& path, const std::string& text, const char* what);
