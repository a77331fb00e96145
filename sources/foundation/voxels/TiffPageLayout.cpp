#include "foundation/voxels/TiffPageLayout.h"

#include "tqframework/tqfilesystem/JsonText.h"

#include <json/json.h>
#include <pugixml.hpp>

#include <algorithm>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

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
bool IsJsonObject(const char* description)
{
    while (*description == ' ' || *description == '\t' || *description == '\r' || *description == '\n')
        ++description;
    return *description == '{';
}

// A file written by tifffile from an array: the description records the array's
// shape and, when the writer named them, its axes. The pages hold the array's
// leading axes in C order, the last axes lie in each page: Y and X, and with
// several samples per pixel the samples' axis after them, or before them when
// each sample has a plane of its own.
bool TifffileLayout(const char* description, const TiffPageFormat& format, TiffPageLayout& layout,
                    std::string& problem)
{
    if (!IsJsonObject(description))
        return false;
    Json::CharReaderBuilder builder;
    Json::Value root;
    std::string errors;
    if (!TQ::ParseJson(builder, description, root, errors) || !root.isObject() || !root["shape"].isArray() ||
        !root["axes"].isString())
        return false;
    const std::string axes = root["axes"].asString();
    const Json::Value& shapeValue = root["shape"];
    std::vector<uint32_t> shape;
    for (const Json::Value& n : shapeValue)
    {
        if (!n.isIntegral() || n.asInt64() < 1 || n.asInt64() > std::numeric_limits<int32_t>::max())
        {
            problem = "its tifffile shape holds a count that is not a positive number";
            return false;
        }
        shape.push_back(static_cast<uint32_t>(n.asInt64()));
    }
    if (axes.size() != shape.size())
    {
        problem = "its tifffile axes \"" + axes + "\" do not match its shape";
        return false;
    }
    // The axes that lie in each page.
    const size_t k = shape.size();
    const bool samples = format.samplesPerPixel > 1;
    const size_t inPage = samples ? 3 : 2;
    const size_t y = samples && !format.separatePlanes ? k - 3 : k - 2;
    const size_t sampleAxis = format.separatePlanes ? k - 3 : k - 1;
    if (k < inPage || shape[y] != format.height || shape[y + 1] != format.width ||
        (samples && shape[sampleAxis] != format.samplesPerPixel))
    {
        problem = "its tifffile shape does not fit its pages of " + Count(format.width) + " x " +
                  Count(format.height) + " pixels of " + Count(format.samplesPerPixel) + " samples";
        return false;
    }
    // tifffile stores an axis of three or four before Y and X as colour samples,
    // whatever the axis is; only channels are read from samples.
    if (samples && axes[sampleAxis] != 'C' && axes[sampleAxis] != 'S')
    {
        problem = std::string("its tifffile axes put ") + axes[sampleAxis] + " in the samples of its pixels";
        return false;
    }
    uint32_t counts[3] = {1, 1, 1};
    uint32_t strides[3] = {1, 1, 1};
    uint64_t stride = 1;
    for (size_t a = k - inPage; a-- > 0;)
    {
        if (shape[a] == 1)
            continue;
        const size_t d = axes[a] == 'Z' ? 0 : axes[a] == 'C' ? 1 : axes[a] == 'T' ? 2 : 3;
        if (d == 3 || counts[d] != 1)
        {
            problem = std::string("its tifffile axes \"") + axes +
                      "\" hold an axis other than Z, C and T, or one of them twice";
            return false;
        }
        counts[d] = shape[a];
        strides[d] = static_cast<uint32_t>(stride);
        stride *= shape[a];
        // Each step stays below 2^63: the stride before it is at most the page count.
        if (stride > format.pages)
            break;
    }
    if (stride != format.pages)
    {
        problem = "its tifffile shape counts " + Count(stride) + " pages of its " + Count(format.pages);
        return false;
    }
    if (counts[1] > 1 && samples)
    {
        problem = "its tifffile axes count channels of pages that hold several samples";
        return false;
    }
    layout = TiffPageLayout();
    layout.depth = counts[0];
    layout.pageChannels = counts[1];
    layout.channelsAsPages = counts[1] > 1;
    layout.frames = counts[2];
    layout.sliceStride = strides[0];
    layout.channelStride = strides[1];
    layout.frameStride = strides[2];
    layout.sampleChannels = samples ? format.samplesPerPixel : 0;
    return true;
}
} // namespace

TiffPageLayout ReadTiffPageLayout(const char* description, const TiffPageFormat& format, std::string& problem)
{
    problem.clear();
    TiffPageLayout layout;
    if (description && (OmeLayout(description, format.pages, format.colorSamples, layout, problem) ||
                        TifffileLayout(description, format, layout, problem) ||
                        ImageJLayout(description, format.pages, format.colorSamples, layout, problem)))
        return layout;
    return PlainLayout(description, format.pages);
}
