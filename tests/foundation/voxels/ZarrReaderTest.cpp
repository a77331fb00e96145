#include "FormatTestWriters.h"
#include "foundation/voxels/raster/RasterTestSupport.h"
#include "foundation/voxels/raster/RasterTypes.h"

#include "foundation/voxels/ZarrReader.h"
#include "support/LogCapture.h"
#include "support/TempDir.h"

#include <blosc.h>
#include <boost/filesystem/operations.hpp>
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>

using namespace ZvTest;

namespace
{
// OME attributes over the axes (name:type pairs), the channel labels and a scale
// of the first dataset.
std::string Attributes(const std::vector<std::pair<std::string, std::string>>& axes,
                       const std::vector<std::string>& labels, const std::string& scale = "",
                       const std::string& xUnit = "")
{
    std::string json = "{\"multiscales\": [{\"version\": \"0.4\", \"axes\": [";
    for (size_t i = 0; i < axes.size(); ++i)
    {
        json += (i ? ", " : "") + std::string("{\"name\": \"") + axes[i].first + "\", \"type\": \"" + axes[i].second +
                "\"";
        if (i + 1 == axes.size() && !xUnit.empty())
            json += ", \"unit\": \"" + xUnit + "\"";
        json += "}";
    }
    json += "], \"datasets\": [{\"path\": \"0\"";
    if (!scale.empty())
        json += ", \"coordinateTransformations\": [{\"type\": \"scale\", \"scale\": " + scale + "}]";
    json += "}]}], \"omero\": {\"channels\": [";
    for (size_t i = 0; i < labels.size(); ++i)
        json += (i ? ", " : "") + std::string("{\"label\": \"") + labels[i] + "\"}";
    return json + "]}}";
}

const std::vector<std::pair<std::string, std::string>> kCZYX = {
    {"c", "channel"}, {"z", "space"}, {"y", "space"}, {"x", "space"}};
const std::vector<std::pair<std::string, std::string>> kTCZYX = {
    {"t", "time"}, {"c", "channel"}, {"z", "space"}, {"y", "space"}, {"x", "space"}};
const std::vector<std::pair<std::string, std::string>> kZYX = {{"z", "space"}, {"y", "space"}, {"x", "space"}};

class ZarrReaderTest : public ::testing::Test
{
protected:
    std::string Store(const ZarrStore& store, const std::function<uint32_t(const std::vector<int64_t>&)>& value,
                      const std::function<bool(const std::vector<int64_t>&)>& omit = {})
    {
        const auto folder = m_dir / ("store" + std::to_string(m_count++) + ".zarr");
        WriteZarr(folder, store, value, omit);
        return (folder / ".zattrs").string();
    }

    TempDir m_dir;
    int m_count = 0;
};

// Sample value of the last four indices (c or t, z, y, x).
uint32_t Code(const std::vector<int64_t>& i)
{
    const size_t k = i.size();
    uint32_t v = static_cast<uint32_t>(100 * i[k - 3] + 10 * i[k - 2] + i[k - 1]);
    if (k > 3)
        v += static_cast<uint32_t>(1000 * i[k - 4]);
    if (k > 4)
        v += static_cast<uint32_t>(10000 * i[k - 5]);
    return v;
}
} // namespace

