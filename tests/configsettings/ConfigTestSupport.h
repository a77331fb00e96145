#pragma once

#include "configsettings/VariableConfigurations.h"

#include <boost/filesystem/path.hpp>

#include <string>

namespace ZvTest
{
// Empties every map of a store (the engine never does; tests start clean).
void ClearStore(VariableConfigurations& store);
// The document a store saves, as text.
std::string SaveToString(VariableConfigurations& store);
// Merges a document given as text into a store.
void LoadFromString(VariableConfigurations& store, const std::string& text);
void WriteTextFile(const boost::filesystem::path& path, const std::string& text);
std::string ReadTextFile(const boost::filesystem::path& path);

// A configuration document holding the given elements.
inline std::string ConfigDocument(const std::string& elements)
{
    return "<?xml version=\"1.0\"?>\n<config>\n" + elements + "</config>\n";
}
} // namespace ZvTest
