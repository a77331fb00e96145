#include "SampleVolume.h"
#include "ZovistaProcess.h"

#include "foundation/voxels/PNGReader.h"
#include "support/FileText.h"
#include "support/TempDir.h"

#include <boost/filesystem/operations.hpp>

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <regex>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace
{
// The host stand-in run as a user runs it: convert a volume, then render the
// project to a picture, each in a process of its own with a home of its own.
class RenderCommandTest : public ::testing::Test
{
protected:
    int Run(const std::string& arguments) { return ZvTest::RunZovista(m_dir.Path(), arguments); }

    std::string Path(const std::string& name) const { return (m_dir / name).string(); }

    std::string Log() const { return ZvTest::ReadFile(m_dir / "log.txt"); }

    // Runs the command and says how long it took.
    int Timed(const std::string& arguments, double& seconds)
    {
        const auto start = std::chrono::steady_clock::now();
        const int status = Run(arguments);
        seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        return status;
    }

    ZvTest::TempDir m_dir;
};

uint64_t UInt64At(const std::string& bytes, size_t offset)
{
    uint64_t value = 0;
    for (int i = 7; i >= 0; --i)
        value = value << 8 | static_cast<unsigned char>(bytes.at(offset + size_t(i)));
    return value;
}

// The darkest and the brightest of the 8-bit samples in a rectangle of an RGB picture,
// the part of it inside the picture.
std::pair<int, int> SampleRange(const Raster& picture, int x0, int y0, int x1, int y1)
{
    const glm::ivec3 size = picture.GetSize();
    x0 = std::max(x0, 0);
    y0 = std::max(y0, 0);
    x1 = std::min(x1, size.x);
    y1 = std::min(y1, size.y);
    std::pair<int, int> range{255, 0};
    for (int y = y0; y < y1; ++y)
    {
        const uint8_t* row = picture.GetScanLinePtr(y, 0, true);
        for (int x = x0 * 3; x < x1 * 3; ++x)
            range = {std::min(range.first, int(row[x])), std::max(range.second, int(row[x]))};
    }
    return range;
}

int Brightest(const Raster& picture, int x0, int y0, int x1, int y1)
{
    return SampleRange(picture, x0, y0, x1, y1).second;
}

int Darkest(const Raster& picture, int x0, int y0, int x1, int y1)
{
    return SampleRange(picture, x0, y0, x1, y1).first;
}

Raster ReadPicture(const std::string& path, glm::ivec2 size = glm::ivec2(160, 120))
{
    PNGReader reader;
    reader.OpenFiles({path});
    EXPECT_EQ(reader.GetSize(), glm::ivec3(size, 1));
    return reader.ReadBlock(glm::ivec3(0), glm::ivec3(size, 1), 0);
}

TEST_F(RenderCommandTest, ConvertedVolumeRendersAloneAndWithTheRoomWhenAsked)
{
    boost::filesystem::create_directories(m_dir / "home");
    std::string error;
    ASSERT_TRUE(WriteSampleVolume(Path("stack.tif"), glm::ivec3(64, 64, 32), 7, error)) << error;
    ASSERT_EQ(Run("convert '" + Path("stack.tif") + "' --out '" + Path("projects") + "' --name Blobs"), 0);
    ASSERT_EQ(Run("render '" + Path("projects/Blobs") + "' --out '" + Path("blobs.png") +
                  "' --mode mip --size 160x120"),
              0);
    ASSERT_EQ(Run("render '" + Path("projects/Blobs") + "' --out '" + Path("room.png") +
                  "' --mode mip --size 160x120 --room"),
              0);

    // The data alone: the camera frames the volume's box in the middle of the
    // picture, and the four corners show the empty background, all alike.
    const Raster alone = ReadPicture(Path("blobs.png"));
    ASSERT_TRUE(alone.Valid());
    EXPECT_GT(Brightest(alone, 60, 40, 100, 80), 40);
    const int background = Brightest(alone, 0, 0, 10, 10);
    for (const auto& [x, y] : {std::pair{0, 110}, {150, 110}, {0, 0}, {150, 0}})
    {
        EXPECT_EQ(Brightest(alone, x, y, x + 10, y + 10), background) << "corner " << x << ", " << y;
        EXPECT_EQ(Darkest(alone, x, y, x + 10, y + 10), background) << "corner " << x << ", " << y;
    }

    // With the room: its floor fills the lower corners, and the wall behind the
    // project the upper ones.
    const Raster room = ReadPicture(Path("room.png"));
    ASSERT_TRUE(room.Valid());
    EXPECT_GT(Brightest(room, 60, 40, 100, 80), 40);
    for (const auto& [x, y] : {std::pair{0, 110}, {150, 110}, {0, 0}, {150, 0}})
        EXPECT_GT(Darkest(room, x, y, x + 10, y + 10), background + 20) << "corner " << x << ", " << y;
}

// Where the bright part of a picture lies: the pixels brighter than half its
// brightest one, their number and their centre.
struct BrightArea
{
    int brightest = 0;
    int count = 0;
    glm::vec2 centre{0.0f};
};

BrightArea FindBrightArea(const Raster& picture)
{
    const glm::ivec3 size = picture.GetSize();
    BrightArea area;
    for (int y = 0; y < size.y; ++y)
        for (int x = 0; x < size.x * 3; ++x)
            area.brightest = std::max(area.brightest, int(picture.GetScanLinePtr(y, 0, true)[x]));
    for (int y = 0; y < size.y; ++y)
    {
        const uint8_t* row = picture.GetScanLinePtr(y, 0, true);
        for (int x = 0; x < size.x; ++x)
            if (2 * std::max({row[3 * x], row[3 * x + 1], row[3 * x + 2]}) > area.brightest)
            {
                ++area.count;
                area.centre += glm::vec2(x, y);
            }
    }
    if (area.count > 0)
        area.centre /= float(area.count);
    return area;
}

// A user's own data is usually larger than one brick. A stack that tifffile wrote,
// one plane more than a brick holds, converts into a project of two levels, and its
// picture shows the data where it lies: a bright ball in the volume's upper left
// (low x, high z), seen from the front, in both blending modes.
TEST_F(RenderCommandTest, AProjectOfTwoLevelsShowsItsDataWhereTheDataIs)
{
    const char* script = R"(import sys, numpy, tifffile
z, y, x = numpy.ogrid[0:257, 0:512, 0:512]
volume = numpy.full((257, 512, 512), 10, dtype=numpy.uint8)
volume[(x - 128) ** 2 + (y - 256) ** 2 + (z - 180) ** 2 < 60 ** 2] = 250
tifffile.imwrite(sys.argv[1], volume)
)";
    ASSERT_TRUE(ZvTest::RunPython(m_dir.Path(), script, Path("ball.tif")));
    ASSERT_EQ(Run("convert '" + Path("ball.tif") + "' --out '" + Path("projects") + "' --name Ball"), 0) << Log();
    ASSERT_NE(Log().find("Levels       2 (bricks of 256 x 256 x 132)"), std::string::npos) << Log();

    const glm::ivec2 size(320, 180);
    for (const char* mode : {"mip", "emission"})
    {
        const std::string picturePath = Path(std::string(mode) + ".png");
        ASSERT_EQ(Run("render '" + Path("projects/Ball") + "' --out '" + picturePath + "' --mode " + mode +
                      " --size 320x180"),
                  0)
            << Log();
        EXPECT_EQ(Log().find("could not be"), std::string::npos) << Log();
        const Raster picture = ReadPicture(picturePath, size);
        ASSERT_TRUE(picture.Valid()) << mode;
        const BrightArea ball = FindBrightArea(picture);
        EXPECT_GT(ball.brightest, 40) << mode;
        // The ball, some 25 pixels across, left of and above the picture's centre.
        EXPECT_GT(ball.count, 150) << mode;
        EXPECT_LT(ball.count, 1500) << mode;
        EXPECT_GT(ball.centre.x, 0.35f * size.x) << mode;
        EXPECT_LT(ball.centre.x, 0.48f * size.x) << mode;
        EXPECT_GT(ball.centre.y, 0.35f * size.y) << mode;
        EXPECT_LT(ball.centre.y, 0.52f * size.y) << mode;
        // Its mirror image right of the centre and the lower half of the volume are dark.
        const int mirror = int(size.x - ball.centre.x);
        const int row = int(ball.centre.y);
        EXPECT_LT(Brightest(picture, mirror - 10, row - 10, mirror + 10, row + 10) * 4, ball.brightest) << mode;
        EXPECT_LT(Brightest(picture, size.x * 35 / 100, size.y * 64 / 100, size.x * 65 / 100, size.y * 78 / 100) * 4,
                  ball.brightest)
            << mode;
    }

    // At full resolution within a budget of 40 MiB, below the 66 MiB of the finest
    // level's eight bricks: the ball is drawn whole, brick by brick, where it is.
    const std::string full = Path("full.png");
    ASSERT_EQ(Run("render '" + Path("projects/Ball") + "' --out '" + full +
                  "' --mode mip --size 320x180 --full-resolution --memory 40"),
              0)
        << Log();
    std::smatch held;
    const std::string log = Log();
    ASSERT_TRUE(std::regex_search(log, held,
                                  std::regex("Drawn from 8 blocks \\(8 of level 1\\); at most ([0-9]+) MiB held of the "
                                             "memory budget of 40 MiB")))
        << log;
    EXPECT_LE(std::stoi(held[1].str()), 40);
    const BrightArea ball = FindBrightArea(ReadPicture(full, size));
    EXPECT_GT(ball.brightest, 40);
    EXPECT_GT(ball.centre.x, 0.35f * size.x);
    EXPECT_LT(ball.centre.x, 0.48f * size.x);
    // Four bricks are the least a render streams with.
    EXPECT_EQ(Run("render '" + Path("projects/Ball") + "' --out '" + Path("tiny.png") + "' --memory 20"), 1);
    EXPECT_NE(Log().find("--memory 20 is too small for this project: it needs at least 33 MiB"), std::string::npos)
        << Log();
    EXPECT_FALSE(boost::filesystem::exists(Path("tiny.png")));
}

