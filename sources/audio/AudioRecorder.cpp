#include "audio/AudioRecorder.h"

#include "tqframework/logging/Logging.h"
#include "tqframework/tqassert.h"
#include "tqframework/tqfilesystem/FileSystem.h"

#include <boost/filesystem/operations.hpp>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/audio_fifo.h>
#include <libavutil/channel_layout.h>
#include <libavutil/mathematics.h>
#include <libavutil/samplefmt.h>
}

#include <cstdio>

namespace
{
// To nearest, halfway cases away from zero; the smallest and largest values pass unchanged.
constexpr int kRecorderRounding = AV_ROUND_NEAR_INF | AV_ROUND_PASS_MINMAX;
constexpr size_t kRecorderSampleBytes = 2;
// The longest file name the output context holds, its terminator included.
constexpr size_t kRecorderMaxUrl = 1024;
} // namespace

// What belongs to one open recording.
struct AudioRecorder::Encoder
{
    ~Encoder()
    {
        avcodec_free_context(&codec);
        if (fileOpen)
            avio_closep(&output->pb);
        avformat_free_context(output);
        av_frame_free(&frame);
        av_packet_free(&packet);
        if (fifo)
            av_audio_fifo_free(fifo);
    }

    AVFormatContext* output = nullptr;
    AVStream* stream = nullptr;
    AVCodecContext* codec = nullptr;
    AVFrame* frame = nullptr;
    AVPacket* packet = nullptr;
    // Samples waiting for a whole encoder frame.
    AVAudioFifo* fifo = nullptr;
    bool fileOpen = false;
};

AudioRecorder::AudioRecorder() : AudioRecorder(&TQ::FileSystem::GenDateTimeSecStr) {}

AudioRecorder::AudioRecorder(TimeText timeText) : m_timeText(std::move(timeText)) {}

AudioRecorder::~AudioRecorder()
{
    StopRecording();
}

bool AudioRecorder::PrepareFolder()
{
    if (m_recordingFolder.empty())
        m_recordingFolder = TQ::FileSystem::GetAbsolutePath(m_timeText(), TQ::Location::UserMusic).string();
    if (m_recordingFolder.empty())
        return false;
    // A folder that cannot be made shows up when the file cannot be opened.
    boost::system::error_code error;
    const boost::filesystem::path music = TQ::FileSystem::GetAbsolutePath("", TQ::Location::UserMusic);
    if (!music.empty() && !boost::filesystem::is_directory(music, error))
        boost::filesystem::create_directories(music, error);
    if (!boost::filesystem::is_directory(m_recordingFolder, error))
        TQ::FileSystem::MkDir(m_recordingFolder);
    return true;
}

// The start time as the name; a second recording within the same second gets "_2",
// "_3", ... so that it does not replace the first.
std::string AudioRecorder::NextFileName() const
{
    const boost::filesystem::path stem = boost::filesystem::path(m_recordingFolder) / m_timeText();
    std::string name = stem.string() + ".mp3";
    boost::system::error_code error;
    for (int copy = 2; boost::filesystem::exists(name, error) && copy < 10000; ++copy)
        name = stem.string() + "_" + std::to_string(copy) + ".mp3";
    return name;
}

