#include "capture/KeyFrameCaptureReceiver.h"

#include "capture/CaptureHost.h"
#include "configsettings/ConfigManager.h"
#include "tqframework/logging/Logging.h"
#include "tqframework/tqassert.h"
#include "tqframework/tqfilesystem/FileSystem.h"

#include <boost/filesystem/operations.hpp>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/opt.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

#include <algorithm>
#include <cstring>

namespace
{
constexpr int kGroupOfPictures = 10;
// No B-frames: the encoders tuned for zero latency look no frame ahead, which
// B-frames need (the HEVC encoder refuses to open otherwise).
constexpr int kMaxBFrames = 0;
constexpr int64_t kAudioBitRate = 192000;
// To nearest, halfway cases away from zero; the smallest and largest values pass unchanged.
constexpr int kAudioRounding = AV_ROUND_NEAR_INF | AV_ROUND_PASS_MINMAX;

// The user's videos folder (the application's folder among the user's videos), and
// in it a folder named after the one the video lies in, unless that is the
// application's own.
void PrepareVideoFolders(const std::string& name)
{
    const boost::filesystem::path videos = TQ::FileSystem::GetAbsolutePath("", TQ::Location::UserVideos);
    boost::system::error_code error;
    if (!videos.empty() && !boost::filesystem::is_directory(videos, error))
        boost::filesystem::create_directories(videos, error);
    const std::string folder = boost::filesystem::path(name).parent_path().filename().string();
    if (videos.empty() || folder.empty() || folder == "." || folder == ".." || folder == "/" || folder == "Zovista")
        return;
    if (!boost::filesystem::is_directory(videos / folder, error))
        boost::filesystem::create_directory(videos / folder, error);
}

std::string ErrorText(int code)
{
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(code, text, sizeof(text));
    return text;
}
} // namespace

bool KeyFrameCaptureReceiver::UsesHevc(const std::string& captureMode)
{
    return captureMode.compare(0, 6, "Stereo") == 0;
}

int64_t KeyFrameCaptureReceiver::BitRateFromMbps(float mbps)
{
    return int64_t(int32_t(mbps)) * 1000000;
}

KeyFrameCaptureReceiver::KeyFrameCaptureReceiver(const std::string& name, glm::ivec2 size, int32_t durationMs,
                                                 ICaptureHost* host)
    : m_host(host), m_size(size), m_endTime(float(durationMs) * 0.001f)
{
    PrepareVideoFolders(name);
    const int frameRate = ConfigManager::GetIntVariable("captureFrameRate");
    m_ready = SetUp(name + ".mp4", frameRate);
    if (!m_ready)
    {
        LogMessage(LogError, "The video '%s.mp4' cannot be recorded", name.c_str());
        ZVLOG_LOCATION();
    }
}

KeyFrameCaptureReceiver::~KeyFrameCaptureReceiver()
{
    if (m_headerWritten)
    {
        // What the encoders still hold belongs to the video too.
        Drain();
        av_write_trailer(m_output);
    }
    Release();
}

