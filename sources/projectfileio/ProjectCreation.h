#pragma once

#include "projectfileio/Project.h"

#include <boost/filesystem/path.hpp>

#include <string>

namespace ProjectIO
{
// Makes the empty project parent/name (its folder, block file and working
// database), or in mask mode the single mask file parent/name, replacing an
// earlier project of that name. The name must be one plain file name; a target
// that is neither empty nor a project is left alone. Init starts the conversion.
Project CreateProject(const boost::filesystem::path& parent, const std::string& name, bool maskMode = false);

// True when the path names a standard or Imaris project, as its file or its folder.
bool IsAProjectFile(const boost::filesystem::path& path);
bool IsAProjectFile(const boost::filesystem::path& path, bool* isImaris);

// Resolves a project file (".zvg", ".ims") or folder to the folder holding the
// project's files, the project name and whether it is an Imaris project.
bool FindProjectFile(boost::filesystem::path path, boost::filesystem::path& folder, std::string& name,
                     bool* isImaris);

// The working metadata database of the project named name whose files lie in
// folder (a standard project's own folder, the folder of an Imaris file), in the
// local application data. It is keyed by the folder's absolute path and the name,
// so projects of one name in different folders never share it; the name's first
// bytes only make it readable.
boost::filesystem::path GetWorkingDatabaseFolder(const boost::filesystem::path& folder, const std::string& name);
} // namespace ProjectIO
