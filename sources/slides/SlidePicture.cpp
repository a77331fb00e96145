#include "slides/SlidePicture.h"

#include "foundation/voxels/PNGReader.h"
#include "tqframework/logging/Logging.h"
#include "tqframework/tqfilesystem/FileSystem.h"

#include <exception>

namespace SlidePicture
{
Raster ReadPng(const boost::filesystem::path& absolutePath)
{
    try
    {
        DataProvider reader = OpenPNGs({absolutePath.string()});
        if (!reader.Valid())
            return Raster();
        const glm::ivec3 size = reader.GetSize();
        if (size.x <= 0 || size.y <= 0 || size.z <= 0)
            return Raster();
        return reader.ReadBlock(glm::ivec3(0), size, 0);
    }
    catch (const std::exception& error)
    {
        LogMessage(LogWarning, "The picture %s cannot be read: %s", absolutePath.string().c_str(), error.what());
        return Raster();
    }
}

Raster FrameThreeByTwo(const Raster& picture)
{
    const glm::ivec3 size = picture.GetSize();
    const int width = size.x;
    const int height = size.y;
    if (width <= 0 || height <= 0)
        return Raster();
    glm::ivec3 frame(width, height, size.z);
    if (static_cast<float>(width) / static_cast<float>(height) >= 1.5f)
        frame.y = static_cast<int>(static_cast<float>(width) * 0.6666667f);
    else
        frame.x = static_cast<int>(static_cast<float>(height) * 1.5f);
    Raster framed = Raster::ConstructEmpty(picture.GetDataType(), frame);
    framed.Place(picture, glm::ivec3((frame.x - width) / 2, static_cast<int>((frame.y - height) * 0.5f), 0));
    return framed;
}

boost::filesystem::path WriteProgramDataFile(const std::string& name, const std::string& bytes)
{
    TQ::FileHandle file = TQ::FileSystem::OpenFile(name, TQ::IFile::FILE_WRITE, TQ::Location::ProgramData);
    if (!file.Valid() || (!bytes.empty() && !file.Write(bytes.data(), bytes.size())))
    {
        LogMessage(LogError, "The slide picture %s cannot be written", name.c_str());
        return {};
    }
    file.Flush();
    file.Close();
    const boost::filesystem::path path = TQ::FileSystem::GetAbsolutePath(name, TQ::Location::ProgramData);
    TQ::FileSystem::GrantAllUsersFilePermission(path);
    return path;
}
} // namespace SlidePicture
