#include "core/CardPictureWriter.h"

#include "capture/ImageEncoding.h"
#include "capture/ImageFiles.h"
#include "tqframework/logging/Logging.h"
#include "tqframework/tqfilesystem/FileSystem.h"

#include <boost/filesystem/operations.hpp>

#include <algorithm>

void CardPictureWriter::WritePngFile(const Raster& picture, const std::string& relativeName)
{
    std::string name = relativeName;
    std::replace(name.begin(), name.end(), '\\', '/');
    const boost::filesystem::path absolute = TQ::FileSystem::GetAbsolutePath(name, TQ::Location::UserPictures);
    boost::system::error_code error;
    if (!absolute.empty())
        boost::filesystem::create_directories(absolute.parent_path(), error);
    if (error)
        LogMessage(LogWarning, "The folder of the card picture %s cannot be made: %s", name.c_str(),
                   error.message().c_str());
    ::WritePngFile(picture, name, TQ::Location::UserPictures, true);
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
