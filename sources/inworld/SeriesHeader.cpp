#include "inworld/SeriesHeader.h"

#include "foundation/voxels/DataProvider.h"
#include "foundation/voxels/JPEGReader.h"
#include "foundation/voxels/PNGReader.h"
#include "foundation/voxels/TiffSampleFormat.h"

#include <exception>

namespace
{
std::string Plural(uint64_t count, const char* noun)
{
    return std::to_string(count) + " " + noun + (count == 1 ? "" : "s");
}

const char* TypeName(DirectoryDescription::FileType type)
{
    switch (type)
    {
    case DirectoryDescription::Tiff: return "TIFF";
    case DirectoryDescription::Png: return "PNG";
    case DirectoryDescription::Jpeg: return "JPEG";
    default: return "an image";
    }
}
} // namespace

const char* SampleTypeName(ProjectIO::DataType type)
{
    switch (type)
    {
    case ProjectIO::UINT8: return "8-bit unsigned";
    case ProjectIO::UINT16: return "16-bit unsigned";
    case ProjectIO::UINT32: return "32-bit unsigned";
    case ProjectIO::HALF_FLOAT: return "16-bit float";
    case ProjectIO::FLOAT: return "32-bit float";
    }
    return "unknown";
}

bool SeriesHeader::Compared(DirectoryDescription::FileType type)
{
    return type == DirectoryDescription::Tiff || type == DirectoryDescription::Png ||
           type == DirectoryDescription::Jpeg;
}

SeriesHeader SeriesHeader::Read(DirectoryDescription::FileType type, const std::string& path)
{
    SeriesHeader header;
    if (!Compared(type))
        return header;
    try
    {
        if (type == DirectoryDescription::Tiff)
        {
            // The TIFF reader compares whole descriptors plane by plane; the same
            // comparison here keeps every file it would refuse out of the series.
            header.m_tiff = true;
            header.m_descriptor = TIFFReader::Describe(path);
            const TIFFReader::TIFFDescriptor& d = header.m_descriptor;
            header.m_width = d.width;
            header.m_height = d.height;
            header.m_type = d.dataType;
            header.m_channels = d.channels;
            header.m_pages = uint64_t(d.depth) * d.pageChannels * d.frames;
        }
        else
        {
            // Opening a PNG or JPEG stack reads the first file's header, no pixels.
            DataProvider input = type == DirectoryDescription::Png ? OpenPNGs({path}) : OpenJPEGs({path});
            if (input.Valid())
            {
                const glm::ivec3 size = input.GetSize();
                header.m_width = static_cast<uint32_t>(size.x);
                header.m_height = static_cast<uint32_t>(size.y);
                header.m_type = input.GetDataType();
                header.m_channels = static_cast<uint32_t>(input.GetChannelsCount());
            }
        }
    }
    catch (const TIFFReader::TIFFException<4>& e)
    {
        header.m_problem = std::string("a TIFF file the reader does not take (") + e.what() + ")";
        return header;
    }
    catch (const std::exception&)
    {
        header.m_problem = std::string("its header cannot be read as ") + TypeName(type);
        return header;
    }
    if (header.m_width == 0 || header.m_height == 0 || header.m_channels == 0)
        header.m_problem = std::string("its header cannot be read as ") + TypeName(type);
    return header;
}

std::string SeriesHeader::StoredSamples() const
{
    // Signed integers and half floats of a TIFF file are all read as 32-bit floats:
    // what tells two such files apart is what they store.
    if (!m_tiff)
        return SampleTypeName(m_type);
    const uint16_t format = m_descriptor.sampleFormat;
    const char* kind = format == TiffSampleFormat::kSigned ? "signed"
                       : format == TiffSampleFormat::kFloat ? "float"
                                                            : "unsigned";
    return std::to_string(m_descriptor.bitsPerSample) + "-bit " + kind;
}

std::string SeriesHeader::Mismatch(const SeriesHeader& reference, const std::string& referenceName) const
{
    if (!Valid())
        return m_problem;
    const std::string like = " like " + referenceName;
    if (m_width != reference.m_width || m_height != reference.m_height)
        return "planes of " + std::to_string(m_width) + " x " + std::to_string(m_height) + ", not " +
               std::to_string(reference.m_width) + " x " + std::to_string(reference.m_height) + like;
    const std::string samples = StoredSamples();
    const std::string referenceSamples = reference.StoredSamples();
    if (m_type != reference.m_type || samples != referenceSamples)
        return samples + " samples, not " + referenceSamples + like;
    if (m_channels != reference.m_channels)
        return Plural(m_channels, "channel") + ", not " + std::to_string(reference.m_channels) + like;
    if (m_pages != reference.m_pages)
        return Plural(m_pages, "page") + ", not " + std::to_string(reference.m_pages) + like;
    if (m_tiff && !(m_descriptor == reference.m_descriptor))
        return "its pages are laid out otherwise than those of " + referenceName +
               " (orientation, colours or the order of slices, channels and time points)";
    return {};
}
