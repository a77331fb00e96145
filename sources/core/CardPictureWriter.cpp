#include "core/CardPictureWriter.h"

#include "capture/ImageEncoding.h"
#include "capture/ImageFiles.h"
#include "tqframework/logging/Logging.h"
#include "tqframework/tqfilesystem/FileSystem.h"

#include <boost/filesystem/operations.hpp>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

namespace
{
// The name with the local separator.
std::string LocalName(const std::string& relativeName)
{
    std::string name = relativeName;
    std::replace(name.begin(), name.end(), '\\', '/');
    return name;
}

// The picture's path, with its folder made; empty when the folder cannot be made.
boost::filesystem::path PreparePath(const std::string& name)
{
    const boost::filesystem::path absolute = TQ::FileSystem::GetAbsolutePath(name, TQ::Location::UserPictures);
    if (absolute.empty())
        return {};
    boost::system::error_code error;
    boost::filesystem::create_directories(absolute.parent_path(), error);
    if (error)
    {
        LogMessage(LogWarning, "The folder of the card picture %s cannot be made: %s", name.c_str(),
                   error.message().c_str());
        return {};
    }
    return absolute;
}
} // namespace

void CardPictureWriter::WritePngFile(const Raster& picture, const std::string& relativeName)
{
    const std::string name = LocalName(relativeName);
    PreparePath(name);
    ::WritePngFile(picture, name, TQ::Location::UserPictures, true);
}

bool CardPictureWriter::WritePngFileNow(const Raster& picture, const std::string& relativeName)
{
    const std::string name = LocalName(relativeName);
    const boost::filesystem::path path = PreparePath(name);
    if (path.empty())
        return false;
    const std::vector<unsigned char> bytes = Raster2PNG(picture);
    if (bytes.empty())
    {
        LogMessage(LogWarning, "The card picture %s was not written: it could not be encoded", name.c_str());
        return false;
    }
    // "x": never over a file that is already there.
    std::FILE* file = std::fopen(path.string().c_str(), "wbx");
    if (!file)
    {
        LogMessage(LogWarning, "The card picture %s was not written: %s", name.c_str(), std::strerror(errno));
        return false;
    }
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    const bool closed = std::fclose(file) == 0;
    if (written && closed)
        return true;
    LogMessage(LogWarning, "The card picture %s was not written whole", name.c_str());
    boost::system::error_code ignored;
    boost::filesystem::remove(path, ignored);
    return false;
}

void CardPictureWriter::RemovePngFile(const std::string& relativeName)
{
    const std::string name = LocalName(relativeName);
    const boost::filesystem::path path = TQ::FileSystem::GetAbsolutePath(name, TQ::Location::UserPictures);
    boost::system::error_code error;
    if (!path.empty() && !boost::filesystem::remove(path, error) && error)
        LogMessage(LogWarning, "The card picture %s could not be removed: %s", name.c_str(), error.message().c_str());
}

std::string CardPictureWriter::EncodePng(const Raster& picture)
{
    const std::vector<unsigned char> bytes = Raster2PNG(picture);
    return std::string(bytes.begin(), bytes.end());
}

Raster CardPictureWriter::Resize(const Raster& picture, int width, int height)
{
    return ::Resize(picture, glm::ivec2(width, height));
}
