#pragma once

#include <boost/filesystem/path.hpp>

namespace ProjectIO
{
// Packs every file of a closed database folder into a flat ZIP archive, each member
// under its bare name with the ZIP method given (0 stored, 8 deflated), and removes
// the folder. The archive is written beside its target and only replaces it when
// complete; on any failure (reported as "Can not create zip file!.") the folder and
// the previous archive stay as they were. True when the archive was written.
bool PackDatabaseFolder(const boost::filesystem::path& folder, const boost::filesystem::path& archive, int method);
// Unpacks a metadata archive into the database folder. False, with nothing left
// behind, when the archive is missing, damaged or holds anything but plain files.
bool ExtractMetadataArchive(const boost::filesystem::path& archive, const boost::filesystem::path& database);
} // namespace ProjectIO