void AudioRecorder::StartRecording()
{
    if (m_state != kIdle)
        return;
    if (!PrepareFolder())
    {
        LogMessage(LogError, "The microphone cannot be recorded: the user has no Music folder");
        ZVLOG_LOCATION();
        return;
    }
    m_state = kRecording;
    m_fileName = NextFileName();

    // Each failed step leaves the recorder idle with nothing open.
    auto fail = [this] {
        m_encoder.reset();
        m_state = kIdle;
    };
    m_encoder = std::make_unique<Encoder>();
    Encoder& e = *m_encoder;

    const AVOutputFormat* outFormat = av_guess_format(nullptr, m_fileName.c_str(), nullptr);
    ZVASSERT(outFormat != nullptr, "Could not find suitable output format");
    if (!outFormat)
        return fail();
    const AVCodec* audioCodec = avcodec_find_encoder(AV_CODEC_ID_MP3);
    ZVASSERT(audioCodec != nullptr, "Audio codec not found");
    if (!audioCodec)
        return fail();
    e.output = avformat_alloc_context();
    ZVASSERT(e.output != nullptr, "Memory error");
    if (!e.output)
        return fail();
    e.output->oformat = outFormat;
    if (m_fileName.size() >= kRecorderMaxUrl)
    {
        LogMessage(LogError, "The recording's file name is longer than %zu bytes: '%s'", kRecorderMaxUrl - 1,
                   m_fileName.c_str());
        ZVLOG_LOCATION();
        return fail();
    }
    e.output->url = av_strdup(m_fileName.c_str());
    e.stream = avformat_new_stream(e.output, nullptr);
    ZVASSERT(e.stream != nullptr, "Could not alloc audio stream");
    e.codec = avcodec_alloc_context3(audioCodec);
    e.packet = av_packet_alloc();
    if (!e.stream || !e.codec || !e.packet || !e.output->url)
        return fail();
    e.stream->id = int(e.output->nb_streams) - 1;

    if (outFormat->flags & AVFMT_GLOBALHEADER)
        e.codec->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    // The MP3 encoder takes planar samples only; for one channel those are the bytes
    // of the packed form the microphone gives.
    e.codec->sample_fmt = AV_SAMPLE_FMT_S16P;
    e.codec->bit_rate = kBitRate;
    e.codec->sample_rate = kSampleRate;
    const AVChannelLayout mono = AV_CHANNEL_LAYOUT_MONO;
    av_channel_layout_copy(&e.codec->ch_layout, &mono);
    // One tick per sample: an MP3 frame is shorter than a video frame, and a coarser
    // clock gives consecutive packets the same time.
    e.codec->time_base = AVRational{1, kSampleRate};
    int result = avcodec_open2(e.codec, audioCodec, nullptr);
    ZVASSERT(result == 0, "Could not open audio codec");
    if (result != 0 || e.codec->frame_size <= 0)
        return fail();
    avcodec_parameters_from_context(e.stream->codecpar, e.codec);
    e.stream->time_base = e.codec->time_base;

    av_dump_format(e.output, 0, "", 1);
    result = avio_open(&e.output->pb, m_fileName.c_str(), AVIO_FLAG_WRITE);
    ZVASSERT(result == 0, "Cannot open file");
    if (result < 0)
        return fail();
    e.fileOpen = true;
    e.output->strict_std_compliance = FF_COMPLIANCE_UNOFFICIAL;
    result = avformat_write_header(e.output, nullptr);
    if (result < 0)
    {
        LogMessage(LogError, "The header of the recording '%s' cannot be written", m_fileName.c_str());
        ZVLOG_LOCATION();
        return fail();
    }
    m_samplesWritten = 0;
    // Times start at 0 again with each file.
    m_lastWrittenDts = -1;

    e.frame = av_frame_alloc();
    ZVASSERT(e.frame, "Could not allocate audio frame");
    if (!e.frame)
        return fail();
    e.frame->format = e.codec->sample_fmt;
    e.frame->sample_rate = kSampleRate;
    e.frame->nb_samples = e.codec->frame_size;
    av_channel_layout_copy(&e.frame->ch_layout, &mono);
    e.fifo = av_audio_fifo_alloc(e.codec->sample_fmt, 1, e.codec->frame_size * 4);
    if (av_frame_get_buffer(e.frame, 0) < 0 || !e.fifo)
    {
        LogMessage(LogError, "No memory for the encoder's frames of '%s'", m_fileName.c_str());
        ZVLOG_LOCATION();
        return fail();
    }
    LogMessage(LogInfo, "Recording the microphone to '%s'", m_fileName.c_str());
}

namespace
{
// Writes every packet the encoder has ready; a packet whose decoding time repeats
// the last one written is dropped.
void WriteRecorderPackets(AVCodecContext* codec, AVStream* stream, AVFormatContext* output, AVPacket* packet,
                          int64_t& lastWrittenDts)
{
    while (avcodec_receive_packet(codec, packet) == 0)
    {
        packet->pts = av_rescale_q_rnd(packet->pts, codec->time_base, stream->time_base,
                                       AVRounding(kRecorderRounding));
        packet->dts = av_rescale_q_rnd(packet->dts, codec->time_base, stream->time_base,
                                       AVRounding(kRecorderRounding));
        packet->duration = av_rescale_q(packet->duration, codec->time_base, stream->time_base);
        packet->stream_index = stream->index;
        if (packet->dts == lastWrittenDts)
        {
            av_packet_unref(packet);
            continue;
        }
        lastWrittenDts = packet->dts;
        const int ret = av_interleaved_write_frame(output, packet);
        ZVASSERT(ret == 0, "Error writing audio frame");
        av_packet_unref(packet);
    }
}
} // namespace

