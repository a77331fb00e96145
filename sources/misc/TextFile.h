#pragma once

#include <boost/filesystem/fstream.hpp>
#include <boost/filesystem/path.hpp>

#include <optional>
#include <string>

// Whole files of an annotation import or export, byte for byte. A failure is
// logged as "The <what> could not be read from <path>." (or "written to").
bool OpenTextFile(const boost::filesystem::path& path, const char* what, boost::filesystem::ifstream& file);

std::optional<std::string> ReadTextFile(const boost::filesystem::path& path, const char* what);

// Replaces the file with the text.
bool WriteTextFile(const boost::filesystem::path& path, const std::string& text, const char* what);
