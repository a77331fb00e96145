#pragma once

#include <boost/filesystem/path.hpp>

#include <cstdint>
#include <string>
#include <vector>

namespace ProjectIO
{
// A project name becomes a folder and file names in the parent folder and in the
// local application data: it must be one plain component.
bool IsPlainProjectName(const std::string& name);
// Whether the entry of a project folder is one of the files the engine makes for the
// project of that name: its block file and its companions (ProjectCompanions.h), the
// conversion's log, or a temporary companion a stopped process left ("<name>.zvm." and
// six characters, and so on). Links never are.
bool IsOwnProjectEntry(const boost::filesystem::path& entry, const std::string& name);
// What stands at the place where a project of the name is to be written.
struct ReplacementTarget
{
    enum class Kind
    {
        Absent,      // nothing: the new project is moved there as it is
        Replaceable, // a folder of the engine's own files, or a project of the name beside other files
        NotAFolder,  // a file or a link
        Unlisted,    // a folder that cannot be listed (listError says why)
        NoProject,   // a folder holding files that are not the engine's and no project of the name
    };
    Kind kind = Kind::Absent;
    // The folder holds entries that are not the engine's; only the engine's own files are replaced.
    bool foreign = false;
    // The names of those entries, sorted.
    std::vector<std::string> others;
    std::string listError;

    bool Exists() const { return kind != Kind::Absent; }
    bool Refused() const { return kind != Kind::Absent && kind != Kind::Replaceable; }
};
ReplacementTarget InspectReplacementTarget(const boost::filesystem::path& folder, const std::string& name);
// Only a folder of the engine's own files or one holding a project of the same name
// may be replaced (in mask mode an empty file or a mask file); of such a folder only
// the engine's own files are ever removed.
bool MayReplaceProject(const boost::filesystem::path& target, const std::string& name, bool maskMode);
// The file begins with the 32-bit magic number.
bool FileStartsWithMagic(const boost::filesystem::path& file, int32_t magic);
} // namespace ProjectIO
