#include "foundation/meshmanager/SurfaceMesh.h"

#include "foundation/meshmanager/MeshRecord.h"
#include "foundation/voxels/JPEGReader.h"
#include "foundation/voxels/PNGReader.h"
#include "foundation/voxels/raster/Raster.h"
#include "tqframework/logging/Logging.h"

#include <boost/algorithm/string/case_conv.hpp>
#include <boost/filesystem/path.hpp>

#include <algorithm>
#include <memory>

namespace
{
// The reader for an image file by its extension (lower case, trailing blanks and
// tabs removed); null for any other kind.
std::unique_ptr<IReader> OpenImage(const std::string& path)
{
    std::string extension = boost::filesystem::path(path).extension().string();
    boost::algorithm::to_lower(extension);
    extension.erase(extension.find_last_not_of(" \t") + 1);
    if (extension == ".png")
    {
        auto reader = std::make_unique<PNGReader>();
        reader->OpenFiles({path});
        return reader;
    }
    if (extension == ".jpg" || extension == ".jpeg")
    {
        auto reader = std::make_unique<JPEGReader>();
        reader->OpenFiles({path});
        return reader;
    }
    return nullptr;
}

Raster ReadWhole(IReader& reader)
{
    const glm::ivec3 size = reader.GetSize();
    return reader.ReadBlock(glm::ivec3(0), glm::ivec3(size.x, size.y, 1), 0);
}
} // namespace

bool SurfaceMesh::LoadTextureImages(std::vector<std::string> imagePaths, ProjectIO::DBAccessor& db)
{
    if (imagePaths.empty())
    {
        LogMessage(LogInfo, "Image files not found, aborting");
        return false;
    }

    std::vector<std::unique_ptr<IReader>> readers(imagePaths.size());
    int first = -1;
    glm::ivec2 largest(1);
    for (size_t i = 0; i < imagePaths.size(); ++i)
    {
        if (imagePaths[i].empty())
            continue;
        std::unique_ptr<IReader> reader = OpenImage(imagePaths[i]);
        // Only PNG and JPEG images make a material.
        if (!reader)
            return false;
        const glm::ivec3 size = reader->GetSize();
        if (size.x <= 0 || size.y <= 0)
        {
            LogMessage(LogWarning, "Image file %s could not be decoded", imagePaths[i].c_str());
            continue;
        }
        const std::string file = boost::filesystem::path(imagePaths[i]).filename().string();
        LogMessage(LogInfo, "Image file %s decoded", file.c_str());
        largest = glm::max(largest, glm::ivec2(size.x, size.y));
        if (first < 0)
            first = static_cast<int>(i);
        readers[i] = std::move(reader);
    }
    // An image whose pixels cannot all be decoded (a file cut short or damaged) gives
    // no plane: its material stays empty, and the first whole image sets the type.
    Raster firstImage;
    for (; first >= 0 && first < static_cast<int>(readers.size()); ++first)
    {
        if (!readers[static_cast<size_t>(first)])
            continue;
        firstImage = ReadWhole(*readers[static_cast<size_t>(first)]);
        if (firstImage.Valid())
            break;
        LogMessage(LogWarning, "Image file %s could not be decoded", imagePaths[static_cast<size_t>(first)].c_str());
        readers[static_cast<size_t>(first)].reset();
    }
    if (first < 0 || !firstImage.Valid())
    {
        LogMessage(LogInfo, "Image files not found, aborting");
        return false;
    }
    if (imagePaths.size() == 1)
        return SaveMaterials(firstImage, db);

    const glm::ivec3 size((largest.x + 3) / 4 * 4, largest.y, static_cast<int>(imagePaths.size()));
    if (Raster::StandardByteSize(firstImage.GetDataType(), size) > MeshTexture::kMaxImageBytes)
    {
        LogMessage(LogError, "Material images of %s not stored: together they are too large", m_name.c_str());
        ZVLOG_LOCATION();
        return false;
    }
    Raster combined = Raster::ConstructEmpty(firstImage.GetDataType(), size);
    for (size_t i = 0; i < readers.size(); ++i)
    {
        if (!readers[i])
            continue;
        Raster image = static_cast<int>(i) == first ? firstImage : ReadWhole(*readers[i]);
        if (!image.Valid())
        {
            LogMessage(LogWarning, "Image file %s could not be decoded; its material stays empty",
                       imagePaths[i].c_str());
            continue;
        }
        // A slice takes only images of the first image's pixel type; others stay zero.
        if (image.GetDataType() != combined.GetDataType())
        {
            LogMessage(LogWarning, "Image file %s differs in pixel type from the first image; its material stays empty",
                       imagePaths[i].c_str());
            continue;
        }
        combined.PlaceResized(image, glm::ivec3(0, 0, static_cast<int>(i)), glm::ivec3(size.x, size.y, 1));
    }
    LogMessage(LogInfo, "material texture images combined");
    return SaveMaterials(combined, db);
}
