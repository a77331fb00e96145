#pragma once

#include <boost/filesystem/path.hpp>

#include <cstdint>
#include <functional>
#include <string>
#include <tuple>
#include <vector>

// Small writers of the microscopy and picture formats the stack readers read, so
// that every fixture is made by the test that needs it.
namespace ZvTest
{
using Bytes = std::vector<uint8_t>;

// UTF-16LE without a byte-order mark, as Leica writes its XML.
Bytes Utf16LE(const std::string& ascii);
// Creates the parent folders as needed.
void WriteBytes(const boost::filesystem::path& path, const Bytes& bytes);

struct CziDimension
{
    char letter;
    int32_t start;
    int32_t size;
};

struct CziSubBlock
{
    // The first three are taken as X, Y and Z.
    std::vector<CziDimension> dims;
    // The pixel data as stored, bottom row first.
    Bytes pixels;
    int32_t metadataSize = 0;
    int32_t compression = 0;
    uint8_t pyramidType = 0;
    // Data size written; -1 writes the size of the pixels.
    int64_t dataSize = -1;
};

struct CziFile
{
    std::string xml;
    std::vector<CziSubBlock> subBlocks;
    std::string firstId = "ZISRAWFILE";
    // Positions written into the file header; -1 writes the real ones.
    int64_t directoryPosition = -1;
    int64_t metadataPosition = -1;
    // XML size written into the metadata header; INT32_MIN writes the real one.
    int32_t xmlSize = INT32_MIN;
};

Bytes MakeCZI(const CziFile& spec);

struct LifFile
{
    // The XML text (written as UTF-16LE when utf16 is set).
    std::string xml;
    bool utf16 = true;
    int32_t testValue = 112;
    int version = 2;
    // Memory blocks, empty ones included, in file order.
    std::vector<Bytes> blocks;
};

Bytes MakeLIF(const LifFile& spec);

struct ZarrStore
{
    std::string zattrs;
    std::vector<int64_t> shape;
    std::vector<int64_t> chunks;
    std::string dtype = "<u2";
    bool blosc = true;
    // The separator written into ".zarray" ("" leaves the member out, and the keys
    // are flat).
    std::string separator = "/";
    int fillValue = 0;
};

// Writes ".zattrs", "0/.zarray" and every chunk, full size, with value(index) at each
// array index (called past the array's end too, for the edge chunks). A chunk whose
// chunk index omit() accepts is not written.
void WriteZarr(const boost::filesystem::path& folder, const ZarrStore& store,
               const std::function<uint32_t(const std::vector<int64_t>&)>& value,
               const std::function<bool(const std::vector<int64_t>&)>& omit = {});

// A PNG of the colour type and depth with the given rows, packed as PNG stores them
// (16-bit samples most significant byte first).
void WritePNG(const boost::filesystem::path& path, uint32_t width, uint32_t height, int colourType, int bitDepth,
              const std::vector<Bytes>& rows, const std::vector<std::tuple<uint8_t, uint8_t, uint8_t>>& palette = {});
// A baseline JPEG of 1 (grey) or 3 (RGB) components at the highest quality.
void WriteJPEG(const boost::filesystem::path& path, uint32_t width, uint32_t height, int components,
               const Bytes& pixels);
} // namespace ZvTest
