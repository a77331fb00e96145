#pragma once

#include "tqframework/tqfilesystem/FileHandle.h"

#include <boost/filesystem/path.hpp>

#include <string>

// The few file operations the configuration store performs, by file name and place.
// The engine's implementation goes through the file system's known locations; tests
// put their own folders (and failures) behind it.
class ConfigFileAccess
{
public:
    // Where a configuration file lives.
    enum class Place
    {
        Resources,    // the application resources: read only
        LocalAppData, // the user's local application-data folder
    };

    virtual ~ConfigFileAccess() = default;

    // A handle whose file is not valid when the file cannot be opened.
    virtual TQ::FileHandle OpenFile(const std::string& name, TQ::IFile::MODE mode, Place place) = 0;
    virtual bool IsFile(const std::string& name, Place place) = 0;
    // Moves the file over an existing target in one step; false when nothing moved.
    virtual bool Rename(const std::string& from, const std::string& to, Place place) = 0;
    virtual void Delete(const std::string& name, Place place) = 0;
    virtual boost::filesystem::path GetAbsolutePath(const std::string& name, Place place) = 0;
};
