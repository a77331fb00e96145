#include "foundation/voxels/ImageFileStack.h"

#include "foundation/voxels/raster/RasterTypes.h"
#include "tqframework/logging/Logging.h"
#include "tqframework/tqassert.h"

bool ImagePlaneLayout::Matches(const ImagePlaneLayout& other) const
{
    return sampleType == other.sampleType && channels == other.channels && width == other.width &&
           height == other.height;
}

void ImageFileStack::Open(const std::vector<std::string>& paths,
                          const std::function<ImagePlaneLayout(const std::string& path)>& describe)
{
    m_files = paths;
    m_layout = m_files.empty() ? ImagePlaneLayout() : describe(m_files.front());
}

glm::ivec3 ImageFileStack::GetSize() const
{
    return glm::ivec3(m_layout.width, m_layout.height, static_cast<int>(m_files.size()));
}

Raster ImageFileStack::ReadPlane(glm::ivec3 offset, glm::ivec3 size,
                                 const std::function<bool(const std::string& path, Raster& plane)>& decode) const
{
    const bool wholePlane = offset.x == 0 && offset.y == 0 && size.z == 1 &&
                            size.x == static_cast<int>(m_layout.width) && size.y == static_cast<int>(m_layout.height);
    ZVASSERT(wholePlane, "Reading arbitrary block from a sequence of %s is not supported", m_kind);
    if (!wholePlane || m_files.empty() || m_layout.channels == 0)
        return Raster();
    const int count = static_cast<int>(m_files.size());
    const std::string& path = m_files[static_cast<size_t>(((offset.z % count) + count) % count)];
    Raster plane = Raster::ConstructEmpty(RasterTypes::Compose(m_layout.sampleType, m_layout.channels),
                                          glm::ivec3(m_layout.width, m_layout.height, 1));
    return decode(path, plane) ? plane : Raster();
}

bool ImageFileStack::Accepts(const ImagePlaneLayout& decoded, const std::string& path) const
{
    const bool matches = decoded.Matches(m_layout);
    ZVASSERT(matches, "Image %s does not match the first image of the stack", path.c_str());
    return matches;
}

bool ImageFileStack::Undecodable(const std::string& path) const
{
    LogMessage(LogError, "The image %s can not be read whole: it is missing, cut short or damaged", path.c_str());
    ZVLOG_LOCATION();
    return false;
}