TEST_F(ZarrReaderTest, ChannelsOfAStoreReadByTheirNumbers)
{
    for (bool blosc : {true, false})
    {
        ZarrStore store;
        store.zattrs = Attributes(kCZYX, {"DAPI", "GFP", "RFP"}, "[1, 0.5, 0.2, 0.2]", "micrometer");
        store.shape = {3, 2, 4, 5};
        store.chunks = {1, 1, 2, 2};
        store.blosc = blosc;
        ZarrReader reader;
        ASSERT_TRUE(reader.OpenFile(Store(store, Code)));
        EXPECT_EQ(reader.GetSize(), glm::ivec3(5, 4, 2));
        EXPECT_EQ(reader.GetFrameCount(), 1);
        EXPECT_EQ(reader.GetChannelsCount(), 3);
        EXPECT_EQ(reader.GetDataType(), ProjectIO::UINT16);
        EXPECT_EQ(reader.GetChannelNames(), (std::vector<std::string>{"DAPI", "GFP", "RFP"}));
        EXPECT_NEAR(reader.GetVoxelDimensions().x, 0.2f, 1e-6f);
        EXPECT_NEAR(reader.GetVoxelDimensions().y, 0.2f, 1e-6f);
        EXPECT_NEAR(reader.GetVoxelDimensions().z, 0.5f, 1e-6f);
        EXPECT_EQ(reader.GetVoxelUnit(), "\xB5m");
        EXPECT_FALSE(reader.HasSupportOfArbitraryReads());

        reader.SetIncludedChannels({0, 2});
        EXPECT_EQ(reader.GetChannelsCount(), 2);
        const Raster two = reader.ReadBlock({1, 1, 1}, {3, 2, 1}, 0);
        ASSERT_EQ(two.GetDataType(), Raster::RG16);
        std::vector<uint16_t> expected;
        for (int y = 1; y < 3; ++y)
            for (int x = 1; x < 4; ++x)
                expected.insert(expected.end(), {uint16_t(100 + 10 * y + x), uint16_t(2100 + 10 * y + x)});
        EXPECT_EQ(Samples<uint16_t>(two), expected) << blosc;

        // One channel of several: its chunks still lie under its channel number.
        reader.SetIncludedChannels({1});
        EXPECT_EQ(Samples<uint16_t>(reader.ReadBlock({4, 3, 0}, {1, 1, 1}, 0)), (std::vector<uint16_t>{1034}));
        EXPECT_EQ(reader.GetChannelNames().size(), 3u);
    }
}

TEST_F(ZarrReaderTest, TimePointsSelectTheirChunks)
{
    struct Case
    {
        std::string name;
        std::vector<int64_t> chunks;
        std::string separator;
    };
    const std::vector<Case> cases = {
        {"one time point per chunk", {1, 1, 1, 2, 2}, "/"},
        {"two time points and two channels per chunk", {2, 2, 1, 2, 2}, "/"},
        {"flat keys", {1, 1, 1, 2, 2}, "."},
        {"no separator member: flat keys", {1, 1, 1, 2, 2}, ""},
    };
    for (const Case& c : cases)
    {
        ZarrStore store;
        store.zattrs = Attributes(kTCZYX, {"a", "b"});
        store.shape = {5, 2, 2, 3, 3};
        store.chunks = c.chunks;
        store.separator = c.separator;
        store.dtype = "<u4";
        ZarrReader reader;
        ASSERT_TRUE(reader.OpenFile(Store(store, Code))) << c.name;
        EXPECT_EQ(reader.GetFrameCount(), 5) << c.name;
        EXPECT_EQ(reader.GetDataType(), ProjectIO::UINT32);
        reader.SetIncludedChannels({1});
        EXPECT_EQ(Samples<uint32_t>(reader.ReadBlock({2, 1, 1}, {1, 2, 1}, 3)),
                  (std::vector<uint32_t>{31112, 31122}))
            << c.name;
    }
    // Frame 3 of the nested store is under 0/3; the store without a separator
    // member keeps its chunks in flat files.
    EXPECT_TRUE(boost::filesystem::is_directory(m_dir / "store0.zarr" / "0" / "3"));
    EXPECT_TRUE(boost::filesystem::is_regular_file(m_dir / "store3.zarr" / "0" / "3.1.0.0.1"));
}