// Stacks of 32-bit samples, as tifffile writes numpy's uint32 and float32, convert
// with their values and are drawn on the scale of their data: a ball shows as
// bright as in an 8-bit stack of the same scene, where it lies, in both blending
// modes, on a dark background, whether its values fill the type (near 4e9, ranking
// above the rest), a sliver of it (60000), 0..1 or the thousands.
TEST_F(RenderCommandTest, ThirtyTwoBitStacksShowTheirData)
{
    const char* script = R"(import sys, numpy, tifffile
path, kind = sys.argv[1].rsplit(':', 1)
z, y, x = numpy.ogrid[0:48, 0:64, 0:64]
ball = numpy.broadcast_to((x - 20) ** 2 + (y - 32) ** 2 + (z - 30) ** 2 < 12 ** 2, (48, 64, 64))
noise = numpy.random.default_rng(3).integers(0, 50, (48, 64, 64))
if kind == 'uint8':
    volume = (noise // 4).astype(numpy.uint8)
    volume[ball] = 255
elif kind == 'wide':
    volume = numpy.full((48, 64, 64), 1000, dtype=numpy.uint32)
    volume[ball] = 4000000000 - 1000 * numpy.broadcast_to(x, volume.shape)[ball]
elif kind == 'sliver':
    volume = noise.astype(numpy.uint32)
    volume[ball] = 60000
elif kind == 'unit':
    volume = (noise / 1000).astype(numpy.float32)
    volume[ball] = 1
else:
    volume = noise.astype(numpy.float32)
    volume[ball] = 60000
tifffile.imwrite(path, volume)
)";
    const glm::ivec2 size(320, 180);
    const auto convertAndRender = [&](const std::string& kind, const char* type) {
        std::vector<Raster> pictures;
        const std::string tif = Path(kind + ".tif");
        EXPECT_TRUE(ZvTest::RunPython(m_dir.Path(), script, tif + ":" + kind));
        EXPECT_EQ(Run("convert '" + tif + "' --out '" + Path("projects") + "' --name " + kind), 0) << Log();
        EXPECT_NE(Log().find(std::string("Type         ") + type + ", 1 channel(s)"), std::string::npos) << Log();
        for (const char* mode : {"mip", "emission"})
        {
            const std::string out = Path(kind + "-" + mode + ".png");
            EXPECT_EQ(Run("render '" + Path("projects/" + kind) + "' --out '" + out + "' --mode " + mode +
                          " --size 320x180"),
                      0)
                << Log();
            pictures.push_back(ReadPicture(out, size));
        }
        return pictures;
    };
    const std::vector<Raster> reference = convertAndRender("uint8", "8-bit unsigned");
    ASSERT_TRUE(reference[0].Valid() && reference[1].Valid());
    const BrightArea referenceBall[2] = {FindBrightArea(reference[0]), FindBrightArea(reference[1])};
    ASSERT_GT(referenceBall[0].brightest, 200);
    ASSERT_GT(referenceBall[0].count, 500);

    struct Stack
    {
        const char* kind;
        const char* type;
    };
    for (const Stack& stack : {Stack{"wide", "32-bit unsigned"}, Stack{"sliver", "32-bit unsigned"},
                               Stack{"unit", "32-bit float"}, Stack{"thousands", "32-bit float"}})
    {
        SCOPED_TRACE(stack.kind);
        const std::vector<Raster> pictures = convertAndRender(stack.kind, stack.type);
        for (int m = 0; m < 2; ++m)
        {
            const char* mode = m == 0 ? "mip" : "emission";
            const Raster& picture = pictures[size_t(m)];
            ASSERT_TRUE(picture.Valid()) << mode;
            const BrightArea ball = FindBrightArea(picture);
            EXPECT_GT(ball.brightest, referenceBall[m].brightest * 7 / 10) << mode;
            EXPECT_GT(ball.count, referenceBall[m].count / 2) << mode;
            // Left of the centre, where the ball lies; its mirror image is dark.
            EXPECT_LT(ball.centre.x, 0.48f * size.x) << mode;
            const int mirror = int(size.x - ball.centre.x);
            const int row = int(ball.centre.y);
            EXPECT_LT(Brightest(picture, mirror - 10, row - 10, mirror + 10, row + 10) * 4, ball.brightest) << mode;
            for (const auto& [x, y] : {std::pair{0, 170}, {310, 170}, {0, 0}, {310, 0}})
                EXPECT_LT(Brightest(picture, x, y, x + 10, y + 10), 10) << mode << " corner " << x << ", " << y;
        }
        // Most of the pixels that show the 8-bit ball brighter than 100 of 255 show
        // this one so too (its rim, where the ball's values meet the background's,
        // falls where the automatic window puts it).
        int ballPixels = 0;
        int bright = 0;
        for (int y = 0; y < size.y; ++y)
            for (int x = 0; x < size.x; ++x)
                if (Brightest(reference[0], x, y, x + 1, y + 1) > 100)
                {
                    ++ballPixels;
                    bright += Brightest(pictures[0], x, y, x + 1, y + 1) > 100 ? 1 : 0;
                }
        EXPECT_GT(bright, ballPixels * 3 / 4) << bright << " of " << ballPixels;
    }
}

