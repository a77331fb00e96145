#pragma once

#include "foundation/voxels/renderschemes/TransferFunction.h"

#include <boost/filesystem/path.hpp>
#include <json/value.h>

#include <string>
#include <vector>

// The named transfer-function presets: a JSON object from preset name to
// {"colors": [{"step", "color": [r, g, b]}], "opacity": [{"step", "value"}]}.
// The shipped defaults are a read-only resource; the user's own file in the
// program-data folder is seeded from them once and is the only one written.
namespace TransferFunctionPresets
{
inline constexpr const char* kUserFile = "transferFunctionPresets.json";
inline constexpr const char* kDefaultsFile = "transferFunctionDefaultPresets.json";

// False, with presets left a null value, for text that is not a JSON object.
bool Parse(const std::string& text, Json::Value& presets);
// The shipped defaults from the resources; false when missing or unreadable.
bool ReadDefaults(Json::Value& presets);
// The user's file; false when missing or unreadable.
bool ReadUserFile(Json::Value& presets);
// Copies the defaults into the user's file when that file does not exist yet.
void SeedUserFile();
boost::filesystem::path UserFilePath();

// The preset's points. False when the document has no preset of that name (the
// lists are then empty). A point whose numbers do not parse as floats is left out
// and logged.
bool ReadPoints(const Json::Value& presets, const std::string& name, std::vector<TransferFunction::ColorPoint>& colors,
                std::vector<TransferFunction::AlphaPoint>& alphas);
Json::Value MakePreset(const std::vector<TransferFunction::ColorPoint>& colors,
                       const std::vector<TransferFunction::AlphaPoint>& alphas);
// Tab-indented, members in key order.
std::string Write(const Json::Value& presets);
// Writes the whole document to the user's file through a ".tmp" copy, keeping the
// previous file as ".bak"; false, with the old file in place, when it fails.
bool Save(const Json::Value& presets);
bool SaveTo(const Json::Value& presets, const boost::filesystem::path& path);
} // namespace TransferFunctionPresets