TEST_F(ZarrReaderTest, BlocksCutAcrossChunks)
{
    {
        // The edge chunk of a 1000-wide array stores 256 columns; what it holds past
        // the array's end reaches the block too.
        ZarrStore store;
        store.zattrs = Attributes(kZYX, {"only"});
        store.shape = {1, 1, 1000};
        store.chunks = {1, 1, 256};
        ZarrReader reader;
        ASSERT_TRUE(reader.OpenFile(Store(store, [](const std::vector<int64_t>& i) {
            return i[2] < 1000 ? uint32_t(i[2]) : uint32_t(60000 + i[2] - 1000);
        })));
        std::vector<uint16_t> expected;
        for (int x = 960; x < 1024; ++x)
            expected.push_back(x < 1000 ? uint16_t(x) : uint16_t(60000 + x - 1000));
        EXPECT_EQ(Samples<uint16_t>(reader.ReadBlock({960, 0, 0}, {64, 1, 1}, 0)), expected);
    }
    {
        ZarrStore store;
        store.zattrs = Attributes(kZYX, {"only"});
        store.shape = {3, 2, 300};
        store.chunks = {2, 2, 64};
        ZarrReader reader;
        ASSERT_TRUE(reader.OpenFile(Store(store, [](const std::vector<int64_t>& i) {
            return uint32_t(i[0] * 1000 + i[1] * 500 + i[2]);
        })));
        EXPECT_TRUE(reader.HasSupportOfArbitraryReads());
        const Raster block = reader.ReadBlock({100, 0, 1}, {64, 2, 2}, 0);
        std::vector<uint16_t> expected;
        for (int z = 1; z < 3; ++z)
            for (int y = 0; y < 2; ++y)
                for (int x = 100; x < 164; ++x)
                    expected.push_back(uint16_t(z * 1000 + y * 500 + x));
        EXPECT_EQ(Samples<uint16_t>(block), expected);
    }
    {
        // Rows of 7 bytes land at the padded stride of 8.
        ZarrStore store;
        store.zattrs = Attributes(kZYX, {"only"});
        store.shape = {2, 3, 7};
        store.chunks = {1, 3, 7};
        store.dtype = "|u1";
        store.blosc = false;
        ZarrReader reader;
        ASSERT_TRUE(reader.OpenFile(Store(store, [](const std::vector<int64_t>& i) { return uint32_t(Code(i)); })));
        EXPECT_EQ(reader.GetDataType(), ProjectIO::UINT8);
        const Raster block = reader.ReadBlock({0, 0, 0}, {7, 3, 2}, 0);
        std::vector<uint8_t> expected;
        for (int z = 0; z < 2; ++z)
            for (int y = 0; y < 3; ++y)
                for (int x = 0; x < 7; ++x)
                    expected.push_back(uint8_t(100 * z + 10 * y + x));
        EXPECT_EQ(Samples<uint8_t>(block), expected);
        EXPECT_EQ(block.GetScanLineSizeAligned(), 8u);
    }
}

TEST_F(ZarrReaderTest, MissingChunksReadAsTheFillValue)
{
    ZarrStore store;
    store.zattrs = Attributes(kZYX, {"only"});
    store.shape = {1, 2, 4};
    store.chunks = {1, 2, 2};
    store.fillValue = 7;
    ZarrReader reader;
    ASSERT_TRUE(reader.OpenFile(Store(store, Code, [](const std::vector<int64_t>& chunk) { return chunk[2] == 1; })));
    EXPECT_EQ(Samples<uint16_t>(reader.ReadBlock({0, 0, 0}, {4, 2, 1}, 0)),
              (std::vector<uint16_t>{0, 1, 7, 7, 10, 11, 7, 7}));
}

// Only a chunk the store leaves out is the fill value: one that is there but can
// not be read or decoded fails the whole block, so damage never reads as zeros.
TEST_F(ZarrReaderTest, DamagedChunksFailTheRead)
{
    struct Case
    {
        std::string name;
        bool blosc;
        std::function<void(const boost::filesystem::path&)> damage;
        std::string message;
    };
    const Bytes otherBlosc = [] {
        // One sample where the chunk holds two: small enough to pass the size check.
        const uint16_t samples[1] = {1};
        Bytes b(sizeof(samples) + BLOSC_MAX_OVERHEAD);
        b.resize(static_cast<size_t>(
            blosc_compress_ctx(5, 1, 2, sizeof(samples), samples, b.data(), b.size(), "lz4", 0, 1)));
        return b;
    }();
    const std::vector<Case> cases = {
        {"not blosc", true, [](const auto& p) { WriteBytes(p, Bytes(17, 0xA5)); }, "is not a blosc chunk"},
        {"blosc of another size", true, [&](const auto& p) { WriteBytes(p, otherBlosc); }, "is not a blosc chunk"},
        {"raw and short", false, [](const auto& p) { WriteBytes(p, {5, 0, 6}); }, "holds 3 bytes, not the 4"},
        {"raw and long", false, [](const auto& p) { WriteBytes(p, Bytes(5, 1)); }, "holds 5 bytes, not the 4"},
        {"too large for any chunk", true, [](const auto& p) { WriteBytes(p, Bytes(400, 1)); }, "is larger than"},
        {"a folder", true,
         [](const auto& p) {
             boost::filesystem::remove(p);
             boost::filesystem::create_directories(p / "x");
         },
         "can not be opened"},
    };
    for (const Case& c : cases)
    {
        ZarrStore store;
        store.zattrs = Attributes(kZYX, {"only"});
        store.shape = {1, 1, 4};
        store.chunks = {1, 1, 2};
        store.blosc = c.blosc;
        const std::string path = Store(store, Code);
        c.damage(boost::filesystem::path(path).parent_path() / "0" / "0" / "0" / "1");
        ZarrReader reader;
        ASSERT_TRUE(reader.OpenFile(path)) << c.name;
        LogCapture log;
        EXPECT_FALSE(reader.ReadBlock({0, 0, 0}, {4, 1, 1}, 0).Valid()) << c.name;
        EXPECT_TRUE(log.Contains("E: Zarr chunk") && log.Contains(c.message)) << c.name << log.Text();
        // Blocks that do not touch the damaged chunk still read.
        EXPECT_EQ(Samples<uint16_t>(reader.ReadBlock({0, 0, 0}, {2, 1, 1}, 0)), (std::vector<uint16_t>{0, 1}))
            << c.name;
    }
}