void AudioRecorder::EncodeSamples(const char* samples, size_t byteCount)
{
    if (m_state != kRecording || !m_encoder || !samples || byteCount == 0 || byteCount % kRecorderSampleBytes != 0)
        return;
    Encoder& e = *m_encoder;
    void* planes[1] = {const_cast<char*>(samples)};
    const int count = int(byteCount / kRecorderSampleBytes);
    if (av_audio_fifo_write(e.fifo, planes, count) < count)
    {
        LogMessage(LogError, "The recording '%s' lost %d samples: no memory to hold them", m_fileName.c_str(), count);
        ZVLOG_LOCATION();
        return;
    }
    const int frameSize = e.codec->frame_size;
    while (av_audio_fifo_size(e.fifo) >= frameSize)
    {
        int ret = av_frame_make_writable(e.frame);
        ZVASSERT(ret >= 0, "Error filling audio frame");
        if (ret < 0)
            return;
        e.frame->nb_samples = frameSize;
        av_audio_fifo_read(e.fifo, reinterpret_cast<void**>(e.frame->data), frameSize);
        e.frame->pts = m_samplesWritten;
        m_samplesWritten += frameSize;
        ret = avcodec_send_frame(e.codec, e.frame);
        ZVASSERT(ret == 0, "Error encoding audio frame");
        if (ret == 0)
            WriteRecorderPackets(e.codec, e.stream, e.output, e.packet, m_lastWrittenDts);
    }
}

void AudioRecorder::StopRecording()
{
    if (m_state != kRecording)
        return;
    if (m_encoder)
    {
        Encoder& e = *m_encoder;
        // The samples short of a whole frame, then what the encoder still holds: the
        // recording's tail.
        const int left = av_audio_fifo_size(e.fifo);
        if (left > 0 && av_frame_make_writable(e.frame) >= 0)
        {
            const bool smallLast = (e.codec->codec->capabilities & AV_CODEC_CAP_SMALL_LAST_FRAME) != 0;
            const int frameSize = e.codec->frame_size;
            e.frame->nb_samples = smallLast ? left : frameSize;
            av_samples_set_silence(e.frame->data, 0, frameSize, 1, e.codec->sample_fmt);
            av_audio_fifo_read(e.fifo, reinterpret_cast<void**>(e.frame->data), left);
            e.frame->pts = m_samplesWritten;
            m_samplesWritten += left;
            if (avcodec_send_frame(e.codec, e.frame) == 0)
                WriteRecorderPackets(e.codec, e.stream, e.output, e.packet, m_lastWrittenDts);
        }
        if (avcodec_send_frame(e.codec, nullptr) == 0)
            WriteRecorderPackets(e.codec, e.stream, e.output, e.packet, m_lastWrittenDts);
        if (av_write_trailer(e.output) < 0)
        {
            LogMessage(LogError, "The recording '%s' could not be finished", m_fileName.c_str());
            ZVLOG_LOCATION();
        }
        m_encoder.reset();
    }
    m_state = kIdle;
    m_listsChanged = {true, true};
    // A file without a single frame is only a header that players refuse.
    if (m_samplesWritten == 0)
        RemoveSilentRecording();
}

void AudioRecorder::RemoveSilentRecording()
{
    boost::system::error_code error;
    if (boost::filesystem::remove(m_fileName, error))
        LogMessage(LogInfo, "The recording '%s' received no sound from the microphone and was removed",
                   m_fileName.c_str());
    else if (error)
        LogMessage(LogWarning, "The empty recording '%s' could not be removed: %s", m_fileName.c_str(),
                   error.message().c_str());
}

std::vector<std::string> AudioRecorder::ListRecordings() const
{
    std::vector<std::string> names;
    if (!m_recordingFolder.empty())
        TQ::FileSystem::GetFileList(m_recordingFolder + "/*", names);
    return names;
}