// Ordinary 16-bit data fills little of its type: a 12-bit camera's values reach
// 4000 of 65535. A picture shows such data bright on a dark background, as the
// volume-action menu's automatic window shows it, in one brick and in two levels
// alike; the stored default window (asked for by name) gives the near-black
// picture it always gave, also after those pictures: they stored nothing.
TEST_F(RenderCommandTest, SixteenBitDataOfATwelveBitRangeIsDrawnInTheAutomaticWindow)
{
    // Gaussian blobs over a floor of 100, written plane by plane.
    const char* script = R"(import sys, numpy, tifffile
shape = tuple(int(v) for v in sys.argv[1].split(':')[1].split(','))
rng = numpy.random.default_rng(5)
blobs = [(rng.uniform(0.25, 0.75, 3) * shape, min(shape) * 0.1) for _ in range(6)]
y = numpy.arange(shape[1], dtype=numpy.float32)
x = numpy.arange(shape[2], dtype=numpy.float32)
with tifffile.TiffWriter(sys.argv[1].split(':')[0]) as tif:
    for z in range(shape[0]):
        plane = numpy.full(shape[1:], 100.0, dtype=numpy.float32)
        for centre, sigma in blobs:
            pz = numpy.exp(-0.5 * ((z - centre[0]) / sigma) ** 2)
            plane += 3900.0 * pz * numpy.outer(numpy.exp(-0.5 * ((y - centre[1]) / sigma) ** 2),
                                               numpy.exp(-0.5 * ((x - centre[2]) / sigma) ** 2))
        tif.write(numpy.minimum(plane, 4000).astype(numpy.uint16), contiguous=True)
)";
    struct Stack
    {
        const char* name;
        const char* shape;
        const char* levels;
    };
    const glm::ivec2 size(160, 120);
    for (const Stack& stack : {Stack{"OneBrick", "32,64,64", "Levels       1"},
                               Stack{"TwoLevels", "257,512,512", "Levels       2"}})
    {
        SCOPED_TRACE(stack.name);
        const std::string tif = Path(std::string(stack.name) + ".tif");
        ASSERT_TRUE(ZvTest::RunPython(m_dir.Path(), script, tif + ":" + stack.shape));
        ASSERT_EQ(Run("convert '" + tif + "' --out '" + Path("projects") + "' --name " + stack.name), 0) << Log();
        ASSERT_NE(Log().find(stack.levels), std::string::npos) << Log();
        const std::string project = Path("projects/" + std::string(stack.name));

        const auto render = [&](const std::string& mode, const std::string& extra) {
            const std::string out = Path(std::string(stack.name) + "-" + mode + extra + ".png");
            EXPECT_EQ(Run("render '" + project + "' --out '" + out + "' --mode " + mode + " --size 160x120" + extra), 0)
                << Log();
            EXPECT_EQ(Log().find("automatic window could not"), std::string::npos) << Log();
            return ReadPicture(out, size);
        };
        const Raster mip = render("mip", "");
        const Raster emission = render("emission", "");
        const Raster stored = render("mip", " --stored-window");
        ASSERT_TRUE(mip.Valid() && emission.Valid() && stored.Valid());

        // The blobs: near white at their cores and bright over a good share of the
        // picture; the corners keep the empty background.
        const BrightArea blobs = FindBrightArea(mip);
        EXPECT_GT(blobs.brightest, 200);
        int above100 = 0;
        for (int y = 0; y < size.y; ++y)
            for (int x = 0; x < size.x; ++x)
                above100 += Brightest(mip, x, y, x + 1, y + 1) > 100 ? 1 : 0;
        EXPECT_GT(above100, blobs.count / 2) << blobs.count;
        EXPECT_GT(above100, 100);
        EXPECT_GT(FindBrightArea(emission).brightest, 30) << "emission shows the blobs too";
        for (const Raster* picture : {&mip, &emission})
            for (const auto& [x, y] : {std::pair{0, 110}, {150, 110}, {0, 0}, {150, 0}})
                EXPECT_LT(Brightest(*picture, x, y, x + 10, y + 10), 10) << "corner " << x << ", " << y;
        // The stored default window spans the whole type: the data is a dim grey. The
        // renders before it kept their window to their pictures.
        EXPECT_LT(FindBrightArea(stored).brightest, 30);
    }
}

