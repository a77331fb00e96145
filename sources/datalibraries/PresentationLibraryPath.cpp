#include "datalibraries/PresentationLibraryPath.h"

bool IsPresentationFileName(const std::string& fileName)
{
    return !fileName.empty() && fileName != "." && fileName != ".." &&
           fileName.find_first_of(std::string("/\0", 2)) == std::string::npos;
}

bool IsPresentationLibraryPath(const boost::filesystem::path& libraryPath)
{
    if (libraryPath.has_root_path())
        return false;
    auto part = libraryPath.begin();
    if (part == libraryPath.end() || part->string() != kPresentationFolder)
        return false;
    if (++part == libraryPath.end() || !IsPresentationFileName(part->string()))
        return false;
    return ++part == libraryPath.end();
}

boost::filesystem::path PresentationLibraryPathOf(const std::string& fileName)
{
    return boost::filesystem::path(kPresentationFolder) / fileName;
}
