#pragma once

#include <cstdint>
#include <string>

namespace ProjectIO
{
class DBAccessor;

// The project-wide render settings of preset 0 that travel from one project to
// another, each under the store's in-memory experiment ("experiment::name").
namespace ShaderSettingKeys
{
constexpr const char* kActiveRenderer = "activeRenderer";
constexpr const char* kPalette = "palette";
// Every slider and option key of preset 0 begins with this word and "::"; the keys
// of other presets carry their number right after it ("renders2::").
constexpr const char* kRenders = "renders";
constexpr const char* kColorSwitch = "colorSwitch::";

// The active render mode's name: one serialised string, empty when absent.
std::string ReadActiveRenderer(const DBAccessor& db);
bool WriteActiveRenderer(DBAccessor& db, const std::string& name);
// The palette number: four raw little-endian bytes, with no count. A value that is
// absent or shorter than four bytes reads as 0.
int32_t ReadPalette(const DBAccessor& db);
bool WritePalette(DBAccessor& db, int32_t palette);
} // namespace ShaderSettingKeys
} // namespace ProjectIO