bool KeyFrameCaptureReceiver::SetUp(const std::string& fileName, int frameRate)
{
    if (frameRate <= 0 || m_size.x <= 0 || m_size.y <= 0)
    {
        LogMessage(LogError, "A video of %d x %d pixels at %d frames per second cannot be encoded", m_size.x, m_size.y,
                   frameRate);
        return false;
    }
    m_timeBaseDen = frameRate;

    const AVOutputFormat* outFormat = av_guess_format(nullptr, fileName.c_str(), nullptr);
    ZVASSERT(outFormat != nullptr, "Could not find suitable output format");
    const AVCodecID videoCodecId =
        UsesHevc(ConfigManager::GetStringVariable("videoCaptureMode")) ? AV_CODEC_ID_HEVC : AV_CODEC_ID_H264;
    const AVCodec* videoCodec = avcodec_find_encoder(videoCodecId);
    ZVASSERT(videoCodec != nullptr, "Video codec not found");
    const AVCodec* audioCodec = avcodec_find_encoder(AV_CODEC_ID_AAC);
    ZVASSERT(audioCodec != nullptr, "Audio codec not found");
    if (!outFormat || !videoCodec || !audioCodec)
        return false;

    avformat_alloc_output_context2(&m_output, outFormat, nullptr, fileName.c_str());
    ZVASSERT(m_output != nullptr, "Memory error");
    if (!m_output)
        return false;
    m_videoStream = avformat_new_stream(m_output, nullptr);
    ZVASSERT(m_videoStream != nullptr, "Could not alloc video stream");
    m_audioStream = avformat_new_stream(m_output, nullptr);
    ZVASSERT(m_audioStream != nullptr, "Could not alloc audio stream");
    m_videoCodec = avcodec_alloc_context3(videoCodec);
    m_audioCodec = avcodec_alloc_context3(audioCodec);
    m_packet = av_packet_alloc();
    if (!m_videoStream || !m_audioStream || !m_videoCodec || !m_audioCodec || !m_packet)
        return false;
    m_videoStream->id = int(m_output->nb_streams) - 2;
    m_audioStream->id = int(m_output->nb_streams) - 1;
    if (m_output->oformat->flags & AVFMT_GLOBALHEADER)
    {
        m_videoCodec->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
        m_audioCodec->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    }

    const AVRational timeBase{m_timeBaseNum, m_timeBaseDen};
    m_videoCodec->bit_rate = BitRateFromMbps(ConfigManager::GetFloatVariable("captureBitRateMbps"));
    m_videoCodec->width = m_size.x;
    m_videoCodec->height = m_size.y;
    m_videoStream->time_base = timeBase;
    m_videoCodec->time_base = timeBase;
    m_videoCodec->framerate = AVRational{m_timeBaseDen, m_timeBaseNum};
    m_videoCodec->gop_size = kGroupOfPictures;
    m_videoCodec->pix_fmt = AV_PIX_FMT_YUV420P;
    m_videoCodec->max_b_frames = kMaxBFrames;
    av_opt_set(m_videoCodec->priv_data, "preset", "fast", 0);
    av_opt_set(m_videoCodec->priv_data, "tune", "zerolatency", 0);
    av_opt_set(m_videoCodec->priv_data, "qp", "18", 0);
    int result = avcodec_open2(m_videoCodec, videoCodec, nullptr);
    ZVASSERT(result == 0, "Could not open video codec");
    if (result != 0)
        return false;
    avcodec_parameters_from_context(m_videoStream->codecpar, m_videoCodec);

    // Mono float samples: one plane, the same bytes as the interleaved form.
    m_audioCodec->sample_fmt = AV_SAMPLE_FMT_FLTP;
    m_audioCodec->profile = FF_PROFILE_AAC_LOW;
    const AVChannelLayout mono = AV_CHANNEL_LAYOUT_MONO;
    av_channel_layout_copy(&m_audioCodec->ch_layout, &mono);
    m_audioCodec->sample_rate = kSampleRate;
    m_audioCodec->bit_rate = kAudioBitRate;
    m_audioCodec->strict_std_compliance = FF_COMPLIANCE_EXPERIMENTAL;
    m_audioCodec->time_base = timeBase;
    m_audioStream->time_base = timeBase;
    result = avcodec_open2(m_audioCodec, audioCodec, nullptr);
    ZVASSERT(result == 0, "Could not open audio codec");
    if (result != 0)
        return false;
    avcodec_parameters_from_context(m_audioStream->codecpar, m_audioCodec);

    av_dump_format(m_output, 0, "", 1);
    if (!(m_output->oformat->flags & AVFMT_NOFILE))
    {
        result = avio_open(&m_output->pb, fileName.c_str(), AVIO_FLAG_WRITE);
        ZVASSERT(result == 0, "Cannot open file");
        if (result < 0)
            return false;
        m_fileOpen = true;
    }
    m_output->strict_std_compliance = FF_COMPLIANCE_UNOFFICIAL;
    result = avformat_write_header(m_output, nullptr);
    if (result < 0)
    {
        LogMessage(LogError, "The header of '%s' cannot be written: %s", fileName.c_str(), ErrorText(result).c_str());
        return false;
    }
    m_headerWritten = true;

    m_videoFrame = av_frame_alloc();
    if (!m_videoFrame)
        return false;
    m_videoFrame->format = AV_PIX_FMT_YUV420P;
    m_videoFrame->width = m_size.x;
    m_videoFrame->height = m_size.y;
    if (av_frame_get_buffer(m_videoFrame, 1) < 0)
        return false;

    m_scaler = sws_getContext(m_size.x, m_size.y, AV_PIX_FMT_RGB24, m_size.x, m_size.y, AV_PIX_FMT_YUV420P,
                              SWS_BICUBLIN, nullptr, nullptr, nullptr);
    AVChannelLayout layout = mono;
    if (swr_alloc_set_opts2(&m_resampler, &layout, AV_SAMPLE_FMT_FLTP, kSampleRate, &layout, AV_SAMPLE_FMT_S16,
                            kSampleRate, 0, nullptr) < 0 ||
        swr_init(m_resampler) < 0)
        swr_free(&m_resampler);
    if (!m_scaler || !m_resampler)
        return false;

    m_carry.assign(size_t(m_audioCodec->frame_size) * 2, 0);
    m_audioFrame = av_frame_alloc();
    ZVASSERT(m_audioFrame, "Could not allocate audio frame");
    return m_audioFrame != nullptr && m_audioCodec->frame_size > 0;
}