TEST_F(ZarrReaderTest, StoresTheReaderCanNotReadAreRefused)
{
    struct Case
    {
        std::string name;
        std::vector<std::pair<std::string, std::string>> axes;
        std::vector<int64_t> shape;
        std::vector<int64_t> chunks;
        std::string dtype;
        std::string edit; // replaces the compressor member of ".zarray"
    };
    const std::vector<Case> cases = {
        {"float samples", kZYX, {1, 2, 2}, {1, 2, 2}, "<f4", ""},
        {"signed samples", kZYX, {1, 2, 2}, {1, 2, 2}, "<i2", ""},
        {"big-endian samples", kZYX, {1, 2, 2}, {1, 2, 2}, ">u2", ""},
        {"two axes", {{"y", "space"}, {"x", "space"}}, {2, 2}, {2, 2}, "<u2", ""},
        {"chunk size 0", kZYX, {1, 2, 2}, {1, 0, 2}, "<u2", ""},
        {"axes and shape differ", kCZYX, {1, 2, 2}, {1, 2, 2}, "<u2", ""},
        {"zlib chunks", kZYX, {1, 2, 2}, {1, 2, 2}, "<u2", "{\"id\": \"zlib\", \"level\": 1}"},
    };
    for (const Case& c : cases)
    {
        const auto folder = m_dir / ("refused" + std::to_string(m_count++));
        boost::filesystem::create_directories(folder / "0");
        std::ofstream((folder / ".zattrs").string()) << Attributes(c.axes, {"a"});
        auto list = [](const std::vector<int64_t>& v) {
            std::string s = "[";
            for (size_t i = 0; i < v.size(); ++i)
                s += (i ? "," : "") + std::to_string(v[i]);
            return s + "]";
        };
        std::ofstream((folder / "0" / ".zarray").string())
            << "{\"zarr_format\": 2, \"shape\": " << list(c.shape) << ", \"chunks\": " << list(c.chunks)
            << ", \"dtype\": \"" << c.dtype << "\", \"compressor\": " << (c.edit.empty() ? "null" : c.edit)
            << ", \"fill_value\": 0, \"order\": \"C\", \"filters\": null}";
        LogCapture log;
        ZarrReader reader;
        EXPECT_FALSE(reader.OpenFile((folder / ".zattrs").string())) << c.name;
        EXPECT_TRUE(log.Contains("E: Can not read the Zarr store")) << c.name << log.Text();
    }

    // Missing files: false; the group's values read before the array stay.
    ZarrReader reader;
    EXPECT_FALSE(reader.OpenFile((m_dir / "none" / ".zattrs").string()));
    const auto folder = m_dir / "noarray";
    boost::filesystem::create_directories(folder);
    std::ofstream((folder / ".zattrs").string()) << Attributes(kCZYX, {"x", "y"});
    EXPECT_FALSE(reader.OpenFile((folder / ".zattrs").string()));
    EXPECT_EQ(reader.GetChannelNames(), (std::vector<std::string>{"x", "y"}));
    EXPECT_EQ(reader.GetSize(), glm::ivec3(0));

    // Metadata nested deeper than the JSON parser goes: refused like any other.
    for (const char* file : {".zattrs", "0/.zarray"})
    {
        const auto deep = m_dir / ("deep" + std::to_string(m_count++));
        boost::filesystem::create_directories(deep / "0");
        std::ofstream((deep / ".zattrs").string()) << Attributes(kZYX, {"a"});
        std::ofstream((deep / "0" / ".zarray").string()) << "{}";
        std::ofstream((deep / file).string()) << std::string(1008, '[');
        ZarrReader nested;
        EXPECT_FALSE(nested.OpenFile((deep / ".zattrs").string())) << file;
    }

    DataProvider provider = OpenZarr((m_dir / "none" / ".zattrs").string());
    EXPECT_TRUE(provider.Valid());
    EXPECT_EQ(provider.GetSize(), glm::ivec3(0));
}

