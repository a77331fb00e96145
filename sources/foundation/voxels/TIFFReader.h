#pragma once

#include "foundation/voxels/DataProvider.h"
#include "foundation/voxels/TiffPageLayout.h"

#include <exception>
#include <map>
#include <mutex>
#include <stack>
#include <string>
#include <utility>
#include <vector>

struct tiff;

// Reads TIFF data: one multi-page file, or a list of files that are either the
// z-slices of one volume or the time points of a series. Whole XY planes only.
// ImageJ hyperstacks and time-lapses, OME-TIFF files and stacks whose axes Python's
// tifffile records, whose pages may each hold one channel of one slice of one time
// point, are read as multi-channel volumes with their time points (see
// TiffPageLayout); a page's samples may lie in planes of their own. Samples keep
// their values (see TiffSampleFormat). Several threads may read planes at
// once: each read works on its own libtiff handle, kept in a pool per file between
// reads.
class TIFFReader : public IReader
{
public:
    // N tells the kind: 0 the file cannot be opened, 1 internal error, 2 missing tag,
    // 3 wrong compression, 4 wrong format.
    template <int N>
    class TIFFException : public std::exception
    {
    public:
        explicit TIFFException(std::string message) : m_message(std::move(message)) {}
        const char* what() const noexcept override { return m_message.c_str(); }

    private:
        std::string m_message;
    };

    // One file as found when it was opened, with the layout of its pages.
    struct TIFFDescriptor : TiffPageLayout
    {
        // The type of the planes delivered (see TiffSampleFormat).
        ProjectIO::DataType dataType = ProjectIO::UINT8;
        // Channels of a plane: pageChannels when channels are pages, else the
        // samples the description counts as channels, else colorSamples.
        uint32_t channels = 0;
        bool minIsWhite = false;
        // Samples per pixel without the extra samples.
        uint16_t colorSamples = 0;
        uint16_t bitsPerSample = 0;
        uint16_t orientation = 0;
        uint32_t width = 0;
        uint32_t height = 0;
        glm::vec3 voxelSize{0.0f};
        std::string unit;
        uint16_t samplesPerPixel = 0;
        // The SampleFormat tag: unsigned integers when it is absent.
        uint16_t sampleFormat = 1;
        // Each sample of a page lies in a plane of its own (PlanarConfiguration 2).
        bool separatePlanes = false;

        // Consistent: the same layout of samples, pages and planes.
        bool operator==(const TIFFDescriptor& other) const;
    };

    TIFFReader() = default;
    TIFFReader(const TIFFReader&) = delete;
    TIFFReader& operator=(const TIFFReader&) = delete;
    ~TIFFReader() override;

    // Throw TIFFException<0> when a file cannot be opened and TIFFException<4> when
    // its format is not supported.
    void OpenFile(const std::string& path);
    void OpenFiles(const std::vector<std::string>& files, bool timeSeries);
    // The file as a reader would find it, from its tags alone (no plane is read);
    // throws as OpenFile does. Files whose descriptors compare equal read as one
    // series.
    static TIFFDescriptor Describe(const std::string& path);

    using IReader::GetVoxelDimensions;
    using IReader::ReadBlock;
    Raster ReadBlock(glm::ivec3 offset, glm::ivec3 size, int frame) override;
    glm::ivec3 GetSize() override;
    int GetFrameCount() override;
    glm::vec3 GetVoxelDimensions() override;
    ProjectIO::DataType GetDataType() override;
    ProjectIO::Channels GetChannelsCount() override;
    bool HasSupportOfArbitraryReads() override { return false; }
    std::vector<std::string> GetChannelNames() override;
    // Selects up to four channels, in the order given: sample indices of an
    // interleaved file, channel indices of a hyperstack. A list naming a channel the
    // file lacks, or more than four, is refused and the selection stays. An empty
    // list reads the first channels of the file, up to four.
    void SetIncludedChannels(const std::vector<int>& channels) override;
    std::string GetVoxelUnit() override;

private:
    using Handle = std::pair<TIFFDescriptor, tiff*>;

    // The layout of the pages is reported when it can not follow the description.
    Handle ReadTIFF(const std::string& name, bool reportLayout = false);
    void ReturnHandle(Handle handle, const std::string& name);
    Raster ReadImagePlane(int z, int frame);
    // The plane's samples as stored, before TiffSampleFormat::Widen.
    Raster ReadStoredPlane(int z, int frame);
    // False when a strip of the page cannot be read; the plane is then not to be used.
    bool Read(Raster& target, Handle& handle, const std::vector<int>& included, const std::string& name);
    // Read for a page whose samples each lie in a plane of their own.
    bool ReadSeparatePlanes(Raster& target, Handle& handle, const std::vector<int>& included,
                            const std::string& name);
    // The included channels, or the first ones of the file when none are.
    std::vector<int> EffectiveChannels();

    std::vector<std::string> m_files;
    bool m_isTimeSeries = false;
    TIFFDescriptor m_tiff;
    // Channels of a plane as selected; the file's own count until a selection.
    uint32_t m_channels = 0;
    std::mutex m_mutex;
    std::map<std::string, std::stack<Handle>> m_handlePool;
};

// A handle over a reader of one file, or of a list of files (see TIFFReader);
// the reader's exceptions reach the caller.
DataProvider OpenTIFF(const std::string& path);
DataProvider OpenTIFFs(const std::vector<std::string>& files, bool timeSeries);
