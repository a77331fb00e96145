#pragma once

#include "capture/CaptureReciever.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

class ICaptureHost;
struct AVCodecContext;
struct AVFormatContext;
struct AVFrame;
struct AVPacket;
struct AVStream;
struct SwrContext;
struct SwsContext;

// Records what the capture manager renders into an MP4 file: one video stream
// (H.264, or HEVC for the stereo capture modes) and one AAC stream of the captured
// voice. The video clock counts frames, skipped ones included; the receiver is done
// when that clock passes the end time. The file is complete when the receiver is
// destroyed, which happens when the capture manager lets it go.
class KeyFrameCaptureReceiver : public CaptureReciever
{
public:
    // The end time that never ends the video.
    static constexpr float kOpenEnded = 2147483648.0f;
    // The voice arrives as mono signed 16-bit samples at this rate.
    static constexpr int kSampleRate = 12000;

    // Writes <name>.mp4 at the size; the video ends after durationMs (2147483647: when
    // SetEndTime says). The host is not owned and may be null.
    KeyFrameCaptureReceiver(const std::string& name, glm::ivec2 size, int32_t durationMs, ICaptureHost* host);
    ~KeyFrameCaptureReceiver() override;
    KeyFrameCaptureReceiver(const KeyFrameCaptureReceiver&) = delete;
    KeyFrameCaptureReceiver& operator=(const KeyFrameCaptureReceiver&) = delete;

    void Update(float dt) override;
    // An empty frame is counted as skipped: the clock moves on, nothing is encoded.
    void PushFrame(Raster frame) override;
    void PushAudioBuffer(const char* bytes, int32_t byteCount) override;
    bool IsFrameNeeded() override;
    // Also true at once when the file could not be set up.
    bool IsDone() override;
    bool IsOffscreen() override { return true; }
    glm::ivec2 GetSize() override { return m_size; }
    bool IsAlphaNeeded() override { return false; }
    float GetNextFrameTime() override;
    void SetEndTime(int32_t seconds) override;
    float GetFOV() override { return 75.0f; }

    // Whether the encoders and the file were set up.
    bool IsReady() const { return m_ready; }
    int32_t GetEncodedFrames() const { return m_encodedFrames; }
    int32_t GetSkippedFrames() const { return m_skippedFrames; }
    int64_t GetAudioSamples() const { return m_audioSamples; }
    int32_t GetCarriedBytes() const { return m_carried; }
    int32_t GetWrittenAudioPackets() const { return m_writtenAudioPackets; }
    int64_t GetVideoBitRate() const;
    // "h264" or "hevc"; empty when no encoder was found.
    std::string GetVideoCodecName() const;

    // The stereo capture modes are recorded as HEVC.
    static bool UsesHevc(const std::string& captureMode);
    // Whole megabits per second, truncated.
    static int64_t BitRateFromMbps(float mbps);

private:
    bool SetUp(const std::string& fileName, int frameRate);
    void EncodeAudioChunk(const uint8_t* bytes, int byteCount);
    // Takes every packet the encoder has ready and writes it to its stream.
    void WriteVideoPackets();
    void WriteAudioPackets();
    void Drain();
    void Release();

    ICaptureHost* m_host;
    AVFormatContext* m_output = nullptr;
    AVStream* m_videoStream = nullptr;
    AVStream* m_audioStream = nullptr;
    AVCodecContext* m_videoCodec = nullptr;
    AVCodecContext* m_audioCodec = nullptr;
    AVFrame* m_videoFrame = nullptr;
    AVFrame* m_audioFrame = nullptr;
    AVPacket* m_packet = nullptr;
    SwsContext* m_scaler = nullptr;
    SwrContext* m_resampler = nullptr;
    glm::ivec2 m_size;
    // The video's time base, 1 / frame rate.
    int m_timeBaseNum = 1;
    int m_timeBaseDen = 30;
    int32_t m_encodedFrames = 0;
    int32_t m_skippedFrames = 0;
    int64_t m_audioSamples = 0;
    float m_endTime;
    std::optional<int64_t> m_lastAudioDts;
    std::vector<uint8_t> m_carry;
    int32_t m_carried = 0;
    int32_t m_writtenAudioPackets = 0;
    bool m_fileOpen = false;
    bool m_headerWritten = false;
    bool m_ready = false;
};