// The slice mode draws the three planes through the volume's centre, each showing
// its section of the data, not a projection of the whole volume: its picture is
// not the maximum-intensity one, and the planes fill a good part of it.
TEST_F(RenderCommandTest, SliceModeDrawsTheThreePlanesThroughTheVolume)
{
    std::string error;
    ASSERT_TRUE(WriteSampleVolume(Path("stack.tif"), glm::ivec3(64, 64, 32), 7, error)) << error;
    ASSERT_EQ(Run("convert '" + Path("stack.tif") + "' --out '" + Path("projects") + "' --name Blobs"), 0) << Log();
    const glm::ivec2 size(160, 120);
    Raster pictures[2];
    const char* modes[2] = {"slice", "mip"};
    for (int i = 0; i < 2; ++i)
    {
        const std::string out = Path(std::string(modes[i]) + ".png");
        ASSERT_EQ(Run("render '" + Path("projects/Blobs") + "' --out '" + out + "' --mode " + modes[i] +
                      " --size 160x120"),
                  0)
            << Log();
        pictures[i] = ReadPicture(out, size);
        ASSERT_TRUE(pictures[i].Valid()) << modes[i];
    }
    int lit = 0;
    int differing = 0;
    for (int y = 0; y < size.y; ++y)
        for (int x = 0; x < size.x; ++x)
        {
            const int slice = Brightest(pictures[0], x, y, x + 1, y + 1);
            lit += slice > 20 ? 1 : 0;
            differing += std::abs(slice - Brightest(pictures[1], x, y, x + 1, y + 1)) > 30 ? 1 : 0;
        }
    EXPECT_GT(FindBrightArea(pictures[0]).brightest, 80);
    EXPECT_GT(lit, size.x * size.y / 10) << "the planes cover a good part of the picture";
    EXPECT_GT(differing, size.x * size.y / 20) << "the slices are not the projection";
    // Outside the volume's box the background stays empty.
    for (const auto& [x, y] : {std::pair{0, 110}, {150, 110}, {0, 0}, {150, 0}})
        EXPECT_LT(Brightest(pictures[0], x, y, x + 10, y + 10), 10) << "corner " << x << ", " << y;
}

