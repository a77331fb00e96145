#include "foundation/voxels/TiffPageLayout.h"

#include <pugixml.hpp>

#include <algorithm>
#include <cstring>
#include <limits>

namespace
{
// The number after key= in an ImageJ description: 0 for an empty digit run, -1
// when the key or the description is missing.
int64_t ImageJCount(const char* description, const char* key)
{
    if (!description)
        return -1;
    const std::string pattern = std::string(key) + "=";
    const char* found = std::strstr(description, pattern.c_str());
    if (!found)
        return -1;
    int64_t value = 0;
    for (const char* digit = found + pattern.size(); *digit >= '0' && *digit <= '9'; ++digit)
        value = std::min<int64_t>(value * 10 + (*digit - '0'), std::numeric_limits<int32_t>::max());
    return value;
}

// Every page a slice, or (when images = channels x slices) the channels of each
// slice on consecutive pages.
TiffPageLayout PlainLayout(const char* description, uint32_t pages)
{
    TiffPageLayout layout;
    layout.depth = pages;
    const int64_t channels = ImageJCount(description, "channels");
    if (channels > 0 && ImageJCount(description, "images") == channels * ImageJCount(description, "slices"))
    {
        layout.channelsAsPages = true;
        layout.pageChannels = static_cast<uint32_t>(channels);
        layout.depth = pages / layout.pageChannels;
        layout.sliceStride = layout.pageChannels;
    }
    return layout;
}

// Pages of z slices, c channels and t time points; order names the three
// dimensions from the fastest changing page to the slowest.
TiffPageLayout CountedLayout(uint32_t z, uint32_t c, uint32_t t, const char order[3])
{
    TiffPageLayout layout;
    layout.depth = z;
    layout.pageChannels = c;
    layout.channelsAsPages = c > 1;
    layout.frames = t;
    uint32_t stride = 1;
    for (int i = 0; i < 3; ++i)
    {
        const char d = order[i];
        (d == 'Z' ? layout.sliceStride : d == 'C' ? layout.channelStride : layout.frameStride) = stride;
        stride *= d == 'Z' ? z : d == 'C' ? c : t;
    }
    return layout;
}

std::string Count(uint64_t n)
{
    return std::to_string(n);
}

// A time-lapse saved by ImageJ: images = channels x slices x frames, the channels
// of a slice on consecutive pages, then the slices of a time point. A count the
// description leaves out is 1.
bool ImageJLayout(const char* description, uint32_t pages, uint16_t colorSamples, TiffPageLayout& layout,
                  std::string& problem)
{
    const int64_t frames = ImageJCount(description, "frames");
    if (frames <= 1)
        return false;
    const int64_t channels = ImageJCount(description, "channels");
    const int64_t slices = ImageJCount(description, "slices");
    const int64_t images = ImageJCount(description, "images");
    const int64_t c = channels < 0 ? 1 : channels;
    const int64_t z = slices < 0 ? 1 : slices;
    // Each count is below 2^31, so the product of two fits; the third is checked.
    const int64_t counted = c * z > std::numeric_limits<int64_t>::max() / frames ? -1 : c * z * frames;
    if (images < 0)
        problem = "its ImageJ description counts frames but no images";
    else if (counted <= 0 || images != counted)
        problem = "its ImageJ description counts " + Count(images) + " images, not channels x slices x frames";
    else if (counted != pages)
        problem = "its ImageJ description counts " + Count(counted) + " images of its " + Count(pages) + " pages";
    else if (c > 1 && colorSamples > 1)
        problem = "its ImageJ description counts channels of pages that hold several samples";
    else
    {
        layout = CountedLayout(static_cast<uint32_t>(z), static_cast<uint32_t>(c), static_cast<uint32_t>(frames),
                               "CZT");
        return true;
    }
    return false;
}

const char* LocalName(const pugi::xml_node& node)
{
    const char* name = node.name();
    const char* colon = std::strrchr(name, ':');
    return colon ? colon + 1 : name;
}

pugi::xml_node Child(const pugi::xml_node& node, const char* name)
{
    for (pugi::xml_node child : node.children())
        if (std::strcmp(LocalName(child), name) == 0)
            return child;
    return pugi::xml_node();
}

// A positive decimal count, or 0.
uint32_t Size(const pugi::xml_node& pixels, const char* name)
{
    const std::string text = pixels.attribute(name).as_string();
    if (text.empty() || text.size() > 9 || text.find_first_not_of("0123456789") != std::string::npos)
        return 0;
    return static_cast<uint32_t>(std::stoul(text));
}

bool IsOmeXml(const char* description)
{
    while (*description == ' ' || *description == '\t' || *description == '\r' || *description == '\n')
        ++description;
    return *description == '<' && std::strstr(description, "<OME") != nullptr;
}

// An OME-TIFF: the sizes and dimension order of the first image place its pages.
// Samples of a pixel that are channels count in SizeC.
bool OmeLayout(const char* description, uint32_t pages, uint16_t colorSamples, TiffPageLayout& layout,
               std::string& problem)
{
    if (!IsOmeXml(description))
        return false;
    pugi::xml_document document;
    if (!document.load_string(description))
    {
        problem = "its OME-XML can not be parsed";
        return false;
    }
    const pugi::xml_node pixels = Child(Child(document.document_element(), "Image"), "Pixels");
    const uint32_t z = Size(pixels, "SizeZ");
    const uint32_t c = Size(pixels, "SizeC");
    const uint32_t t = Size(pixels, "SizeT");
    const std::string order = pixels.attribute("DimensionOrder").as_string();
    const bool knownOrder = order.size() == 5 && order.compare(0, 2, "XY") == 0 &&
                            std::is_permutation(order.begin() + 2, order.end(), std::string("ZCT").begin());
    if (!pixels || z == 0 || c == 0 || t == 0 || !knownOrder)
    {
        problem = "its OME-XML gives no sizes and dimension order of a first image";
        return false;
    }
    const uint32_t samples = std::max<uint16_t>(colorSamples, 1);
    if (c % samples != 0 || (samples > 1 && c != samples))
    {
        problem = "its OME-XML counts " + Count(c) + " channels of pages that hold " + Count(samples) + " samples";
        return false;
    }
    const uint64_t counted = uint64_t(z) * (c / samples) * t;
    if (counted != pages)
    {
        problem = "its OME-XML counts " + Count(counted) + " planes of its " + Count(pages) + " pages";
        return false;
    }
    layout = CountedLayout(z, c / samples, t, order.c_str() + 2);
    return true;
}
} // namespace

TiffPageLayout ReadTiffPageLayout(const char* description, uint32_t pages, uint16_t colorSamples,
                                  std::string& problem)
{
    problem.clear();
    TiffPageLayout layout;
    if (description && (OmeLayout(description, pages, colorSamples, layout, problem) ||
                        ImageJLayout(description, pages, colorSamples, layout, problem)))
        return layout;
    return PlainLayout(description, pages);
}
