#include "foundation/voxels/TiffWriter.h"

#include "foundation/voxels/TiffLogHandlers.h"
#include "tqframework/StringConversion.h"
#include "tqframework/logging/Logging.h"

#include <tiffio.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

namespace
{
int Save(const uint8_t* data, int width, int height, int bytesPerPixel, int channels, uint8_t mask,
         bool selectChannels, const std::wstring& path)
{
    InstallTiffLogHandlers();

    std::vector<bool> keep(channels > 0 ? channels : 0);
    int kept = 0;
    for (int k = 0; k < channels; ++k)
    {
        keep[k] = !selectChannels || (k < 8 && (mask >> k) & 1);
        kept += keep[k] ? 1 : 0;
    }
    const int sampleBytes = channels > 0 ? bytesPerPixel / channels : 0;
    if (!data || width <= 0 || height <= 0 || sampleBytes <= 0 || kept == 0)
    {
        LogMessage(LogError, "Can not save a %dx%d TIFF image of %d bytes per pixel in %d channels keeping %d.",
                   width, height, bytesPerPixel, channels, kept);
        return 2;
    }

    // The converted path lives in this call's own storage, so saves may overlap.
    const std::string nativePath = PathToString(path);
    TIFF* tif = nativePath.empty() ? nullptr : TIFFOpen(nativePath.c_str(), "w");
    if (!tif)
    {
        std::printf("TIFFOpen Error: %s\n", nativePath.c_str());
        std::fflush(stdout);
        return 1;
    }

    TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, static_cast<uint32_t>(width));
    TIFFSetField(tif, TIFFTAG_IMAGELENGTH, static_cast<uint32_t>(height));
    TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, static_cast<uint16_t>(bytesPerPixel * 8 / channels));
    TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, static_cast<uint16_t>(kept));
    TIFFSetField(tif, TIFFTAG_COMPRESSION, COMPRESSION_NONE);
    TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISBLACK);
    TIFFSetField(tif, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(tif, TIFFTAG_ORIENTATION, ORIENTATION_TOPLEFT);
    TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, TIFFDefaultStripSize(tif, static_cast<uint32_t>(width)));

    const size_t pixelBytes = static_cast<size_t>(bytesPerPixel);
    const size_t rowBytes = static_cast<size_t>(width) * pixelBytes;
    const size_t stride = (rowBytes + 3) & ~size_t(3);
    const size_t keptRowBytes = static_cast<size_t>(kept) * sampleBytes * width;
    const size_t scanline = static_cast<size_t>(TIFFScanlineSize64(tif));
    std::vector<uint8_t> row(std::max({scanline, rowBytes, keptRowBytes}));

    bool written = true;
    for (int y = 0; y < height && written; ++y)
    {
        const uint8_t* source = data + static_cast<size_t>(y) * stride;
        if (!selectChannels)
            std::memcpy(row.data(), source, rowBytes);
        else
        {
            uint8_t* out = row.data();
            for (int x = 0; x < width; ++x)
                for (int k = 0; k < channels; ++k)
                    if (keep[k])
                    {
                        std::memcpy(out, source + x * pixelBytes + k * sampleBytes, sampleBytes);
                        out += sampleBytes;
                    }
        }
        written = TIFFWriteScanline(tif, row.data(), static_cast<uint32_t>(y), 0) >= 0;
    }
    // The directory is written here; a failure means the file is not complete.
    written = TIFFFlush(tif) == 1 && written;
    TIFFClose(tif);
    if (!written)
    {
        LogMessage(LogError, "Failed to write the TIFF file %s", nativePath.c_str());
        return 2;
    }
    return 0;
}
} // namespace

int SaveTiff(const uint8_t* data, int width, int height, int bytesPerPixel, int channels, const std::wstring& path)
{
    return Save(data, width, height, bytesPerPixel, channels, 0xFF, false, path);
}

int SaveTiffChannels(const uint8_t* data, int width, int height, int bytesPerPixel, int channels, uint8_t mask,
                     const std::wstring& path)
{
    return Save(data, width, height, bytesPerPixel, channels, mask, true, path);
}