// The text as a pattern that matches it alone.
std::string Literal(const std::string& text)
{
    return std::regex_replace(text, std::regex(R"([.^$|()\[\]{}*+?\\])"), R"(\$&)");
}

// The lines of standard error that none of the patterns matches whole.
std::string UnexpectedLines(const std::string& text, const std::vector<std::regex>& allowed)
{
    std::istringstream lines(text);
    std::string unexpected;
    for (std::string line; std::getline(lines, line);)
        if (std::none_of(allowed.begin(), allowed.end(), [&](const std::regex& r) { return std::regex_match(line, r); }))
            unexpected += line + "\n";
    return unexpected;
}

// Run as the README's first command runs, on a machine without a sound card or a
// running engine: standard error holds the progress and nothing else. The sound
// devices, the speech recogniser and the script channel are not opened for a picture.
TEST_F(RenderCommandTest, ConvertAndRenderPrintOnlyTheirProgressOnStandardError)
{
    std::string error;
    ASSERT_TRUE(WriteSampleVolume(Path("stack.tif"), glm::ivec3(64, 64, 32), 7, error)) << error;
    ASSERT_EQ(ZvTest::RunZovista(m_dir.Path(), "convert '" + Path("stack.tif") + "' --out '" + Path("projects") +
                                                   "' --name Sample",
                                 true),
              0)
        << ZvTest::ReadFile(m_dir / "errors.txt");
    const std::string converted = ZvTest::ReadFile(m_dir / "errors.txt");
    const std::vector<std::regex> convertLines{
        std::regex("Converting 64 x 64 x 32 voxels, 1 time point\\(s\\), of TIFF into " + Literal(Path("projects/Sample"))),
        std::regex("\\[[#.]{40}\\] +[0-9]+\\.[0-9] %  elapsed [0-9]+:[0-9]{2}:[0-9]{2}  remaining "
                   "([0-9]+:[0-9]{2}:[0-9]{2}|-:--:--)")};
    EXPECT_EQ(UnexpectedLines(converted, convertLines), "") << converted;
    EXPECT_NE(converted.find("100.0 %"), std::string::npos) << converted;
    EXPECT_NE(Log().find("Project      " + Path("projects") + "/Sample"), std::string::npos) << Log();

    ASSERT_EQ(ZvTest::RunZovista(m_dir.Path(),
                                 "render '" + Path("projects/Sample") + "' --out '" + Path("sample.png") +
                                     "' --mode mip --size 160x120",
                                 true),
              0)
        << ZvTest::ReadFile(m_dir / "errors.txt");
    const std::string rendered = ZvTest::ReadFile(m_dir / "errors.txt");
    EXPECT_EQ(rendered, "Opening " + Path("projects/Sample") + " ...\n");
    EXPECT_NE(Log().find("Wrote " + Path("sample.png") + " (160 x 120, mip)"), std::string::npos) << Log();
}

