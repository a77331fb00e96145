#pragma once

#include "foundation/voxels/DataProvider.h"
#include "foundation/voxels/ImageFileStack.h"

#include <cstdint>
#include <string>
#include <vector>

struct jpeg_common_struct;

// A stack of JPEG files as a volume: file i is plane z = i, every plane has the
// size, sample type and channels of the first file, and there is one time frame.
// Whole planes only; every plane read opens, decodes and closes its file.
class JPEGReader : public IReader
{
public:
    // One decoded file; its channels are the component count when it is 1 to 4, else 0.
    struct Description : ImagePlaneLayout
    {
        uint32_t bits = 0;
        uint16_t components = 0;
        // Rows of width x components bytes, top row first; empty when not decoded.
        std::vector<uint8_t> pixels;

        bool HasPixels() const { return !pixels.empty(); }
    };

    JPEGReader() = default;
    ~JPEGReader() override = default;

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
    // The file's description, with its pixels when asked for; the description of a
    // file that cannot be decoded has no channels, and one whose pixels could not
    // all be decoded (a file cut short or damaged) has no pixels.
    static Description ReadJPEG(const std::string& path, bool decodePixels);
    static void Read(Raster& raster, const Description& description);
    // libjpeg's fatal-error and message callbacks.
    static void ErrorExit(jpeg_common_struct* info);
    static void OutputMsg(jpeg_common_struct* info);
    // Notes the warnings that mean pixels were made up, then shows them as libjpeg would.
    static void EmitMessage(jpeg_common_struct* info, int level);

    ImageFileStack m_stack{"jpegs"};
};

DataProvider OpenJPEGs(std::vector<std::string> paths);