TEST_F(ZarrReaderTest, StoreWrittenByPythonZarr)
{
    const auto folder = m_dir / "python.zarr";
    const auto script = m_dir / "write.py";
    std::ofstream(script.string()) << R"(import json, sys
import numpy as np
import zarr
from numcodecs import Blosc
root = sys.argv[1]
group = zarr.open_group(zarr.NestedDirectoryStore(root), mode="w")
t, c, z, y, x = np.indices((2, 3, 4, 5, 70))
data = (t * 10000 + c * 1000 + z * 100 + y * 10 + x).astype("<u2")
group.create_dataset("0", data=data, chunks=(1, 1, 2, 5, 32), compressor=Blosc(cname="zstd", clevel=3, shuffle=Blosc.BITSHUFFLE))
group.attrs["multiscales"] = [{"version": "0.4", "axes": [
    {"name": "t", "type": "time"}, {"name": "c", "type": "channel"},
    {"name": "z", "type": "space", "unit": "micrometer"}, {"name": "y", "type": "space", "unit": "micrometer"},
    {"name": "x", "type": "space", "unit": "micrometer"}],
    "datasets": [{"path": "0", "coordinateTransformations": [{"type": "scale", "scale": [1, 1, 2.0, 0.25, 0.25]}]}]}]
group.attrs["omero"] = {"channels": [{"label": "red"}, {"label": "green"}, {"label": "blue"}]}
)";
    const std::string command = std::string(ZV_PYTHON) + " " + script.string() + " " + folder.string();
    ASSERT_EQ(std::system(command.c_str()), 0) << command;

    ZarrReader reader;
    ASSERT_TRUE(reader.OpenFile((folder / ".zattrs").string()));
    EXPECT_EQ(reader.GetSize(), glm::ivec3(70, 5, 4));
    EXPECT_EQ(reader.GetFrameCount(), 2);
    EXPECT_EQ(reader.GetChannelNames(), (std::vector<std::string>{"red", "green", "blue"}));
    EXPECT_EQ(reader.GetVoxelDimensions(), glm::vec3(0.25f, 0.25f, 2.0f));
    EXPECT_TRUE(reader.HasSupportOfArbitraryReads());
    reader.SetIncludedChannels({2, 1, 0});
    const Raster block = reader.ReadBlock({30, 1, 1}, {40, 3, 3}, 1);
    ASSERT_EQ(block.GetDataType(), Raster::RGB16);
    std::vector<uint16_t> expected;
    for (int z = 1; z < 4; ++z)
        for (int y = 1; y < 4; ++y)
            for (int x = 30; x < 70; ++x)
                for (int c : {2, 1, 0})
                    expected.push_back(uint16_t(10000 + c * 1000 + z * 100 + y * 10 + x));
    EXPECT_EQ(Samples<uint16_t>(block), expected);
}

