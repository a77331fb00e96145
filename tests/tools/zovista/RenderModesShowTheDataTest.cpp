#include "ZovistaProcess.h"

#include "foundation/voxels/PNGReader.h"
#include "support/FileText.h"
#include "support/TempDir.h"

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace
{
// Stacks as tifffile writes them, each a kind of data a user brings: a
// microscope's field of cells (16-bit, a camera's 12-bit range, shot and read
// noise), bright blobs in a noisy 12-bit range, three channels of one sphere each
// (ZCYX, 12-bit range), and a two-level 8-bit box of one-voxel planes every 32 rows
// around a bright sphere, the last of them in the image's last pair of rows, which
// its brick does not fill.
const char* kStacks = R"(import sys, numpy, tifffile
path, kind = sys.argv[1].rsplit(':', 1)
rng = numpy.random.default_rng(7)
def ball(shape, centre, radius):
    z, y, x = numpy.ogrid[0:shape[0], 0:shape[1], 0:shape[2]]
    return numpy.broadcast_to((z - centre[0]) ** 2 + (y - centre[1]) ** 2 + (x - centre[2]) ** 2 < radius ** 2, shape)
if kind == 'cells':
    shape = (96, 320, 320)
    signal = numpy.full(shape, 100.0, dtype=numpy.float32)
    for _ in range(14):
        width = 3.0 * numpy.exp(numpy.log(8.0) * rng.uniform()) * (0.7 + 0.6 * rng.uniform(size=3))
        centre = rng.uniform(size=3) * numpy.array(shape)
        axes = [numpy.exp(-0.5 * ((numpy.arange(n) - c) / w) ** 2) for n, c, w in zip(shape, centre, width)]
        profile = axes[0][:, None, None] * axes[1][None, :, None] * axes[2][None, None, :]
        signal += (300 + 3700 * rng.uniform()) * profile
    value = signal + numpy.sqrt(signal + 64) * rng.standard_normal(shape, dtype=numpy.float32)
    volume = numpy.clip(numpy.round(value), 0, 65535).astype(numpy.uint16)
    tifffile.imwrite(path, volume)
elif kind == 'blobs':
    shape = (64, 192, 192)
    volume = rng.normal(200, 20, shape)
    for _ in range(10):
        volume[ball(shape, rng.uniform(0.15, 0.85, 3) * shape, 8)] = 4000
    tifffile.imwrite(path, numpy.clip(volume, 0, 4095).astype(numpy.uint16))
elif kind == 'channels':
    shape = (48, 128, 128)
    volume = rng.normal(150, 15, (shape[0], 3) + shape[1:]).clip(0)
    for c, centre in enumerate([(24, 40, 40), (24, 64, 92), (24, 96, 44)]):
        volume[:, c][ball(shape, centre, 16)] = 3000 + 400 * c
    tifffile.imwrite(path, volume.astype(numpy.uint16), metadata={'axes': 'ZCYX'})
else:
    shape = (400, 420, 410)
    volume = numpy.zeros(shape, dtype=numpy.uint8)
    volume[:, 16::32, :] = 121
    volume[:, 416, :] = 121
    volume[ball(shape, (200, 210, 205), 60)] = 250
    tifffile.imwrite(path, volume)
)";

class RenderModesShowTheDataTest : public ::testing::Test
{
protected:
    int Run(const std::string& arguments) { return ZvTest::RunZovista(m_dir.Path(), arguments); }
    std::string Path(const std::string& name) const { return (m_dir / name).string(); }
    std::string Log() const { return ZvTest::ReadFile(m_dir / "log.txt"); }

    // Writes the stack of the kind and converts it into the project of that name.
    void Convert(const std::string& kind)
    {
        const std::string tif = Path(kind + ".tif");
        ASSERT_TRUE(ZvTest::RunPython(m_dir.Path(), kStacks, tif + ":" + kind)) << kind;
        ASSERT_EQ(Run("convert '" + tif + "' --out '" + Path("projects") + "' --name " + kind), 0) << Log();
    }

    ZvTest::TempDir m_dir;
};

struct PicturePixels
{
    glm::ivec2 size{0};
    std::vector<glm::ivec3> pixels;

