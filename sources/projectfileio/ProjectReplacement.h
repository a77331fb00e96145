#pragma once

#include <boost/filesystem/path.hpp>

#include <cstdint>
#include <string>

namespace ProjectIO
{
// A project name becomes a folder and file names in the parent folder and in the
// local application data: it must be one plain component.
bool IsPlainProjectName(const std::string& name);
// Only an empty entry or an earlier project of the same name may be replaced (in
// mask mode an empty file or a mask file).
bool MayReplaceProject(const boost::filesystem::path& target, const std::string& name, bool maskMode);
// The file begins with the 32-bit magic number.
bool FileStartsWithMagic(const boost::filesystem::path& file, int32_t magic);
} // namespace ProjectIO
