#include "foundation/voxels/j2khelper/j2khelper.h"

#include "foundation/voxels/DICOMFileInfo.h"
#include "foundation/voxels/DICOMSamples.h"
#include "tqframework/logging/Logging.h"

#include <openjpeg.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <stdexcept>
#include <string>

namespace
{
constexpr OPJ_SIZE_T s_streamBufferSize = 0x100000;

// The codestream as the decoder reads it: positions are offsets into the
// caller's buffer, which outlives the decode.
struct MemoryStream
{
    const unsigned char* data = nullptr;
    int64_t length = 0;
    int64_t position = 0;
};

OPJ_SIZE_T ReadMemory(void* buffer, OPJ_SIZE_T count, void* user)
{
    auto* stream = static_cast<MemoryStream*>(user);
    if (stream->position < 0 || stream->position >= stream->length)
        return static_cast<OPJ_SIZE_T>(-1);
    const OPJ_SIZE_T available = static_cast<OPJ_SIZE_T>(stream->length - stream->position);
    const OPJ_SIZE_T n = std::min(count, available);
    if (n == 0)
        return static_cast<OPJ_SIZE_T>(-1);
    std::memcpy(buffer, stream->data + stream->position, n);
    stream->position += static_cast<int64_t>(n);
    return n;
}

OPJ_OFF_T SkipMemory(OPJ_OFF_T count, void* user)
{
    auto* stream = static_cast<MemoryStream*>(user);
    const int64_t target = stream->position + count;
    if (target < 0)
        return -1;
    stream->position = target;
    return count;
}

OPJ_BOOL SeekMemory(OPJ_OFF_T position, void* user)
{
    if (position < 0)
        return OPJ_FALSE;
    static_cast<MemoryStream*>(user)->position = position;
    return OPJ_TRUE;
}

OPJ_SIZE_T WriteNothing(void*, OPJ_SIZE_T, void*)
{
    return 0;
}

void ReleaseNothing(void*)
{
}

// The library's messages are logged as they come. An error is also kept and
// thrown once the failing call has returned: throwing from inside the
// library's callback would leave it half way through its own clean-up.
struct Messages
{
    std::string firstError;
};

void OnInfo(const char* message, void*)
{
    LogMessage(LogInfo, "[INFO] %s", message);
}

void OnWarning(const char* message, void*)
{
    LogMessage(LogWarning, "[WARNING] %s", message);
    ZVLOG_LOCATION();
}

void OnError(const char* message, void* user)
{
    LogMessage(LogError, "[ERROR] %s", message);
    ZVLOG_LOCATION();
    auto* messages = static_cast<Messages*>(user);
    if (messages->firstError.empty())
        messages->firstError = message;
}

struct CodecDeleter
{
    void operator()(opj_codec_t* codec) const { opj_destroy_codec(codec); }
};
struct StreamDeleter
{
    void operator()(opj_stream_t* stream) const { opj_stream_destroy(stream); }
};
struct ImageDeleter
{
    void operator()(opj_image_t* image) const { opj_image_destroy(image); }
};

[[noreturn]] void Fail(const Messages& messages, const char* fallback)
{
    throw std::logic_error(messages.firstError.empty() ? std::string(fallback) : messages.firstError);
}

void CopyImage(const opj_image_t& image, DICOMDescription& description, DICOMFileInfo& info)
{
    const OPJ_UINT32 components = image.numcomps;
    if (components == 0 || !image.comps)
        return;
    const opj_image_comp_t& first = image.comps[0];
    for (OPJ_UINT32 c = 1; c < components; ++c)
        if (image.comps[c].w != first.w || image.comps[c].h != first.h || image.comps[c].prec != first.prec)
            throw std::logic_error("Components have different sizes or precisions.");
    for (OPJ_UINT32 c = 0; c < components; ++c)
        if (!image.comps[c].data)
            throw std::logic_error("[ERROR] openjpeg - failed to decode image");

    const int precision = static_cast<int>(first.prec);
    const bool wide = precision > 8 && precision <= 16;
    const float factor = wide ? DICOMSamples::ScaleFor16Bit(precision) : 1.0f;
    const int channels = static_cast<int>(std::min<OPJ_UINT32>(components, 4));
    const uint64_t pixels = static_cast<uint64_t>(first.w) * first.h;
    const uint64_t sampleBytes = wide ? 2 : 1;
    const uint64_t bytes = pixels * channels * sampleBytes;
    if (first.w > static_cast<OPJ_UINT32>(std::numeric_limits<int32_t>::max()) ||
        first.h > static_cast<OPJ_UINT32>(std::numeric_limits<int32_t>::max()) ||
        bytes > std::numeric_limits<uint32_t>::max())
        throw std::logic_error("[ERROR] openjpeg - image too large");

    info.m_fWindowCenter = (info.m_fWindowCenter - info.m_fBias) * DICOMSamples::InverseSlope(info.m_fScale);
    info.m_fWindowWidth = info.m_fWindowWidth * DICOMSamples::InverseSlope(info.m_fScale);

    std::unique_ptr<unsigned char[]> buffer(new unsigned char[bytes]);
    const bool isSigned = first.sgnd != 0;
    int32_t minimum = 0;
    if (wide)
    {
        auto* samples = reinterpret_cast<uint16_t*>(buffer.get());
        for (uint64_t i = 0; i < pixels; ++i)
            for (int c = 0; c < channels; ++c)
            {
                double value = std::trunc(static_cast<double>(image.comps[c].data[i]) * factor);
                // Keep scaled values inside the 16-bit range of their kind.
                value = isSigned ? std::clamp(value, -32768.0, 32767.0) : std::clamp(value, 0.0, 65535.0);
                const int32_t sample = static_cast<int32_t>(value);
                samples[i * channels + c] = static_cast<uint16_t>(sample);
                minimum = std::min(minimum, sample);
            }
        if (isSigned && minimum < 0)
            for (uint64_t i = 0; i < pixels * channels; ++i)
                samples[i] = static_cast<uint16_t>(static_cast<int16_t>(samples[i]) - minimum);
    }
    else
    {
        unsigned char* samples = buffer.get();
        for (uint64_t i = 0; i < pixels; ++i)
            for (int c = 0; c < channels; ++c)
            {
                const unsigned char low = static_cast<unsigned char>(image.comps[c].data[i] & 0xFF);
                samples[i * channels + c] = low;
                minimum = std::min<int32_t>(minimum, static_cast<signed char>(low));
            }
        if (isSigned && minimum < 0)
            for (uint64_t i = 0; i < pixels * channels; ++i)
                samples[i] = static_cast<unsigned char>(static_cast<signed char>(samples[i]) - minimum);
    }
    if (!isSigned)
        minimum = 0;

    info.m_fWindowWidth = info.m_fWindowWidth * factor;
    info.m_fWindowCenter = info.m_fWindowCenter * factor - static_cast<float>(minimum);

    description.m_dataType = wide ? ProjectIO::UINT16 : ProjectIO::UINT8;
    description.m_bitDepth = wide ? 16 : 8;
    description.m_width = static_cast<int32_t>(first.w);
    description.m_height = static_cast<int32_t>(first.h);
    description.m_channels = static_cast<ProjectIO::Channels>(channels);
    description.m_colorchannels = static_cast<uint16_t>(channels);
    description.m_pData = buffer.release();
}
} // namespace

