#include "SampleVolume.h"

#include <tiffio.h>

#include <algorithm>
#include <cmath>
#include <thread>
#include <vector>

namespace
{
// A small generator with a fixed sequence for a given seed on every platform.
class SplitMix
{
public:
    explicit SplitMix(uint64_t seed) : m_state(seed) {}
    uint64_t Next()
    {
        uint64_t z = (m_state += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    double Uniform() { return static_cast<double>(Next() >> 11) * (1.0 / 9007199254740992.0); }

private:
    uint64_t m_state;
};

// One Gaussian blob as three separable profiles.
struct Blob
{
    std::vector<float> x, y, z;
    float amplitude = 0.0f;
};

std::vector<float> Profile(int n, double centre, double sigma)
{
    std::vector<float> p(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i)
    {
        const double d = (i - centre) / sigma;
        p[static_cast<size_t>(i)] = static_cast<float>(std::exp(-0.5 * d * d));
    }
    return p;
}

uint64_t Hash(uint64_t v)
{
    v ^= v >> 33;
    v *= 0xFF51AFD7ED558CCDull;
    v ^= v >> 33;
    v *= 0xC4CEB9FE1A85EC53ull;
    return v ^ (v >> 33);
}

void FillPlane(const std::vector<Blob>& blobs, glm::ivec3 size, int z, uint32_t seed, uint16_t* out)
{
    for (int y = 0; y < size.y; ++y)
        for (int x = 0; x < size.x; ++x)
        {
            float value = 1500.0f;
            for (const Blob& b : blobs)
                value += b.amplitude * b.x[static_cast<size_t>(x)] * b.y[static_cast<size_t>(y)] *
                         b.z[static_cast<size_t>(z)];
            // Noise from the voxel's position, so planes can be made in any order.
            const uint64_t h = Hash(seed ^ (static_cast<uint64_t>(z) << 42) ^ (static_cast<uint64_t>(y) << 21) ^
                                    static_cast<uint64_t>(x));
            value += static_cast<float>(h % 1024) - 512.0f;
            out[static_cast<size_t>(y) * size.x + x] = static_cast<uint16_t>(std::clamp(value, 0.0f, 65535.0f));
        }
}
} // namespace

bool WriteSampleVolume(const std::string& path, glm::ivec3 size, uint32_t seed, std::string& error)
{
    if (size.x <= 0 || size.y <= 0 || size.z <= 0)
    {
        error = "the sample volume has no voxels";
        return false;
    }
    SplitMix random(seed);
    std::vector<Blob> blobs(12);
    for (Blob& b : blobs)
    {
        const double sigma = 0.04 + 0.10 * random.Uniform();
        b.x = Profile(size.x, random.Uniform() * size.x, sigma * size.x);
        b.y = Profile(size.y, random.Uniform() * size.y, sigma * size.y);
        b.z = Profile(size.z, random.Uniform() * size.z, sigma * size.z);
        b.amplitude = static_cast<float>(8000.0 + 40000.0 * random.Uniform());
    }

    // A classic TIFF ends at 4 GiB; larger volumes are written as BigTIFF.
    const uint64_t bytes =
        static_cast<uint64_t>(size.x) * static_cast<uint64_t>(size.y) * static_cast<uint64_t>(size.z) * 2;
    TIFF* tiff = TIFFOpen(path.c_str(), bytes >= (uint64_t(4000) << 20) ? "w8" : "w");
    if (!tiff)
    {
        error = "cannot create " + path;
        return false;
    }
    const size_t planeVoxels = static_cast<size_t>(size.x) * static_cast<size_t>(size.y);
    const int threads = std::max(1u, std::thread::hardware_concurrency());
    std::vector<std::vector<uint16_t>> batch(static_cast<size_t>(threads), std::vector<uint16_t>(planeVoxels));
    bool written = true;
    for (int first = 0; first < size.z && written; first += threads)
    {
        const int count = std::min(threads, size.z - first);
        std::vector<std::thread> workers;
        for (int i = 0; i < count; ++i)
            workers.emplace_back([&, i] { FillPlane(blobs, size, first + i, seed, batch[static_cast<size_t>(i)].data()); });
        for (std::thread& w : workers)
            w.join();
        for (int i = 0; i < count && written; ++i)
        {
            TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, static_cast<uint32_t>(size.x));
            TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, static_cast<uint32_t>(size.y));
            TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, 16);
            TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, 1);
            TIFFSetField(tiff, TIFFTAG_SAMPLEFORMAT, SAMPLEFORMAT_UINT);
            TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISBLACK);
            TIFFSetField(tiff, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
            TIFFSetField(tiff, TIFFTAG_COMPRESSION, COMPRESSION_NONE);
            TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, static_cast<uint32_t>(size.y));
            TIFFSetField(tiff, TIFFTAG_SUBFILETYPE, FILETYPE_PAGE);
            TIFFSetField(tiff, TIFFTAG_PAGENUMBER, static_cast<uint16_t>(first + i), static_cast<uint16_t>(size.z));
            const tmsize_t bytes = static_cast<tmsize_t>(planeVoxels * sizeof(uint16_t));
            written = TIFFWriteEncodedStrip(tiff, 0, batch[static_cast<size_t>(i)].data(), bytes) == bytes &&
                      TIFFWriteDirectory(tiff) == 1;
        }
    }
    TIFFClose(tiff);
    if (!written)
        error = "cannot write " + path + " (is the disk full?)";
    return written;
}
