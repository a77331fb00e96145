#pragma once

#include <cstdint>
#include <string>

// How the pages of one TIFF file divide into slices, channels and time points. A
// page holds one slice of one time point, with either one channel (channels as
// pages) or every channel as the samples of its pixels.
struct TiffPageLayout
{
    // Slices of one time point.
    uint32_t depth = 0;
    // Channels stored as pages of their own; 1 when the samples are the channels.
    uint32_t pageChannels = 1;
    // Each page holds one channel of one slice (pageChannels of them per slice).
    bool channelsAsPages = false;
    // Time points in the file.
    uint32_t frames = 1;
    // Page steps from one slice, channel and time point to the next.
    uint32_t sliceStride = 1;
    uint32_t channelStride = 1;
    uint32_t frameStride = 1;
    // Samples of a pixel that are its channels, extra samples included, when the
    // description counts them as an axis of the data; 0 leaves the colour samples.
    uint32_t sampleChannels = 0;

    uint64_t Page(uint32_t z, uint32_t channel, uint32_t frame) const
    {
        return uint64_t(z) * sliceStride + uint64_t(channel) * channelStride + uint64_t(frame) * frameStride;
    }
    bool operator==(const TiffPageLayout& other) const = default;
};

// What the tags of a file's first page say of its pages.
struct TiffPageFormat
{
    uint32_t pages = 0;
    uint32_t width = 0;
    uint32_t height = 0;
    uint16_t samplesPerPixel = 1;
    // Samples per pixel without the extra samples.
    uint16_t colorSamples = 1;
    // Each sample of the page in a plane of its own (PlanarConfiguration 2).
    bool separatePlanes = false;
};

// The layout of a file's pages from the description of its first page. An OME-XML
// description (the sizes and dimension order of its first image), the shape and
// axes that Python's tifffile records, and an ImageJ description that counts frames
// map pages to slices, channels and time points; without any of them, every page
// is a slice, or each slice's channels are consecutive pages when an ImageJ
// description counts images = channels x slices. When a description's counts do
// not fit the file's pages, those simpler rules hold and problem says why.
TiffPageLayout ReadTiffPageLayout(const char* description, const TiffPageFormat& format, std::string& problem);
