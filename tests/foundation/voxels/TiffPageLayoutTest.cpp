#include "foundation/voxels/TiffPageLayout.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
std::string Ome(const std::string& order, int z, int c, int t)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?><OME xmlns=\"http://www.openmicroscopy.org/Schemas/OME/2016-06\">"
           "<Image ID=\"Image:0\"><Pixels ID=\"Pixels:0\" DimensionOrder=\"" +
           order + "\" Type=\"uint16\" SizeX=\"6\" SizeY=\"5\" SizeZ=\"" + std::to_string(z) + "\" SizeC=\"" +
           std::to_string(c) + "\" SizeT=\"" + std::to_string(t) +
           "\"><TiffData IFD=\"0\"/></Pixels></Image>"
           "<Image ID=\"Image:1\"><Pixels DimensionOrder=\"XYZCT\" SizeZ=\"1\" SizeC=\"1\" SizeT=\"1\"/></Image></OME>";
}

struct Probe
{
    uint32_t z, c, t;
    uint64_t page;
};

struct Case
{
    std::string name;
    std::string description;
    uint32_t pages;
    uint16_t samples;
    uint32_t depth;
    uint32_t pageChannels;
    bool channelsAsPages;
    uint32_t frames;
    std::vector<Probe> probes;
    // The description was set aside for the simpler rules.
    bool problem = false;
    // Samples per pixel with the extra ones (0: as many as the colour samples), in
    // planes of their own or not, and how many of them the layout makes channels.
    uint16_t samplesPerPixel = 0;
    bool separatePlanes = false;
    uint32_t sampleChannels = 0;
};
} // namespace

