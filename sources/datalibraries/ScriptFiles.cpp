#include "datalibraries/ScriptFiles.h"

#include "tqframework/logging/Logging.h"
#include "tqframework/tqfilesystem/FileSystem.h"

namespace DataLibraries
{
using TQ::FileSystem;
using TQ::Location;

bool ScriptFilePath(const std::string& folder, const std::string& name, const std::string& extension,
                    boost::filesystem::path& file)
{
    if (name.find_first_of(std::string("/\\\0", 3)) != std::string::npos || name == "." || name == "..")
    {
        LogMessage(LogWarning, "The script name \"%s\" is not a plain file name; nothing was done.",
                   name.substr(0, name.find('\0')).c_str());
        return false;
    }
    file = boost::filesystem::path(folder) / (name + extension);
    return true;
}

std::vector<std::string> ScanScriptNames(const std::string& folder, const std::string& extension)
{
    const std::string pattern = FileSystem::GetAbsolutePath(folder, Location::ProgramData).string() + "/*" + extension;
    std::vector<std::string> files;
    FileSystem::GetFileList(pattern, files, false);
    std::vector<std::string> names;
    names.reserve(files.size());
    for (const std::string& file : files)
        names.push_back(file.substr(0, file.rfind('.')));
    return names;
}
} // namespace DataLibraries
