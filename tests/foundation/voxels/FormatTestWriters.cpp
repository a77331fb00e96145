#include "FormatTestWriters.h"

#include <blosc.h>
#include <jpeglib.h>
#include <png.h>

#include <boost/filesystem/operations.hpp>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <stdexcept>

namespace ZvTest
{
namespace
{
template <typename T>
void Put(Bytes& out, T value)
{
    const auto* p = reinterpret_cast<const uint8_t*>(&value);
    out.insert(out.end(), p, p + sizeof(T));
}

template <typename T>
void PutAt(Bytes& out, size_t offset, T value)
{
    std::memcpy(out.data() + offset, &value, sizeof(T));
}

void SegmentHeader(Bytes& out, const std::string& id, int64_t size)
{
    char name[16] = {};
    std::memcpy(name, id.data(), std::min<size_t>(id.size(), 16));
    out.insert(out.end(), name, name + 16);
    Put<int64_t>(out, size);
    Put<int64_t>(out, size);
}

void DimensionEntries(Bytes& out, const std::vector<CziDimension>& dims)
{
    for (const CziDimension& d : dims)
    {
        char letter[4] = {d.letter, 0, 0, 0};
        out.insert(out.end(), letter, letter + 4);
        Put<int32_t>(out, d.start);
        Put<int32_t>(out, d.size);
        Put<float>(out, static_cast<float>(d.start));
        Put<int32_t>(out, d.size);
    }
}

Bytes EntryFixedPart(const CziSubBlock& block, int64_t position)
{
    Bytes e;
    e.insert(e.end(), {'D', 'V'});
    Put<int32_t>(e, 0);
    Put<int64_t>(e, position);
    Put<int32_t>(e, 0);
    Put<int32_t>(e, block.compression);
    e.push_back(block.pyramidType);
    e.insert(e.end(), 5, 0);
    Put<int32_t>(e, static_cast<int32_t>(block.dims.size()));
    return e;
}
} // namespace

Bytes Utf16LE(const std::string& ascii)
{
    Bytes out;
    for (char c : ascii)
    {
        out.push_back(static_cast<uint8_t>(c));
        out.push_back(0);
    }
    return out;
}

void WriteBytes(const boost::filesystem::path& path, const Bytes& bytes)
{
    boost::filesystem::create_directories(path.parent_path());
    std::ofstream file(path.string(), std::ios::binary);
    file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

Bytes MakeCZI(const CziFile& spec)
{
    Bytes out;
    SegmentHeader(out, spec.firstId, 80);
    out.resize(32 + 80, 0);

    std::vector<int64_t> positions;
    for (const CziSubBlock& block : spec.subBlocks)
    {
        positions.push_back(static_cast<int64_t>(out.size()));
        SegmentHeader(out, "ZISRAWSUBBLOCK", 0);
        const size_t data = out.size();
        Put<int32_t>(out, block.metadataSize);
        Put<int32_t>(out, 0);
        Put<int64_t>(out, block.dataSize == -1 ? static_cast<int64_t>(block.pixels.size()) : block.dataSize);
        Bytes fixed = EntryFixedPart(block, positions.back());
        out.insert(out.end(), fixed.begin(), fixed.end());
        DimensionEntries(out, block.dims);
        out.resize(data + 256, 0);
        out.resize(out.size() + static_cast<size_t>(std::max(block.metadataSize, 0)), 'm');
        out.insert(out.end(), block.pixels.begin(), block.pixels.end());
    }

    const int64_t directory = static_cast<int64_t>(out.size());
    SegmentHeader(out, "ZISRAWDIRECTORY", 0);
    const size_t header = out.size();
    out.resize(header + 128, 0);
    PutAt<uint32_t>(out, header, static_cast<uint32_t>(spec.subBlocks.size()));
    for (size_t i = 0; i < spec.subBlocks.size(); ++i)
    {
        Bytes fixed = EntryFixedPart(spec.subBlocks[i], positions[i]);
        out.insert(out.end(), fixed.begin(), fixed.end());
        DimensionEntries(out, spec.subBlocks[i].dims);
    }

    const int64_t metadata = static_cast<int64_t>(out.size());
    SegmentHeader(out, "ZISRAWMETADATA", 0);
    const size_t metadataHeader = out.size();
    out.resize(metadataHeader + 256, 0);
    PutAt<int32_t>(out, metadataHeader,
                   spec.xmlSize == INT32_MIN ? static_cast<int32_t>(spec.xml.size()) : spec.xmlSize);
    out.insert(out.end(), spec.xml.begin(), spec.xml.end());

    PutAt<int64_t>(out, 32 + 52, spec.directoryPosition < 0 ? directory : spec.directoryPosition);
    PutAt<int64_t>(out, 32 + 60, spec.metadataPosition < 0 ? metadata : spec.metadataPosition);
    return out;
}

Bytes MakeLIF(const LifFile& spec)
{
    const Bytes xml = spec.utf16 ? Utf16LE(spec.xml) : Bytes(spec.xml.begin(), spec.xml.end());
    Bytes out;
    Put<int32_t>(out, spec.testValue);
    Put<int32_t>(out, static_cast<int32_t>(xml.size() + 5));
    out.push_back(0x2A);
    Put<int32_t>(out, static_cast<int32_t>(spec.xml.size()));
    out.insert(out.end(), xml.begin(), xml.end());
    for (size_t i = 0; i < spec.blocks.size(); ++i)
    {
        const Bytes name = Utf16LE("MemBlock_" + std::to_string(i));
        Put<int32_t>(out, 0x70);
        Put<int32_t>(out, 0);
        out.push_back(0x2A);
        if (spec.version == 1)
            Put<uint32_t>(out, static_cast<uint32_t>(spec.blocks[i].size()));
        else
            Put<uint64_t>(out, spec.blocks[i].size());
        out.push_back(0x2A);
        Put<int32_t>(out, static_cast<int32_t>(name.size() / 2));
        out.insert(out.end(), name.begin(), name.end());
        out.insert(out.end(), spec.blocks[i].begin(), spec.blocks[i].end());
    }
    return out;
}

void WriteZarr(const boost::filesystem::path& folder, const ZarrStore& store,
               const std::function<uint32_t(const std::vector<int64_t>&)>& value,
               const std::function<bool(const std::vector<int64_t>&)>& omit)
{
    const size_t k = store.shape.size();
    const int sample = store.dtype == "<u4" ? 4 : store.dtype == "<u2" ? 2 : 1;
    boost::filesystem::create_directories(folder / "0");
    std::ofstream(( folder / ".zattrs").string()) << store.zattrs;

    auto list = [](const std::vector<int64_t>& v) {
        std::string s = "[";
        for (size_t i = 0; i < v.size(); ++i)
            s += (i ? ", " : "") + std::to_string(v[i]);
        return s + "]";
    };
    std::string zarray = "{\"zarr_format\": 2, \"shape\": " + list(store.shape) + ", \"chunks\": " +
                         list(store.chunks) + ", \"dtype\": \"" + store.dtype + "\", \"order\": \"C\", " +
                         "\"fill_value\": " + std::to_string(store.fillValue) + ", \"filters\": null, " +
                         "\"compressor\": " +
                         (store.blosc ? "{\"id\": \"blosc\", \"cname\": \"lz4\", \"clevel\": 5, \"shuffle\": 1, "
                                        "\"blocksize\": 0}"
                                      : "null");
    if (!store.separator.empty())
        zarray += ", \"dimension_separator\": \"" + store.separator + "\"";
    std::ofstream((folder / "0" / ".zarray").string()) << zarray << "}";

    std::vector<int64_t> counts(k);
    int64_t elements = 1;
    for (size_t a = 0; a < k; ++a)
    {
        counts[a] = (store.shape[a] + store.chunks[a] - 1) / store.chunks[a];
        elements *= store.chunks[a];
    }
    std::vector<int64_t> chunk(k, 0);
    while (true)
    {
        if (!omit || !omit(chunk))
        {
            Bytes raw(static_cast<size_t>(elements * sample));
            std::vector<int64_t> local(k, 0), index(k);
            for (int64_t e = 0; e < elements; ++e)
            {
                for (size_t a = 0; a < k; ++a)
                    index[a] = chunk[a] * store.chunks[a] + local[a];
                const uint32_t v = value(index);
                std::memcpy(raw.data() + e * sample, &v, static_cast<size_t>(sample));
                for (size_t a = k; a-- > 0;)
                {
                    if (++local[a] < store.chunks[a])
                        break;
                    local[a] = 0;
                }
            }
            Bytes bytes = raw;
            if (store.blosc)
            {
                bytes.resize(raw.size() + BLOSC_MAX_OVERHEAD);
                const int n = blosc_compress_ctx(5, 1, static_cast<size_t>(sample), raw.size(), raw.data(),
                                                 bytes.data(), bytes.size(), "lz4", 0, 1);
                if (n <= 0)
                    throw std::runtime_error("blosc compression failed");
                bytes.resize(static_cast<size_t>(n));
            }
            boost::filesystem::path path = folder / "0";
            std::string flat;
            for (size_t a = 0; a < k; ++a)
            {
                if (store.separator != "/")
                    flat += (a ? "." : "") + std::to_string(chunk[a]);
                else
                    path /= std::to_string(chunk[a]);
            }
            if (!flat.empty())
                path /= flat;
            WriteBytes(path, bytes);
        }
        size_t a = k;
        while (a-- > 0)
        {
            if (++chunk[a] < counts[a])
                break;
            chunk[a] = 0;
        }
        if (a == static_cast<size_t>(-1))
            break;
    }
}

void WritePNG(const boost::filesystem::path& path, uint32_t width, uint32_t height, int colourType, int bitDepth,
              const std::vector<Bytes>& rows, const std::vector<std::tuple<uint8_t, uint8_t, uint8_t>>& palette)
{
    std::FILE* file = std::fopen(path.string().c_str(), "wb");
    if (!file)
        throw std::runtime_error("can not write " + path.string());
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    if (setjmp(png_jmpbuf(png)))
    {
        png_destroy_write_struct(&png, &info);
        std::fclose(file);
        throw std::runtime_error("PNG writing failed");
    }
    png_init_io(png, file);
    png_set_IHDR(png, info, width, height, bitDepth, colourType, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    std::vector<png_color> entries;
    for (const auto& [r, g, b] : palette)
        entries.push_back(png_color{r, g, b});
    if (!entries.empty())
        png_set_PLTE(png, info, entries.data(), static_cast<int>(entries.size()));
    png_write_info(png, info);
    for (const Bytes& row : rows)
        png_write_row(png, row.data());
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    std::fclose(file);
}

void WriteJPEG(const boost::filesystem::path& path, uint32_t width, uint32_t height, int components,
               const Bytes& pixels)
{
    std::FILE* file = std::fopen(path.string().c_str(), "wb");
    if (!file)
        throw std::runtime_error("can not write " + path.string());
    jpeg_compress_struct encoder;
    jpeg_error_mgr errors;
    encoder.err = jpeg_std_error(&errors);
    jpeg_create_compress(&encoder);
    jpeg_stdio_dest(&encoder, file);
    encoder.image_width = width;
    encoder.image_height = height;
    encoder.input_components = components;
    encoder.in_color_space = components == 1 ? JCS_GRAYSCALE : JCS_RGB;
    jpeg_set_defaults(&encoder);
    jpeg_set_quality(&encoder, 100, TRUE);
    jpeg_start_compress(&encoder, TRUE);
    while (encoder.next_scanline < height)
    {
        JSAMPROW row = const_cast<uint8_t*>(pixels.data()) + encoder.next_scanline * width * components;
        jpeg_write_scanlines(&encoder, &row, 1);
    }
    jpeg_finish_compress(&encoder);
    jpeg_destroy_compress(&encoder);
    std::fclose(file);
}
} // namespace ZvTest