    int Brightest(const glm::ivec3& rgb) const { return std::max({rgb.x, rgb.y, rgb.z}); }
    int Darkest() const
    {
        int darkest = 255;
        for (const glm::ivec3& p : pixels)
            darkest = std::min(darkest, Brightest(p));
        return darkest;
    }
    int Peak() const
    {
        int peak = 0;
        for (const glm::ivec3& p : pixels)
            peak = std::max(peak, Brightest(p));
        return peak;
    }
    // The pixels that stand 40 grey levels above the picture's darkest.
    int Lit() const
    {
        const int darkest = Darkest();
        return int(std::count_if(pixels.begin(), pixels.end(),
                                 [&](const glm::ivec3& p) { return Brightest(p) >= darkest + 40; }));
    }
    // The pixels where the channel's colour is bright and the others' are not.
    int OfChannel(int c) const
    {
        return int(std::count_if(pixels.begin(), pixels.end(), [&](const glm::ivec3& p) {
            return p[c] > 60 && p[(c + 1) % 3] * 2 < p[c] && p[(c + 2) % 3] * 2 < p[c];
        }));
    }
    // The median of the pixels between the dark background and the bright sphere.
    int MedianBetween(int low, int high) const { return MedianOf(0, size.y, low, high); }
    // The brightest band of such pixels: the highest median of a row that holds a
    // tenth of the picture's width of them.
    int BrightestBandBetween(int low, int high) const
    {
        int brightest = -1;
        for (int y = 0; y < size.y; ++y)
            brightest = std::max(brightest, MedianOf(y, y + 1, low, high, size.x / 10));
        return brightest;
    }

private:
    int MedianOf(int fromRow, int toRow, int low, int high, size_t atLeast = 1) const
    {
        std::vector<int> values;
        for (int y = fromRow; y < toRow; ++y)
            for (int x = 0; x < size.x; ++x)
            {
                const int v = Brightest(pixels[size_t(y) * size_t(size.x) + size_t(x)]);
                if (v >= low && v < high)
                    values.push_back(v);
            }
        if (values.empty() || values.size() < atLeast)
            return -1;
        std::nth_element(values.begin(), values.begin() + values.size() / 2, values.end());
        return values[values.size() / 2];
    }
};

PicturePixels ReadPixels(const std::string& path, glm::ivec2 size)
{
    PNGReader reader;
    reader.OpenFiles({path});
    PicturePixels picture;
    if (reader.GetSize() != glm::ivec3(size, 1))
        return picture;
    const Raster raster = reader.ReadBlock(glm::ivec3(0), glm::ivec3(size, 1), 0);
    if (!raster.Valid())
        return picture;
    picture.size = size;
    for (int y = 0; y < size.y; ++y)
    {
        const uint8_t* row = raster.GetScanLinePtr(y, 0, true);
        for (int x = 0; x < size.x; ++x)
            picture.pixels.emplace_back(row[3 * x], row[3 * x + 1], row[3 * x + 2]);
    }
    return picture;
}

// Every mode shows what the maximum projection shows, as a new user renders it with
// the defaults: a bright picture (a pixel of 100 or more, more than 0.5 % of the
// pixels 40 grey levels above the darkest, and at least half as many such pixels as
// the maximum projection lights), and each channel of the three-channel stack in
// its own colour.
TEST_F(RenderModesShowTheDataTest, EveryModeShowsTheDataOfEveryStack)
{
    const glm::ivec2 size(320, 240);
    const std::vector<std::string> modes = {"mip", "emission", "cinematic", "surface"};
    for (const std::string kind : {"cells", "blobs", "channels"})
    {
        SCOPED_TRACE(kind);
        Convert(kind);
        int mipLit = 0;
        for (const std::string& mode : modes)
        {
            SCOPED_TRACE(mode);
            const std::string out = Path(kind + "-" + mode + ".png");
            ASSERT_EQ(Run("render '" + Path("projects/" + kind) + "' --out '" + out + "' --mode " + mode +
                          " --size 320x240"),
                      0)
                << Log();
            EXPECT_EQ(Log().find("could not be computed"), std::string::npos) << Log();
            const PicturePixels picture = ReadPixels(out, size);
            ASSERT_EQ(picture.size, size);
            const int lit = picture.Lit();
            if (mode == "mip")
                mipLit = lit;
            EXPECT_GE(picture.Peak(), 100);
            EXPECT_GT(lit * 200, size.x * size.y) << lit << " pixels lit";
            EXPECT_GE(lit * 2, mipLit) << lit << " pixels lit, the maximum projection " << mipLit;
            if (kind == "channels")
            {
                for (int c = 0; c < 3; ++c)
                    EXPECT_GT(picture.OfChannel(c), 300) << "channel " << c;
            }
        }
    }
}