TEST(TiffPageLayoutTest, DescriptionsPlacePagesBySliceChannelAndTimePoint)
{
    const std::vector<Case> cases = {
        {"no description", "", 10, 1, 10, 1, false, 1, {{3, 0, 0, 3}}},
        {"ImageJ slices", "ImageJ=1.11a\nimages=10\nslices=10\n", 10, 1, 10, 1, false, 1, {{9, 0, 0, 9}}},
        {"ImageJ Z-C", "ImageJ=1.11a\nimages=16\nchannels=2\nslices=8\n", 16, 1, 8, 2, true, 1, {{3, 1, 0, 7}}},
        {"ImageJ T-Z", "ImageJ=1.11a\nimages=24\nslices=8\nframes=3\n", 24, 1, 8, 1, false, 3,
         {{0, 0, 1, 8}, {7, 0, 2, 23}}},
        {"ImageJ T-Z-C", "images=48\nchannels=2\nslices=8\nframes=3\n", 48, 1, 8, 2, true, 3,
         {{2, 1, 2, 37}, {0, 1, 0, 1}}},
        {"ImageJ T of RGB pages", "images=3\nframes=3\n", 3, 3, 1, 1, false, 3, {{0, 0, 2, 2}}},
        {"OME XYZCT", Ome("XYZCT", 4, 3, 2), 24, 1, 4, 3, true, 2, {{1, 2, 1, 21}, {3, 0, 0, 3}}},
        {"OME XYCZT", Ome("XYCZT", 4, 3, 1), 12, 1, 4, 3, true, 1, {{1, 2, 0, 5}}},
        {"OME XYTCZ", Ome("XYTCZ", 2, 2, 3), 12, 1, 2, 2, true, 3, {{1, 1, 2, 11}}},
        {"OME RGB samples", Ome("XYCZT", 4, 3, 1), 4, 3, 4, 1, false, 1, {{3, 0, 0, 3}}},
        {"OME one channel", Ome("XYZTC", 5, 1, 2), 10, 1, 5, 1, false, 2, {{4, 0, 1, 9}}},

        // Counts that do not fit the pages: the simpler rules, and a reason.
        {"ImageJ frames, pages missing", "images=24\nslices=8\nframes=3\n", 20, 1, 20, 1, false, 1, {}, true},
        {"ImageJ images not the product", "images=10\nchannels=2\nslices=5\nframes=2\n", 10, 1, 5, 2, true, 1, {},
         true},
        {"ImageJ frames without images", "slices=3\nframes=2\n", 6, 1, 6, 1, false, 1, {}, true},
        {"ImageJ empty count", "images=6\nchannels=\nslices=3\nframes=2\n", 6, 1, 6, 1, false, 1, {}, true},
        {"ImageJ huge counts", "images=8\nchannels=2147483647\nslices=2147483647\nframes=2147483647\n", 8, 1, 8, 1,
         false, 1, {}, true},
        {"ImageJ channels of RGB pages", "images=12\nchannels=2\nslices=2\nframes=3\n", 12, 3, 12, 1, false, 1, {},
         true},
        {"OME planes not the pages", Ome("XYZCT", 4, 3, 1), 10, 1, 10, 1, false, 1, {}, true},
        {"OME unknown order", Ome("XYZZT", 4, 3, 1), 12, 1, 12, 1, false, 1, {}, true},
        {"OME channels not the samples", Ome("XYCZT", 4, 2, 1), 4, 3, 4, 1, false, 1, {}, true},
        {"OME without sizes", "<OME><Image><Pixels DimensionOrder=\"XYZCT\"/></Image></OME>", 3, 1, 3, 1, false, 1,
         {}, true},
        {"OME that is no XML", "<OME><Image><Pixels", 3, 1, 3, 1, false, 1, {}, true},

        // Shapes and axes as Python's tifffile records them, for pages of 6 x 5 pixels.
        {"tifffile Z-C", R"({"axes": "ZCYX", "shape": [4, 2, 5, 6]})", 8, 1, 4, 2, true, 1, {{1, 1, 0, 3}}},
        {"tifffile C-Z", R"({"axes": "CZYX", "shape": [2, 4, 5, 6]})", 8, 1, 4, 2, true, 1, {{1, 1, 0, 5}}},
        {"tifffile T-Z-C", R"({"axes": "TZCYX", "shape": [3, 4, 2, 5, 6]})", 24, 1, 4, 2, true, 3,
         {{2, 1, 2, 21}, {3, 0, 1, 14}}},
        {"tifffile axes of one", R"({"axes": "TZCYX", "shape": [1, 4, 1, 5, 6]})", 4, 1, 4, 1, false, 1,
         {{3, 0, 0, 3}}},
        {"tifffile samples in planes", R"({"axes": "ZCYX", "shape": [4, 3, 5, 6]})", 4, 3, 4, 1, false, 1,
         {{3, 0, 0, 3}}, false, 3, true, 3},
        {"tifffile RGBA samples", R"({"axes": "TZYXC", "shape": [2, 4, 5, 6, 4]})", 8, 3, 4, 1, false, 2,
         {{3, 0, 1, 7}}, false, 4, false, 4},
        {"tifffile without axes", R"({"shape": [4, 2, 5, 6]})", 8, 1, 8, 1, false, 1, {{7, 0, 0, 7}}},
        {"tifffile pages missing", R"({"axes": "ZCYX", "shape": [4, 2, 5, 6]})", 6, 1, 6, 1, false, 1, {}, true},
        {"tifffile other axis", R"({"axes": "QYX", "shape": [3, 5, 6]})", 3, 1, 3, 1, false, 1, {}, true},
        {"tifffile shape unlike the pages", R"({"axes": "ZYXC", "shape": [5, 5, 6, 2]})", 25, 1, 25, 1, false, 1,
         {}, true},
        {"tifffile slices as samples", R"({"axes": "CZYX", "shape": [2, 3, 5, 6]})", 2, 3, 2, 1, false, 1, {}, true,
         3, true},
        {"tifffile channels of RGB pages", R"({"axes": "CZYXS", "shape": [2, 3, 5, 6, 3]})", 6, 3, 6, 1, false, 1,
         {}, true},
    };
    for (const Case& c : cases)
    {
        std::string problem;
        const TiffPageFormat format{c.pages, 6, 5, c.samplesPerPixel != 0 ? c.samplesPerPixel : c.samples, c.samples,
                                    c.separatePlanes};
        const TiffPageLayout layout =
            ReadTiffPageLayout(c.description.empty() ? nullptr : c.description.c_str(), format, problem);
        EXPECT_EQ(layout.depth, c.depth) << c.name;
        EXPECT_EQ(layout.pageChannels, c.pageChannels) << c.name;
        EXPECT_EQ(layout.channelsAsPages, c.channelsAsPages) << c.name;
        EXPECT_EQ(layout.frames, c.frames) << c.name;
        EXPECT_EQ(layout.sampleChannels, c.sampleChannels) << c.name;
        EXPECT_EQ(!problem.empty(), c.problem) << c.name << ": " << problem;
        for (const Probe& p : c.probes)
            EXPECT_EQ(layout.Page(p.z, p.c, p.t), p.page) << c.name << " z " << p.z << " c " << p.c << " t " << p.t;
    }
}