// Stores as Python's zarr writes them: with its default settings (flat keys, no
// separator member, its own chunking), with nested keys, raw, with and without
// channel and time axes, and with partial chunks at every edge. Each store's
// array is also written raw, and every channel of every time point reads equal.
TEST_F(ZarrReaderTest, StoresWrittenByPythonZarrReadEqualTheirArrays)
{
    const auto script = m_dir / "stores.py";
    std::ofstream(script.string()) << R"(import sys
import numpy as np
import zarr
root = sys.argv[1]
rng = np.random.default_rng(7)
def store(name, axes, shape, dtype, nested=False, **options):
    data = rng.integers(0, np.iinfo(dtype).max, shape, dtype=dtype, endpoint=True)
    path = root + "/" + name + ".zarr"
    group = zarr.open_group(zarr.NestedDirectoryStore(path) if nested else path, mode="w")
    group.create_dataset("0", data=data, **options)
    kinds = {"t": "time", "c": "channel"}
    group.attrs["multiscales"] = [{"version": "0.4", "datasets": [{"path": "0"}],
                                   "axes": [{"name": a, "type": kinds.get(a, "space")} for a in axes]}]
    data.tofile(root + "/" + name + ".raw")
store("default", "zyx", (9, 30, 40), "<u2")
store("zyx", "zyx", (5, 7, 70), "<u2", chunks=(2, 3, 32))
store("czyx", "czyx", (2, 5, 7, 70), "|u1", chunks=(1, 2, 3, 32))
store("tczyx", "tczyx", (3, 2, 4, 5, 33), "<u4", chunks=(2, 1, 3, 2, 16))
store("tzyx-raw", "tzyx", (2, 3, 6, 10), "<u2", chunks=(1, 2, 4, 4), compressor=None)
store("nested", "czyx", (3, 4, 6, 20), "<u2", nested=True, chunks=(2, 3, 4, 8))
store("separator", "tczyx", (2, 1, 3, 5, 9), "|u1", chunks=(1, 1, 2, 2, 4), dimension_separator="/")
)";
    const std::string command = std::string(ZV_PYTHON) + " " + script.string() + " " + m_dir.Path().string();
    ASSERT_EQ(std::system(command.c_str()), 0) << command;

    struct Case
    {
        std::string name;
        int frames;
        int channels;
        glm::ivec3 size;
        ProjectIO::DataType type;
    };
    const std::vector<Case> cases = {
        {"default", 1, 1, {40, 30, 9}, ProjectIO::UINT16},
        {"zyx", 1, 1, {70, 7, 5}, ProjectIO::UINT16},
        {"czyx", 1, 2, {70, 7, 5}, ProjectIO::UINT8},
        {"tczyx", 3, 2, {33, 5, 4}, ProjectIO::UINT32},
        {"tzyx-raw", 2, 1, {10, 6, 3}, ProjectIO::UINT16},
        {"nested", 1, 3, {20, 6, 4}, ProjectIO::UINT16},
        {"separator", 2, 1, {9, 5, 3}, ProjectIO::UINT8},
    };
    for (const Case& c : cases)
    {
        ZarrReader reader;
        ASSERT_TRUE(reader.OpenFile((m_dir / (c.name + ".zarr") / ".zattrs").string())) << c.name;
        EXPECT_EQ(reader.GetSize(), c.size) << c.name;
        EXPECT_EQ(reader.GetFrameCount(), c.frames) << c.name;
        EXPECT_EQ(static_cast<int>(reader.GetChannelsCount()), c.channels) << c.name;
        ASSERT_EQ(reader.GetDataType(), c.type) << c.name;

        std::ifstream rawFile((m_dir / (c.name + ".raw")).string(), std::ios::binary);
        const Bytes raw((std::istreambuf_iterator<char>(rawFile)), std::istreambuf_iterator<char>());
        const size_t volumeBytes = size_t(c.size.x) * c.size.y * c.size.z * RasterTypes::SampleBytes(c.type);
        ASSERT_EQ(raw.size(), volumeBytes * c.frames * c.channels) << c.name;
        for (int t = 0; t < c.frames; ++t)
            for (int channel = 0; channel < c.channels; ++channel)
            {
                reader.SetIncludedChannels({channel});
                const Raster volume = reader.ReadBlock({0, 0, 0}, c.size, t);
                const size_t from = (size_t(t) * c.channels + channel) * volumeBytes;
                EXPECT_TRUE(RasterBytes(volume) == Bytes(raw.begin() + from, raw.begin() + from + volumeBytes))
                    << c.name << " time point " << t << " channel " << channel;
            }
    }
}