// A picture drawn at the level its pixels need is drawn from that level alone, once,
// and says so: the two-level box at 320 x 240 comes from its root, whose planes hold
// half of the finest level's value (averaged with their empty neighbour rows), and it
// lights what the finest level's picture lights, in the automatic window as in the
// project's own. Every band of planes it shows is the root's: the plane in the
// image's last pair of rows too, which its brick does not fill. The slices say what
// they were drawn from too, and show the level they were drawn at. The project's own
// window keeps the grey levels those of the data.
TEST_F(RenderModesShowTheDataTest, APictureAtItsOwnLevelShowsTheWholeVolumeFromThatLevel)
{
    Convert("planes");
    ASSERT_NE(Log().find("Levels       2"), std::string::npos) << Log();
    const glm::ivec2 size(320, 240);
    const auto render = [&](const std::string& mode, bool full, const std::string& drawnFrom,
                            const std::string& window = " --stored-window") {
        const std::string out = Path(mode + (full ? "-full" : "") + (window.empty() ? "-auto" : "") + ".png");
        EXPECT_EQ(Run("render '" + Path("projects/planes") + "' --out '" + out + "' --mode " + mode +
                      " --size 320x240" + window + (full ? " --full-resolution" : "")),
                  0)
            << Log();
        EXPECT_NE(Log().find("Drawn from " + drawnFrom + "; at most "), std::string::npos) << mode << "\n" << Log();
        return ReadPixels(out, size);
    };

    // The automatic window, as a new user renders: the sphere at the top of the
    // window, the planes between the background and it.
    const PicturePixels automatic = render("mip", false, "1 block (1 of level 0)", "");
    const PicturePixels automaticFull = render("mip", true, "8 blocks (8 of level 1)", "");
    ASSERT_EQ(automatic.size, size);
    ASSERT_EQ(automaticFull.size, size);
    EXPECT_GT(automaticFull.Lit() * 4, size.x * size.y) << "the planes fill the box";
    EXPECT_GE(automatic.Lit() * 10, automaticFull.Lit() * 9) << automatic.Lit() << " of " << automaticFull.Lit();
    const int automaticPlanes = automatic.MedianBetween(20, 240);
    EXPECT_NEAR(2 * automaticPlanes, automaticFull.MedianBetween(20, 240), 12)
        << automaticPlanes << " against " << automaticFull.MedianBetween(20, 240);
    EXPECT_LE(automatic.BrightestBandBetween(20, 240), automaticPlanes + 6) << automaticPlanes;

    const PicturePixels picture = render("mip", false, "1 block (1 of level 0)");
    const PicturePixels full = render("mip", true, "8 blocks (8 of level 1)");
    ASSERT_EQ(picture.size, size);
    ASSERT_EQ(full.size, size);
    EXPECT_GT(full.Lit() * 4, size.x * size.y) << "the planes fill the box";
    EXPECT_GE(picture.Lit() * 10, full.Lit() * 9) << picture.Lit() << " of " << full.Lit();
    // The planes between the background and the sphere (250): the root's 60 and the
    // finest level's 121.
    const int rootPlanes = picture.MedianBetween(20, 200);
    EXPECT_GE(rootPlanes, 52);
    EXPECT_LE(rootPlanes, 68);
    EXPECT_GE(full.MedianBetween(20, 200), 110);

    // The slices: the plane a row below the volume's middle fills the upright one.
    const PicturePixels slice = render("slice", false, "1 block (1 of level 0)");
    const PicturePixels fullSlice = render("slice", true, "8 blocks (8 of level 1)");
    ASSERT_EQ(slice.size, size);
    ASSERT_EQ(fullSlice.size, size);
    EXPECT_GT(slice.Lit() * 20, size.x * size.y);
    EXPECT_LT(slice.MedianBetween(20, 240) + 25, fullSlice.MedianBetween(20, 240))
        << slice.MedianBetween(20, 240) << " against " << fullSlice.MedianBetween(20, 240);
}
} // namespace