void KeyFrameCaptureReceiver::Release()
{
    avcodec_free_context(&m_videoCodec);
    avcodec_free_context(&m_audioCodec);
    if (m_fileOpen)
        avio_closep(&m_output->pb);
    av_frame_free(&m_videoFrame);
    av_frame_free(&m_audioFrame);
    av_packet_free(&m_packet);
    sws_freeContext(m_scaler);
    m_scaler = nullptr;
    swr_free(&m_resampler);
    avformat_free_context(m_output);
    m_output = nullptr;
}

void KeyFrameCaptureReceiver::Update(float) {}

bool KeyFrameCaptureReceiver::IsFrameNeeded()
{
    return !m_host || (!m_host->HasSurfacesToLoad() && m_host->IsFirstUserAvatarReady());
}

bool KeyFrameCaptureReceiver::IsDone()
{
    if (!m_ready)
        return true;
    const int32_t frames = m_encodedFrames + m_skippedFrames;
    return m_endTime != kOpenEnded && float(frames) > m_endTime * float(m_timeBaseDen) / float(m_timeBaseNum);
}

float KeyFrameCaptureReceiver::GetNextFrameTime()
{
    const int32_t frames = m_encodedFrames + m_skippedFrames;
    return float(int64_t(frames) * m_timeBaseNum) / float(m_timeBaseDen);
}

void KeyFrameCaptureReceiver::SetEndTime(int32_t seconds)
{
    m_endTime = float(seconds);
}

int64_t KeyFrameCaptureReceiver::GetVideoBitRate() const
{
    return m_videoCodec ? m_videoCodec->bit_rate : 0;
}

std::string KeyFrameCaptureReceiver::GetVideoCodecName() const
{
    return m_videoCodec ? avcodec_get_name(m_videoCodec->codec_id) : std::string();
}

void KeyFrameCaptureReceiver::PushFrame(Raster frame)
{
    if (!frame.Valid())
    {
        ++m_skippedFrames;
        return;
    }
    if (!m_ready)
        return;
    const glm::ivec3 size = frame.GetSize();
    if (frame.GetDataType() != Raster::RGB8 || size.x != m_size.x || size.y != m_size.y || size.z != 1)
    {
        // The picture cannot be laid into this video: its time passes without it.
        LogMessage(LogWarning, "A %d x %d frame does not fit the %d x %d video and was skipped", size.x, size.y,
                   m_size.x, m_size.y);
        ++m_skippedFrames;
        return;
    }
    if (av_frame_make_writable(m_videoFrame) < 0)
        return;
    // The raster's first row is the picture's bottom: start at its last row and walk
    // backwards, so that the video is upright.
    const int stride = int(frame.GetScanLineSizeAligned());
    const uint8_t* source[1] = {frame.GetScanLinePtr(m_size.y - 1, 0, true)};
    const int sourceStride[1] = {-stride};
    sws_scale(m_scaler, source, sourceStride, 0, m_size.y, m_videoFrame->data, m_videoFrame->linesize);
    m_videoFrame->pts = m_encodedFrames;
    if (avcodec_send_frame(m_videoCodec, m_videoFrame) == 0)
        WriteVideoPackets();
    ++m_encodedFrames;
}

void KeyFrameCaptureReceiver::WriteVideoPackets()
{
    while (avcodec_receive_packet(m_videoCodec, m_packet) == 0)
    {
        // Each picture lasts one frame; the container needs it to keep the last one.
        if (m_packet->duration <= 0)
            m_packet->duration = 1;
        av_packet_rescale_ts(m_packet, m_videoCodec->time_base, m_videoStream->time_base);
        m_packet->stream_index = m_videoStream->index;
        const int ret = av_interleaved_write_frame(m_output, m_packet);
        ZVASSERT(ret == 0, "Error writing video frame");
        av_packet_unref(m_packet);
    }
}

