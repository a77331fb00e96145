#include "foundation/voxels/JPEGReader.h"

#include "foundation/voxels/PlaneLimits.h"

#include <csetjmp>
#include <cstdio>
#include <cstring>

#include <jpeglib.h>
// After jpeglib.h, which it needs.
#include <jerror.h>

namespace
{
struct ErrorManager
{
    jpeg_error_mgr manager;
    std::jmp_buf jump;
    void (*defaultEmit)(j_common_ptr, int) = nullptr;
    // A warning said that some pixels are not the file's: libjpeg goes on with grey
    // rows for a file cut short and with made-up blocks for damaged data.
    bool pixelsLost = false;
};

bool LosesPixels(int code)
{
    return code == JWRN_JPEG_EOF || code == JWRN_HIT_MARKER || code == JWRN_HUFF_BAD_CODE ||
           code == JWRN_MUST_RESYNC || code == JWRN_BOGUS_PROGRESSION;
}
} // namespace

void JPEGReader::ErrorExit(jpeg_common_struct* info)
{
    OutputMsg(info);
    std::longjmp(reinterpret_cast<ErrorManager*>(info->err)->jump, 1);
}

void JPEGReader::EmitMessage(jpeg_common_struct* info, int level)
{
    auto* errors = reinterpret_cast<ErrorManager*>(info->err);
    if (level < 0 && LosesPixels(info->err->msg_code))
        errors->pixelsLost = true;
    errors->defaultEmit(info, level);
}

void JPEGReader::OutputMsg(jpeg_common_struct* info)
{
    char message[JMSG_LENGTH_MAX];
    (*info->err->format_message)(info, message);
    std::fprintf(stderr, "%s\n", message);
}

JPEGReader::Description JPEGReader::ReadJPEG(const std::string& path, bool decodePixels)
{
    Description description;
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file)
        return description;

    jpeg_decompress_struct decoder;
    ErrorManager errors;
    decoder.err = jpeg_std_error(&errors.manager);
    errors.manager.error_exit = ErrorExit;
    errors.manager.output_message = OutputMsg;
    errors.defaultEmit = errors.manager.emit_message;
    errors.manager.emit_message = EmitMessage;
    // Everything with a destructor is built before this point: a jump back skips none.
    if (setjmp(errors.jump))
    {
        jpeg_destroy_decompress(&decoder);
        std::fclose(file);
        return Description();
    }
    jpeg_create_decompress(&decoder);
    jpeg_stdio_src(&decoder, file);
    jpeg_read_header(&decoder, TRUE);
    jpeg_start_decompress(&decoder);

    description.width = decoder.output_width;
    description.height = decoder.output_height;
    description.components = static_cast<uint16_t>(decoder.output_components);
    description.bits = static_cast<uint32_t>(decoder.data_precision);
    description.sampleType = ProjectIO::UINT8;
    description.channels = description.components >= 1 && description.components <= 4 ? description.components : 0;
    const uint64_t rowBytes = uint64_t(description.width) * description.components;
    if (decodePixels && description.channels > 0 && rowBytes * description.height <= kMaxPlaneBytes)
    {
        description.pixels.resize(static_cast<size_t>(rowBytes * description.height));
        while (decoder.output_scanline < decoder.output_height)
        {
            JSAMPROW row = description.pixels.data() + decoder.output_scanline * rowBytes;
            jpeg_read_scanlines(&decoder, &row, 1);
        }
        jpeg_finish_decompress(&decoder);
        if (errors.pixelsLost)
            description.pixels.clear();
    }
    else if (decodePixels)
        description.channels = 0;
    jpeg_destroy_decompress(&decoder);
    std::fclose(file);
    return description;
}

void JPEGReader::OpenFiles(const std::vector<std::string>& paths)
{
    m_stack.Open(paths, &ReadJPEG);
}

Raster JPEGReader::ReadBlock(glm::ivec3 offset, glm::ivec3 size, int /*frame*/)
{
    return m_stack.ReadPlane(offset, size, &ReadJPEG, &Read);
}

void JPEGReader::Read(Raster& raster, const Description& description)
{
    const size_t rowBytes = size_t(description.width) * description.components;
    for (uint32_t y = 0; y < description.height; ++y)
        std::memcpy(raster.GetScanLinePtr(static_cast<int>(y), 0, true), description.pixels.data() + y * rowBytes, rowBytes);
}

DataProvider OpenJPEGs(std::vector<std::string> paths)
{
    auto reader = std::make_shared<JPEGReader>();
    reader->OpenFiles(paths);
    return DataProvider(reader);
}
