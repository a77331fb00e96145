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

void FillSmoothPlane(const std::vector<Blob>& blobs, glm::ivec3 size, int z, uint32_t seed, uint16_t* out)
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

std::vector<Blob> SmoothBlobs(glm::ivec3 size, SplitMix& random)
{
    std::vector<Blob> blobs(12);
    for (Blob& b : blobs)
    {
        const double sigma = 0.04 + 0.10 * random.Uniform();
        b.x = Profile(size.x, random.Uniform() * size.x, sigma * size.x);
        b.y = Profile(size.y, random.Uniform() * size.y, sigma * size.y);
        b.z = Profile(size.z, random.Uniform() * size.z, sigma * size.z);
        b.amplitude = static_cast<float>(8000.0 + 40000.0 * random.Uniform());
    }
    return blobs;
}

// A compact blob of the Cells volume: its box (three widths each side of its
// centre) and its profiles over that box.
struct Cell
{
    glm::ivec3 low{0};
    glm::ivec3 high{0};
    Blob profile;
};

constexpr float kCellsBackground = 100.0f;
constexpr float kCellsReadNoise = 8.0f;
// Blobs per 2^29 voxels (a 1024 x 1024 x 512 volume); their share of bright voxels
// does not depend on the volume's size.
constexpr double kCellsPerGigavoxelHalf = 580.0;

std::vector<Cell> Cells(glm::ivec3 size, SplitMix& random)
{
    const double voxels = double(size.x) * double(size.y) * double(size.z);
    const int count = std::max(4, static_cast<int>(std::lround(kCellsPerGigavoxelHalf * voxels / 536870912.0)));
    std::vector<Cell> cells(static_cast<size_t>(count));
    for (Cell& c : cells)
    {
        // Widths from 3 to 24 voxels, small ones as likely per octave as large ones,
        // each axis stretched a little.
        const double sigma = 3.0 * std::exp(std::log(8.0) * random.Uniform());
        glm::dvec3 width(sigma);
        glm::dvec3 centre(0.0);
        for (int axis = 0; axis < 3; ++axis)
        {
            width[axis] *= 0.7 + 0.6 * random.Uniform();
            centre[axis] = random.Uniform() * size[axis];
            c.low[axis] = std::clamp(static_cast<int>(std::floor(centre[axis] - 3.0 * width[axis])), 0, size[axis]);
            c.high[axis] = std::clamp(static_cast<int>(std::ceil(centre[axis] + 3.0 * width[axis])) + 1, 0, size[axis]);
        }
        const auto part = [&](int axis) {
            const int n = c.high[axis] - c.low[axis];
            std::vector<float> p = Profile(std::max(n, 0), centre[axis] - c.low[axis], width[axis]);
            return p;
        };
        c.profile.x = part(0);
        c.profile.y = part(1);
        c.profile.z = part(2);
        c.profile.amplitude = static_cast<float>(300.0 + 3700.0 * random.Uniform());
    }
    return cells;
}

// A standard normal deviate from a hash: the sum of four 16-bit uniforms, scaled
// (close enough to Gaussian for noise).
float Normal(uint64_t h)
{
    const uint32_t sum = uint32_t(h & 0xFFFF) + uint32_t((h >> 16) & 0xFFFF) + uint32_t((h >> 32) & 0xFFFF) +
                         uint32_t(h >> 48);
    return (static_cast<float>(sum) - 131070.0f) * (1.0f / 37837.0f);
}

void FillCellsPlane(const std::vector<Cell>& cells, glm::ivec3 size, int z, uint32_t seed, std::vector<float>& signal,
                    uint16_t* out)
{
    const size_t voxels = static_cast<size_t>(size.x) * static_cast<size_t>(size.y);
    signal.assign(voxels, kCellsBackground);
    for (const Cell& c : cells)
    {
        if (z < c.low.z || z >= c.high.z)
            continue;
        const float pz = c.profile.amplitude * c.profile.z[static_cast<size_t>(z - c.low.z)];
        for (int y = c.low.y; y < c.high.y; ++y)
        {
            const float pyz = pz * c.profile.y[static_cast<size_t>(y - c.low.y)];
            float* row = signal.data() + static_cast<size_t>(y) * static_cast<size_t>(size.x);
            for (int x = c.low.x; x < c.high.x; ++x)
                row[x] += pyz * c.profile.x[static_cast<size_t>(x - c.low.x)];
        }
    }
    // Shot noise grows with the square root of the brightness; read noise is the same
    // everywhere.
    for (size_t i = 0; i < voxels; ++i)
    {
        const uint64_t h = Hash(seed ^ (static_cast<uint64_t>(z) << 42) ^ static_cast<uint64_t>(i));
        const float s = signal[i];
        const float value = s + std::sqrt(s + kCellsReadNoise * kCellsReadNoise) * Normal(h);
        out[i] = static_cast<uint16_t>(std::clamp(std::round(value), 0.0f, 65535.0f));
    }
}
} // namespace

bool WriteSampleVolume(const std::string& path, glm::ivec3 size, uint32_t seed, std::string& error, SampleKind kind)
{
    if (size.x <= 0 || size.y <= 0 || size.z <= 0)
    {
        error = "the sample volume has no voxels";
        return false;
    }
    SplitMix random(seed);
    const std::vector<Blob> blobs = kind == SampleKind::Smooth ? SmoothBlobs(size, random) : std::vector<Blob>();
    const std::vector<Cell> cells = kind == SampleKind::Cells ? Cells(size, random) : std::vector<Cell>();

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
    std::vector<std::vector<float>> signals(static_cast<size_t>(threads));
    bool written = true;
    for (int first = 0; first < size.z && written; first += threads)
    {
        const int count = std::min(threads, size.z - first);
        std::vector<std::thread> workers;
        for (int i = 0; i < count; ++i)
            workers.emplace_back(
                [&, i]
                {
                    uint16_t* out = batch[static_cast<size_t>(i)].data();
                    if (kind == SampleKind::Smooth)
                        FillSmoothPlane(blobs, size, first + i, seed, out);
                    else
                        FillCellsPlane(cells, size, first + i, seed, signals[static_cast<size_t>(i)], out);
                });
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
