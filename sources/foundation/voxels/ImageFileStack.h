#pragma once

#include "foundation/voxels/raster/Raster.h"

#include <glm/vec3.hpp>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// The plane layout that every file of an image stack shares with the first.
struct ImagePlaneLayout
{
    ProjectIO::DataType sampleType = ProjectIO::UINT8;
    // 1 to 4; 0 when the file could not be read.
    int32_t channels = 0;
    uint32_t width = 0;
    uint32_t height = 0;

    // The same plane layout.
    bool Matches(const ImagePlaneLayout& other) const;
};

// The files of a stack of single-plane images read as a volume, whatever their
// format: file i is plane z = i, every plane has the layout of the first file, and
// planes are read whole only. The format's reader decodes the files.
class ImageFileStack
{
public:
    // kind names the files in the message that refuses a part of a plane ("pngs").
    explicit ImageFileStack(const char* kind) : m_kind(kind) {}

    // Keeps the list and takes the layout of its first file from describe.
    void Open(const std::vector<std::string>& paths,
              const std::function<ImagePlaneLayout(const std::string& path)>& describe);
    const ImagePlaneLayout& GetLayout() const { return m_layout; }
    glm::ivec3 GetSize() const;

    // One whole plane, the plane index wrapping around the list: zeros of the first
    // file's layout that decode fills from the plane's file. Empty for anything but
    // a whole plane, without readable files, and when decode could not fill the
    // plane whole: zeros must not pass for a slice's voxels.
    Raster ReadPlane(glm::ivec3 offset, glm::ivec3 size,
                     const std::function<bool(const std::string& path, Raster& plane)>& decode) const;
    // True when a decoded file has the first file's layout; says so when it has not.
    bool Accepts(const ImagePlaneLayout& decoded, const std::string& path) const;
    // Says that the file could not be decoded whole; false.
    bool Undecodable(const std::string& path) const;

    // The same with a format's own functions: read(path, decodePixels) describes a
    // file, with its pixels when asked for (none when it could not be decoded whole),
    // and fill copies a file's pixels into a plane. A file that does not match the
    // first, or has no pixels, gives no plane.
    template <typename Description>
    void Open(const std::vector<std::string>& paths, Description (*read)(const std::string&, bool))
    {
        Open(paths, [read](const std::string& path) -> ImagePlaneLayout { return read(path, false); });
    }
    template <typename Description>
    Raster ReadPlane(glm::ivec3 offset, glm::ivec3 size, Description (*read)(const std::string&, bool),
                     void (*fill)(Raster&, const Description&)) const
    {
        return ReadPlane(offset, size, [&](const std::string& path, Raster& plane) {
            const Description decoded = read(path, true);
            if (!decoded.HasPixels())
                return Undecodable(path);
            if (!Accepts(decoded, path))
                return false;
            fill(plane, decoded);
            return true;
        });
    }

private:
    const char* m_kind;
    ImagePlaneLayout m_layout;
    std::vector<std::string> m_files;
};