void KeyFrameCaptureReceiver::PushAudioBuffer(const char* bytes, int32_t byteCount)
{
    if (!m_ready || !bytes || byteCount <= 0)
        return;
    const int chunk = int(m_carry.size());
    const uint8_t* input = reinterpret_cast<const uint8_t*>(bytes);
    int remaining = byteCount;
    // Bytes carried from the last block are completed to a whole chunk first.
    if (m_carried > 0)
    {
        const int taken = std::min(remaining, chunk - m_carried);
        std::memcpy(m_carry.data() + m_carried, input, size_t(taken));
        m_carried += taken;
        input += taken;
        remaining -= taken;
        if (m_carried < chunk)
            return;
        EncodeAudioChunk(m_carry.data(), chunk);
        m_carried = 0;
    }
    for (; remaining >= chunk; input += chunk, remaining -= chunk)
        EncodeAudioChunk(input, chunk);
    std::memcpy(m_carry.data(), input, size_t(remaining));
    m_carried = remaining;
}

void KeyFrameCaptureReceiver::EncodeAudioChunk(const uint8_t* bytes, int byteCount)
{
    AVFrame* input = av_frame_alloc();
    if (!input)
        return;
    input->nb_samples = byteCount / 2;
    input->format = AV_SAMPLE_FMT_S16;
    input->sample_rate = kSampleRate;
    const AVChannelLayout mono = AV_CHANNEL_LAYOUT_MONO;
    av_channel_layout_copy(&input->ch_layout, &mono);
    const int ret = avcodec_fill_audio_frame(input, 1, AV_SAMPLE_FMT_S16, bytes, byteCount, 0);
    ZVASSERT(ret >= 0, "Error filling audio frame");
    // The time stamp counts video frames: the audio codec shares the video's time base.
    input->pts = int64_t(uint64_t(m_timeBaseDen) * uint64_t(m_audioSamples) / uint64_t(m_audioCodec->sample_rate));

    av_frame_unref(m_audioFrame);
    m_audioFrame->sample_rate = m_audioCodec->sample_rate;
    m_audioFrame->format = AV_SAMPLE_FMT_FLTP;
    av_channel_layout_copy(&m_audioFrame->ch_layout, &mono);
    m_audioFrame->nb_samples = input->nb_samples;
    m_audioFrame->pts = input->pts;
    const int convertResult = ret >= 0 ? swr_convert_frame(m_resampler, m_audioFrame, input) : -1;
    ZVASSERT(convertResult >= 0, "Audio format conversion failed");
    av_frame_free(&input);
    if (convertResult < 0)
        return;
    m_audioSamples += m_audioFrame->nb_samples;
    const int sent = avcodec_send_frame(m_audioCodec, m_audioFrame);
    if (sent < 0)
    {
        LogMessage(LogError, "Failed to encode audio");
        ZVLOG_LOCATION();
        return;
    }
    WriteAudioPackets();
}

void KeyFrameCaptureReceiver::WriteAudioPackets()
{
    for (;;)
    {
        const int received = avcodec_receive_packet(m_audioCodec, m_packet);
        if (received == AVERROR(EAGAIN) || received == AVERROR_EOF)
            return;
        if (received < 0)
        {
            LogMessage(LogError, "Failed to encode audio");
            ZVLOG_LOCATION();
            return;
        }
        m_packet->pts = av_rescale_q_rnd(m_packet->pts, m_audioCodec->time_base, m_audioStream->time_base,
                                         AVRounding(kAudioRounding));
        m_packet->dts = av_rescale_q_rnd(m_packet->dts, m_audioCodec->time_base, m_audioStream->time_base,
                                         AVRounding(kAudioRounding));
        m_packet->duration = av_rescale_q(m_packet->duration, m_audioCodec->time_base, m_audioStream->time_base);
        m_packet->stream_index = m_audioStream->index;
        // Two packets on one time stamp would break the stream: the later one is dropped.
        if (!m_lastAudioDts || *m_lastAudioDts != m_packet->dts)
        {
            m_lastAudioDts = m_packet->dts;
            const int ret = av_interleaved_write_frame(m_output, m_packet);
            ZVASSERT(ret == 0, "Error writing audio frame");
            if (ret == 0)
                ++m_writtenAudioPackets;
        }
        av_packet_unref(m_packet);
    }
}

void KeyFrameCaptureReceiver::Drain()
{
    if (!m_ready)
        return;
    if (avcodec_send_frame(m_videoCodec, nullptr) == 0)
        WriteVideoPackets();
    if (avcodec_send_frame(m_audioCodec, nullptr) == 0)
        WriteAudioPackets();
}