// Every command answers --help with its usage on standard output, as the program's
// own usage says they do, and opens nothing.
TEST_F(RenderCommandTest, EveryCommandAnswersHelpWithItsUsage)
{
    const std::pair<const char*, const char*> commands[] = {
        {"render --help", "usage: zovista render <project> --out <png>"},
        {"room --help", "Usage: zovista room [--name NAME]"},
        {"view -h", "usage: zovista view <project>"},
        {"convert --help", "zovista convert"},
        {"link --help", "zovista link"},
    };
    for (const auto& [command, usage] : commands)
    {
        SCOPED_TRACE(command);
        EXPECT_EQ(ZvTest::RunZovista(m_dir.Path(), command, true), 0);
        EXPECT_NE(Log().find(usage), std::string::npos) << Log();
        const std::string errors = ZvTest::ReadFile(m_dir / "errors.txt");
        EXPECT_EQ(errors.find("unknown option"), std::string::npos) << errors;
    }
}

TEST_F(RenderCommandTest, RefusesWhatIsNotAProjectAndUnknownModes)
{
    boost::filesystem::create_directories(m_dir / "home");
    {
        std::FILE* file = std::fopen(Path("notes.txt").c_str(), "w");
        ASSERT_NE(file, nullptr);
        std::fputs("not a project", file);
        std::fclose(file);
    }
    EXPECT_EQ(Run("render '" + Path("notes.txt") + "' --out '" + Path("x.png") + "'"), 1);
    EXPECT_FALSE(boost::filesystem::exists(Path("x.png")));
    EXPECT_EQ(Run("render '" + Path("notes.txt") + "' --out '" + Path("x.png") + "' --size 0x10"), 1);
    EXPECT_EQ(Run("render --out '" + Path("x.png") + "'"), 1);
    for (const char* memory : {"0", "-5", "lots", "99999999999"})
    {
        EXPECT_EQ(Run("render '" + Path("notes.txt") + "' --out '" + Path("x.png") + "' --memory " + memory), 1);
        EXPECT_NE(Log().find("--memory takes a whole number of MiB, 1 or more"), std::string::npos) << Log();
    }

    // An unknown mode is refused at once, naming the modes, before any window opens;
    // a project that is not there is not announced as shown.
    for (const std::string& command : {"render '" + Path("notes.txt") + "' --out '" + Path("x.png") + "' --mode bogus",
                                      "view '" + Path("notes.txt") + "' --mode bogus"})
    {
        double seconds = 0.0;
        EXPECT_EQ(Timed(command, seconds), 1) << command;
        EXPECT_LT(seconds, 10.0) << command;
        EXPECT_NE(Log().find("unknown render mode \"bogus\"; the modes are emission, mip, surface, cinematic, slice"),
                  std::string::npos)
            << Log();
        EXPECT_EQ(Log().find("Opening"), std::string::npos) << Log();
    }
    EXPECT_EQ(Run("view '" + Path("missing") + "'"), 1);
    EXPECT_EQ(Log().find("Showing"), std::string::npos) << Log();
}

