#pragma once

#include "configsettings/ConfigFileAccess.h"

// The configuration files where the engine keeps them: the defaults and constants
// among the application resources, the user's files in the local application-data
// folder, all through the file system's known locations. A host that never starts
// the application (whose start adds the resource archive) reads the defaults and
// constants from the archive the application would add.
class FileSystemConfigFiles : public ConfigFileAccess
{
public:
    TQ::FileHandle OpenFile(const std::string& name, TQ::IFile::MODE mode, Place place) override;
    bool IsFile(const std::string& name, Place place) override;
    bool Rename(const std::string& from, const std::string& to, Place place) override;
    void Delete(const std::string& name, Place place) override;
    boost::filesystem::path GetAbsolutePath(const std::string& name, Place place) override;
};
