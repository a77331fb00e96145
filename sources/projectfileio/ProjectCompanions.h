#pragma once

#include <array>

namespace ProjectIO
{
// The files beside a project's block file "<name>.zvg" that belong to it, by the
// extension that replaces ".zvg": its metadata archive, mask file, mask index backup
// and archive backup. They move, go and are replaced with the project.
inline constexpr std::array<const char*, 4> kProjectCompanionExtensions{".zvm", ".zvk", ".mib", ".bak"};
} // namespace ProjectIO
