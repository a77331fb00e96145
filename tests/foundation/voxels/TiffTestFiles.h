#pragma once

#include <tiffio.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace ZvTest
{
// A TIFF written with libtiff for the reader's tests: pages of one layout whose
// sample s of pixel (x, y) on page p is value(p, x, y, s).
struct TiffSpec
{
    uint32_t width = 6;
    uint32_t height = 5;
    uint16_t bits = 16;
    uint16_t samples = 1;
    uint32_t pages = 1;
    uint16_t photometric = PHOTOMETRIC_MINISBLACK;
    uint32_t rowsPerStrip = 2;
    std::vector<uint16_t> extraSamples;
    std::string description;
    float resolution = 0.0f;
    uint16_t resolutionUnit = 0;
    bool tiled = false;
    std::function<uint32_t(uint32_t page, uint32_t x, uint32_t y, uint32_t sample)> value =
        [](uint32_t p, uint32_t x, uint32_t y, uint32_t s) { return 1000 * p + 100 * s + 10 * y + x; };
};

inline bool WriteTiff(const std::string& path, const TiffSpec& spec)
{
    TIFF* tif = TIFFOpen(path.c_str(), "w");
    if (!tif)
        return false;
    const size_t sampleBytes = spec.bits / 8;
    for (uint32_t page = 0; page < spec.pages; ++page)
    {
        TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, spec.width);
        TIFFSetField(tif, TIFFTAG_IMAGELENGTH, spec.height);
        TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, spec.bits);
        TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, spec.samples);
        TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, spec.photometric);
        TIFFSetField(tif, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
        if (spec.bits == 32)
            TIFFSetField(tif, TIFFTAG_SAMPLEFORMAT, SAMPLEFORMAT_IEEEFP);
        if (!spec.extraSamples.empty())
            TIFFSetField(tif, TIFFTAG_EXTRASAMPLES, static_cast<uint16_t>(spec.extraSamples.size()),
                         spec.extraSamples.data());
        if (page == 0 && !spec.description.empty())
            TIFFSetField(tif, TIFFTAG_IMAGEDESCRIPTION, spec.description.c_str());
        if (spec.resolution != 0.0f)
        {
            TIFFSetField(tif, TIFFTAG_XRESOLUTION, spec.resolution);
            TIFFSetField(tif, TIFFTAG_YRESOLUTION, spec.resolution);
        }
        if (spec.resolutionUnit != 0)
            TIFFSetField(tif, TIFFTAG_RESOLUTIONUNIT, spec.resolutionUnit);

        const auto sampleAt = [&](uint32_t x, uint32_t y, uint32_t s, uint8_t* out) {
            const uint32_t v = spec.value(page, x, y, s);
            if (spec.bits == 8)
                *out = static_cast<uint8_t>(v);
            else if (spec.bits == 16)
            {
                const uint16_t w = static_cast<uint16_t>(v);
                std::memcpy(out, &w, 2);
            }
            else
            {
                const float f = static_cast<float>(v);
                std::memcpy(out, &f, 4);
            }
        };
        if (spec.tiled)
        {
            TIFFSetField(tif, TIFFTAG_TILEWIDTH, 16u);
            TIFFSetField(tif, TIFFTAG_TILELENGTH, 16u);
            std::vector<uint8_t> tile(static_cast<size_t>(TIFFTileSize(tif)), 0);
            TIFFWriteTile(tif, tile.data(), 0, 0, 0, 0);
        }
        else
        {
            TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, spec.rowsPerStrip);
            std::vector<uint8_t> row(spec.width * spec.samples * sampleBytes);
            for (uint32_t y = 0; y < spec.height; ++y)
            {
                for (uint32_t x = 0; x < spec.width; ++x)
                    for (uint32_t s = 0; s < spec.samples; ++s)
                        sampleAt(x, y, s, row.data() + (x * spec.samples + s) * sampleBytes);
                if (TIFFWriteScanline(tif, row.data(), y, 0) < 0)
                    return TIFFClose(tif), false;
            }
        }
        TIFFWriteDirectory(tif);
    }
    TIFFClose(tif);
    return true;
}
} // namespace ZvTest
