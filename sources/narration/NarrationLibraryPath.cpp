#include "narration/NarrationLibraryPath.h"

#include "tqframework/tqfilesystem/FileSystem.h"

bool IsNarrationLibraryPath(const boost::filesystem::path& path)
{
    if (path.empty() || path.has_root_path())
        return false;
    auto part = path.begin();
    if (part->string() != kNarrationFolder)
        return false;
    if (++part == path.end())
        return false;
    for (; part != path.end(); ++part)
    {
        const std::string name = part->string();
        if (name.empty() || name == "." || name == "..")
            return false;
    }
    return true;
}

std::string NarrationFileStem(const std::string& name)
{
    if (name.empty() || name == "." || name == "..")
        return TQ::FileSystem::GenDateTimeSecStr();
    std::string stem = name;
    for (char& c : stem)
        if (c == '/' || c == '\\' || c == '\0')
            c = '_';
    return stem;
}
