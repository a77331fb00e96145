#pragma once

#include "foundation/voxels/DataProvider.h"
#include "foundation/voxels/ImageFileStack.h"

#include <cstdint>
#include <string>
#include <vector>

// A stack of PNG files as a volume: file i is plane z = i, every plane has the
// size, sample type and channels of the first file, and there is one time frame.
// Palette images read as RGB, grey images of 1, 2 or 4 bits as 8-bit grey spread
// over the full range, 16-bit samples in the machine's byte order. Whole planes
// only; every plane read opens, decodes and closes its file.
class PNGReader : public IReader
{
public:
    // One decoded file.
    struct Description : ImagePlaneLayout
    {
        // libpng's channel count; 3 for a palette image.
        uint16_t components = 0;
        uint32_t bitDepth = 0;
        uint32_t colourType = 0;
        // Red, green and blue of each palette entry.
        std::vector<uint8_t> palette;
        // The rows as stored, rowBytes apart; empty when not decoded.
        std::vector<uint8_t> rows;
        size_t rowBytes = 0;

        bool IsPalette() const { return (colourType & 1) != 0; }
        bool HasPixels() const { return !rows.empty(); }
    };

    PNGReader() = default;
    ~PNGReader() override = default;

    // Keeps the list and takes the volume's description from its first file.
    void OpenFiles(const std::vector<std::string>& paths);

    using IReader::ReadBlock;
    // One whole plane, the plane index wrapping around the list. A file that does
    // not match the first file, or cannot be decoded whole, gives no plane.
    Raster ReadBlock(glm::ivec3 offset, glm::ivec3 size, int frame) override;
    glm::ivec3 GetSize() override { return m_stack.GetSize(); }
    int GetFrameCount() override { return 1; }
    ProjectIO::DataType GetDataType() override { return m_stack.GetLayout().sampleType; }
    ProjectIO::Channels GetChannelsCount() override
    {
        return static_cast<ProjectIO::Channels>(m_stack.GetLayout().channels);
    }
    bool HasSupportOfArbitraryReads() override { return false; }

private:
    static Description ReadPNG(const std::string& path, bool decodePixels);
    static void Read(Raster& raster, const Description& description);

    ImageFileStack m_stack{"pngs"};
};

DataProvider OpenPNGs(std::vector<std::string> paths);