DICOMDescription DecodeJ2k(const unsigned char* data, size_t length, DICOMFileInfo& info)
{
    if (!data)
        throw std::logic_error("input data is null");

    opj_dparameters_t parameters;
    opj_set_default_decoder_parameters(&parameters);
    parameters.decod_format = 0; // a raw codestream

    MemoryStream memory{data, static_cast<int64_t>(length), 0};
    std::unique_ptr<opj_stream_t, StreamDeleter> stream(opj_stream_create(s_streamBufferSize, OPJ_TRUE));
    if (!stream)
        throw std::logic_error("fail to ceate stream:opj_stream_create");
    opj_stream_set_user_data(stream.get(), &memory, ReleaseNothing);
    opj_stream_set_user_data_length(stream.get(), static_cast<OPJ_UINT64>(length));
    opj_stream_set_read_function(stream.get(), ReadMemory);
    opj_stream_set_write_function(stream.get(), WriteNothing);
    opj_stream_set_skip_function(stream.get(), SkipMemory);
    opj_stream_set_seek_function(stream.get(), SeekMemory);

    if (parameters.decod_format != 0)
        throw std::logic_error("invalid decod_format");
    std::unique_ptr<opj_codec_t, CodecDeleter> codec(opj_create_decompress(OPJ_CODEC_J2K));
    if (!codec)
        throw std::logic_error("invalid decod_format");
    Messages messages;
    opj_set_info_handler(codec.get(), OnInfo, &messages);
    opj_set_warning_handler(codec.get(), OnWarning, &messages);
    opj_set_error_handler(codec.get(), OnError, &messages);

    if (!opj_setup_decoder(codec.get(), &parameters))
        Fail(messages, "[ERROR] openjpeg - failed to setup the decoder");
    opj_image_t* header = nullptr;
    const bool haveHeader = opj_read_header(stream.get(), codec.get(), &header);
    std::unique_ptr<opj_image_t, ImageDeleter> image(header);
    if (!haveHeader)
        Fail(messages, "[ERROR] openjpeg - failed to read the header");

    if (parameters.nb_tile_to_decode)
    {
        if (!opj_get_decoded_tile(codec.get(), stream.get(), image.get(), parameters.tile_index))
            Fail(messages, "[ERROR] openjpeg - failed to decode tile");
    }
    else if (!opj_decode(codec.get(), stream.get(), image.get()) || !opj_end_decompress(codec.get(), stream.get()))
        Fail(messages, "[ERROR] openjpeg - failed to decode image");
    codec.reset();

    DICOMDescription description;
    CopyImage(*image, description, info);
    return description;
}