TEST_F(RenderCommandTest, DamagedProjectsEndPromptlyWithWhatCouldBeRead)
{
    boost::filesystem::create_directories(m_dir / "home");
    std::string error;
    ASSERT_TRUE(WriteSampleVolume(Path("stack.tif"), glm::ivec3(64, 64, 32), 7, error)) << error;
    for (const char* name : {"Cut", "Flip"})
        ASSERT_EQ(Run("convert '" + Path("stack.tif") + "' --out '" + Path("projects") + "' --name " + name), 0);
    const auto blockFile = [&](const std::string& name) { return (m_dir / "projects" / name / (name + ".zvg")).string(); };
    // "Promptly" is measured against a sound render on this machine as it is loaded
    // now: a damaged project may not take much longer than a whole picture does.
    double seconds = 0.0;
    ASSERT_EQ(Timed("render '" + Path("projects/Flip") + "' --out '" + Path("sound.png") + "' --size 160x120", seconds),
              0)
        << Log();
    const double promptly = 2.0 * seconds + 5.0;
    std::string bytes = ZvTest::ReadFile(blockFile("Flip"));
    ASSERT_GT(bytes.size(), 64u);
    ASSERT_EQ(bytes.substr(bytes.size() - 4), "INDX");

    // Cut short, the file has no index: the open error, at once.
    boost::filesystem::resize_file(blockFile("Cut"), bytes.size() / 2);
    EXPECT_EQ(Timed("render '" + Path("projects/Cut") + "' --out '" + Path("cut.png") + "' --size 160x120", seconds), 1)
        << Log();
    EXPECT_LT(seconds, promptly);
    EXPECT_NE(Log().find("could not be opened: its conversion did not finish"), std::string::npos) << Log();
    EXPECT_FALSE(boost::filesystem::exists(Path("cut.png")));
    // The window does not stay open on it either.
    EXPECT_EQ(Timed("view '" + Path("projects/Cut") + "'", seconds), 1) << Log();
    EXPECT_LT(seconds, promptly);
    EXPECT_NE(Log().find("zovista view: \"" + Path("projects/Cut") + "\" could not be opened"), std::string::npos)
        << Log();

    // Eight flipped bytes in the record of the last, finest brick (this small
    // project's only one): the project opens, one error line names the brick's node,
    // and as nothing could be read no picture is written.
    const size_t index = static_cast<size_t>(UInt64At(bytes, bytes.size() - 12));
    const uint32_t count = static_cast<uint32_t>(UInt64At(bytes, index + 8) & 0xFFFFFFFFu);
    int node = -1;
    for (uint32_t path = 0; path < count; ++path)
        if (UInt64At(bytes, index + 12 + 8 * size_t(path)) != 0)
            node = int(path);
    ASSERT_GE(node, 0);
    const size_t record = static_cast<size_t>(UInt64At(bytes, index + 12 + 8 * size_t(node)));
    for (size_t i = 20; i < 28; ++i) // the payload's two lengths
        bytes[record + i] = static_cast<char>(bytes[record + i] ^ 0xFF);
    ZvTest::WriteFile(blockFile("Flip"), bytes);
    EXPECT_EQ(Timed("render '" + Path("projects/Flip") + "' --out '" + Path("flip.png") + "' --size 160x120", seconds),
              1)
        << Log();
    EXPECT_LT(seconds, promptly);
    const std::string log = Log();
    const std::string line = "E: The block of node " + std::to_string(node) + ", time point 0";
    const size_t first = log.find(line);
    EXPECT_NE(first, std::string::npos) << log;
    EXPECT_EQ(log.find(line, first + 1), std::string::npos) << log;
    EXPECT_NE(log.find("zovista render: none of the project's blocks could be read"), std::string::npos) << log;
    EXPECT_FALSE(boost::filesystem::exists(Path("flip.png")));
}
} // namespace
